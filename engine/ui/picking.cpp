#include <engine/ui/picking.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>

namespace engine::ui {

namespace {

struct ButtonTrack {
  MouseButton mouse = MouseButton::Left;
  PointerButton button = PointerButton::Primary;
  Entity pressed = Entity::null();
  WindowPoint press_position;
  WindowPoint last_drag;
  bool down = false;
  bool dragging = false;

  static ButtonTrack idle(MouseButton mouse, PointerButton button) {
    ButtonTrack t;
    t.mouse = mouse;
    t.button = button;
    return t;
  }
};

Point minus(WindowPoint a, WindowPoint b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

struct UiPickingSystem::State {
  std::array<ButtonTrack, 3> buttons{
      ButtonTrack::idle(MouseButton::Left, PointerButton::Primary),
      ButtonTrack::idle(MouseButton::Right, PointerButton::Secondary),
      ButtonTrack::idle(MouseButton::Middle, PointerButton::Middle)};
  Entity target = Entity::null();
  WindowPoint last_position;
  std::vector<Entity> hovered;
  std::unordered_set<Entity> hovered_or_above;
  std::unordered_set<Entity> pressed_or_above;

  void hit(World& w, std::optional<WindowPoint> cursor) {
    hovered.clear();
    const auto* stack = w.resource<UiStack>();
    if (!cursor || !stack) return;
    const float scale = w.resource<UiViewport>() ? w.resource<UiViewport>()->scale_factor : 1.0f;
    const Point p{cursor->x * scale, cursor->y * scale};
    for (auto it = stack->order.rbegin(); it != stack->order.rend(); ++it) {
      const auto* c = w.get<ComputedNode>(*it);
      if (!c || !c->visible || !c->contains(p)) continue;
      const auto* pick = w.get<Pickable>(*it);
      const Pickable pk = pick ? *pick : Pickable{};
      if (pk.is_hoverable) hovered.push_back(*it);
      if (pk.should_block) break;
    }
  }

  void update_flags(World& w, const InputState& in) {
    hovered_or_above.clear();
    for (Entity e : hovered) {
      for (Entity a = e; !a.is_null() && hovered_or_above.insert(a).second; a = w.parent(a)) {}
    }
    if (in.mouse_buttons.just_pressed(MouseButton::Left)) pressed_or_above = hovered_or_above;
    const bool held = in.mouse_buttons.pressed(MouseButton::Left);
    for (auto [e, interaction] : w.query<Entity, Interaction>()) {
      Interaction now = Interaction::None;
      if (hovered_or_above.contains(e)) {
        now = held && pressed_or_above.contains(e) ? Interaction::Pressed : Interaction::Hovered;
      }
      interaction.set_if_neq(now);
    }
    for (auto [e, flag] : w.query<Entity, Hovered>())
      flag.set_if_neq(Hovered{hovered_or_above.contains(e)});
    if (!held) pressed_or_above.clear();
  }

  template <class E>
  void fire(World& w, Entity on, WindowPoint at, std::optional<PointerButton> button, E event) {
    if (!w.alive(on)) return;
    w.trigger_on(on, Pointer<E>{at, button, std::move(event)});
  }
};

UiPickingSystem::UiPickingSystem() : state_(std::make_unique<State>()) {}
UiPickingSystem::~UiPickingSystem() = default;
UiPickingSystem::UiPickingSystem(UiPickingSystem&&) noexcept = default;
UiPickingSystem& UiPickingSystem::operator=(UiPickingSystem&&) noexcept = default;

void UiPickingSystem::operator()(World& w) {
  const auto* input = w.resource<InputState>();
  if (!input) return;
  // Copied: observers may change the input resource while events run.
  const InputState in = *input;
  State& s = *state_;
  const std::optional<WindowPoint> cursor = in.cursor.position;
  if (cursor) s.last_position = *cursor;
  const WindowPoint at = s.last_position;

  s.hit(w, cursor);
  s.update_flags(w, in);
  const Entity target = s.hovered.empty() ? Entity::null() : s.hovered.front();

  if (target != s.target) {
    const Entity old = std::exchange(s.target, target);
    if (!old.is_null()) s.fire(w, old, at, std::nullopt, Out{});
    if (!target.is_null()) s.fire(w, target, at, std::nullopt, Over{});
  }

  for (ButtonTrack& b : s.buttons) {
    if (!in.mouse_buttons.just_pressed(b.mouse)) continue;
    b = ButtonTrack::idle(b.mouse, b.button);
    b.pressed = target;
    b.press_position = at;
    b.last_drag = at;
    b.down = true;
    if (!target.is_null()) s.fire(w, target, at, b.button, Press{});
  }

  for (ButtonTrack& b : s.buttons) {
    if (!b.down || b.pressed.is_null() || !cursor || !in.mouse_buttons.pressed(b.mouse)) continue;
    if (*cursor == b.last_drag) continue;
    if (!b.dragging) {
      b.dragging = true;
      s.fire(w, b.pressed, at, b.button, DragStart{});
    }
    const Drag drag{minus(*cursor, b.last_drag), minus(*cursor, b.press_position)};
    b.last_drag = *cursor;
    s.fire(w, b.pressed, at, b.button, drag);
  }

  for (ButtonTrack& b : s.buttons) {
    if (!in.mouse_buttons.just_released(b.mouse)) continue;
    const ButtonTrack ended = std::exchange(b, ButtonTrack::idle(b.mouse, b.button));
    const Entity over = s.target;
    if (!over.is_null()) s.fire(w, over, at, b.button, Release{});
    if (ended.down && !over.is_null() && over == ended.pressed)
      s.fire(w, over, at, b.button, Click{});
    if (ended.dragging)
      s.fire(w, ended.pressed, at, b.button, DragEnd{minus(at, ended.press_position)});
  }

  for (const MouseWheel& wheel : in.wheel) {
    if (!s.target.is_null())
      s.fire(w, s.target, at, std::nullopt, Scroll{wheel.unit, wheel.x, wheel.y});
  }
}

}  // namespace engine::ui
