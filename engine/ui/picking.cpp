/*
 * Turns a frame's input and the stack of the last layout into hover flags and pointer events. A
 * run drops presses whose entity died, hit-tests the cursor and the places where buttons went
 * down, updates the flags, and then sends the events. Between runs the state holds the current
 * target and one track per button, from press to release. Presses, drags and releases each have
 * their own loop over the buttons, so a button that goes down and up within one frame still gives
 * press, release and click in that order.
 */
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

// `down` is set even by a press over empty space, while `pressed` is then null; `dragging` becomes
// true only with a non-null `pressed`.
struct ButtonTrack {
  MouseButton mouse = MouseButton::Left;
  PointerButton button = PointerButton::Primary;
  Entity pressed = Entity::null();
  // The ancestors of `pressed` at the press, nearest first: where a drag
  // whose entity went away is cancelled.
  std::vector<Entity> ancestors;
  WindowPoint press_position;
  // Cursor position at the last `Drag`, or the press position before the first one; the next delta
  // is measured from here.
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
  // The topmost hovered entity of the last run, compared with the new one to decide on `Out` and
  // `Over`. It may have died since; `fire` checks for that.
  Entity target = Entity::null();
  // Stands in for the cursor position in frames that have none, so a release can still report a
  // place.
  WindowPoint last_position;
  std::vector<Entity> hovered;
  std::unordered_set<Entity> hovered_or_above;
  // The nodes under the last primary press and their ancestors, kept until that button is up.
  std::unordered_set<Entity> pressed_or_above;

  // The hoverable nodes under `cursor`, topmost first, down to the first
  // that blocks.
  static std::vector<Entity> hits(World& w, std::optional<WindowPoint> cursor) {
    std::vector<Entity> found;
    const auto* stack = w.resource<UiStack>();
    if (!cursor || !stack) return found;
    // The cursor is in logical pixels and `ComputedNode` in physical ones: at scale 2, a cursor at
    // (100, 50) is tested as (200, 100).
    const float scale = w.resource<UiViewport>() ? w.resource<UiViewport>()->scale_factor : 1.0f;
    const Point p{cursor->x * scale, cursor->y * scale};
    for (auto it = stack->order.rbegin(); it != stack->order.rend(); ++it) {
      const auto* c = w.get<ComputedNode>(*it);
      if (!c || !c->visible || !c->contains(p)) continue;
      const auto* pick = w.get<Pickable>(*it);
      const Pickable pk = pick ? *pick : Pickable{};
      // The two settings act independently: a node that blocks but is not hoverable ends the walk
      // without being added, so the result can be empty over it.
      if (pk.is_hoverable) found.push_back(*it);
      if (pk.should_block) break;
    }
    return found;
  }

  static std::unordered_set<Entity> with_ancestors(World& w, const std::vector<Entity>& nodes) {
    std::unordered_set<Entity> out;
    for (Entity e : nodes) {
      // A failed insert ends the climb, because an earlier walk has already added that entity and
      // its ancestors. Two siblings therefore climb their shared parents once.
      for (Entity a = e; !a.is_null() && out.insert(a).second; a = w.parent(a)) {}
    }
    return out;
  }

  // `pressed` is what lies where the primary button went down this frame.
  void update_flags(World& w, const InputState& in, const std::vector<Entity>& pressed) {
    hovered_or_above = with_ancestors(w, hovered);
    if (in.mouse_buttons.just_pressed(MouseButton::Left))
      pressed_or_above = with_ancestors(w, pressed);
    const bool held = in.mouse_buttons.pressed(MouseButton::Left);
    for (auto [e, interaction] : w.query<Entity, Interaction>()) {
      Interaction now = Interaction::None;
      if (hovered_or_above.contains(e)) {
        // Moving off a node with the button held gives `None`; coming back gives `Pressed` again,
        // since the press set outlives the hover.
        now = held && pressed_or_above.contains(e) ? Interaction::Pressed : Interaction::Hovered;
      }
      interaction.set_if_neq(now);
    }
    for (auto [e, flag] : w.query<Entity, Hovered>())
      flag.set_if_neq(Hovered{hovered_or_above.contains(e)});
    if (!held) pressed_or_above.clear();
  }

  template <class E>
  void fire(World& w, Entity on, WindowPoint at, std::optional<PointerButton> button,
            Modifiers modifiers, E event) {
    // An observer of an earlier event in the same run may have despawned the entity.
    if (!w.alive(on)) return;
    w.trigger_on(on, Pointer<E>{at, button, std::move(event), modifiers});
  }

  // A button whose pressed entity went away leaves it: no drag, release or
  // click will go to it again, and a drag under way is cancelled on the
  // nearest ancestor still there (ended silently when none is).
  void forget_despawned_press(World& w, ButtonTrack& b, WindowPoint at, Modifiers modifiers) {
    if (b.pressed.is_null() || w.alive(b.pressed)) return;
    // The track is reset before the cancel is sent, so a release later in this run finds neither a
    // press nor a drag and sends no click or drag end.
    const ButtonTrack lost = std::exchange(b, ButtonTrack::idle(b.mouse, b.button));
    if (!lost.dragging) return;
    const auto heir = std::ranges::find_if(lost.ancestors, [&](Entity e) { return w.alive(e); });
    if (heir != lost.ancestors.end())
      fire(w, *heir, at, b.button, modifiers, DragCancel{minus(at, lost.press_position)});
  }
};

// `State` is complete at this point, which the `unique_ptr` needs in order to destroy it, so the
// special members are defined here and not in the header.
UiPickingSystem::UiPickingSystem() : state_(std::make_unique<State>()) {}
UiPickingSystem::~UiPickingSystem() = default;
// Leaves the source without a state, so a moved-from system must not be run until it is assigned
// again.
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

  for (ButtonTrack& b : s.buttons) s.forget_despawned_press(w, b, at, in.modifiers());

  s.hovered = State::hits(w, cursor);
  // Where each button went down this frame: the pointer may have moved on
  // within the frame, and what was pressed is what lay under the press.
  std::array<std::vector<Entity>, 3> pressed;
  for (std::size_t i = 0; i < s.buttons.size(); ++i) {
    const ButtonTrack& b = s.buttons[i];
    if (!in.mouse_buttons.just_pressed(b.mouse)) continue;
    const auto where = in.pressed_at(b.mouse);
    // Taken for each button before `Out`, `Over` and `Press` go out, so what their observers
    // change cannot alter what was pressed.
    pressed[i] = where && *where != at ? State::hits(w, where) : s.hovered;
  }
  // Index 0 is the left button in `buttons`, the one `update_flags` checks; reordering that array
  // would break this.
  s.update_flags(w, in, pressed[0]);
  const Entity target = s.hovered.empty() ? Entity::null() : s.hovered.front();

  if (target != s.target) {
    // The new target is stored before either event is sent. With null on one side, as when the
    // pointer enters from empty space, just one of the two goes out.
    const Entity old = std::exchange(s.target, target);
    if (!old.is_null()) s.fire(w, old, at, std::nullopt, in.modifiers(), Out{});
    if (!target.is_null()) s.fire(w, target, at, std::nullopt, in.modifiers(), Over{});
  }

  for (std::size_t i = 0; i < s.buttons.size(); ++i) {
    ButtonTrack& b = s.buttons[i];
    if (!in.mouse_buttons.just_pressed(b.mouse)) continue;
    const WindowPoint where = in.pressed_at(b.mouse).value_or(at);
    b = ButtonTrack::idle(b.mouse, b.button);
    b.pressed = pressed[i].empty() ? Entity::null() : pressed[i].front();
    if (!b.pressed.is_null()) {
      // Recorded now because the parents can no longer be looked up from the entity once it is
      // despawned.
      for (Entity a = w.parent(b.pressed); !a.is_null(); a = w.parent(a)) b.ancestors.push_back(a);
    }
    b.press_position = where;
    // A movement after the press within this frame starts the drag at once.
    b.last_drag = where;
    b.down = true;
    if (!b.pressed.is_null())
      s.fire(w, b.pressed, where, b.button, in.modifiers_at_press(b.mouse), Press{});
  }

  for (ButtonTrack& b : s.buttons) {
    if (!b.down || b.pressed.is_null() || !cursor || !in.mouse_buttons.pressed(b.mouse)) continue;
    if (*cursor == b.last_drag) continue;
    if (!b.dragging) {
      b.dragging = true;
      s.fire(w, b.pressed, at, b.button, in.modifiers(), DragStart{b.press_position});
    }
    // With a press at (10, 10) and the cursor at (13, 10), delta and distance are both 3 in x; at
    // (15, 10) in the next frame, delta is 2 and distance 5.
    const Drag drag{minus(*cursor, b.last_drag), minus(*cursor, b.press_position)};
    b.last_drag = *cursor;
    s.fire(w, b.pressed, at, b.button, in.modifiers(), drag);
  }

  for (ButtonTrack& b : s.buttons) {
    if (!in.mouse_buttons.just_released(b.mouse)) continue;
    // Release and click go to the current target, drag end to the entity the drag began on, which
    // may be elsewhere. A click needs the very same topmost entity: pressing a label and releasing
    // on its parent gives none.
    const ButtonTrack ended = std::exchange(b, ButtonTrack::idle(b.mouse, b.button));
    const Entity over = s.target;
    const Modifiers held = in.modifiers_at_release(b.mouse);
    if (!over.is_null()) s.fire(w, over, at, b.button, held, Release{});
    if (ended.down && !over.is_null() && over == ended.pressed)
      s.fire(w, over, at, b.button, held, Click{});
    if (ended.dragging)
      s.fire(w, ended.pressed, at, b.button, held, DragEnd{minus(at, ended.press_position)});
  }

  for (const MouseWheel& wheel : in.wheel) {
    if (!s.target.is_null())
      s.fire(w, s.target, at, std::nullopt, in.modifiers(), Scroll{wheel.unit, wheel.x, wheel.y});
  }
}

}  // namespace engine::ui
