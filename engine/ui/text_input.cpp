/*
 * Connects text fields in the world to the editing rules of `apply_edit`. `edit_text_inputs` turns
 * the frame's typed text and key presses into actions on the focused field's queue, and then every
 * waiting queue is applied, including those filled by program code. Each queue runs on a local
 * copy of the field's state, which is written back once, followed by any submit messages.
 * `scroll_text_inputs` reacts to the resulting changes, so it needs to run after the edits to show
 * them in the same frame. Focus is set by a primary press and cleared once its entity is gone.
 */
#include <engine/ui/text_input.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include <engine/ecs/message.hpp>
#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/focus.hpp>
#include <engine/window/clipboard.hpp>

namespace engine::ui {

namespace {

using Kind = TextInputAction::Kind;

// The editing action of a key pressed in a field, if it has one.
std::optional<TextInputAction> key_action(KeyCode key, bool ctrl, bool shift) {
  // Keys without a Ctrl action fall through to the second switch, so Ctrl+Left still moves by one
  // code point.
  if (ctrl) {
    switch (key) {
      case KeyCode::KeyA: return TextInputAction::of(Kind::SelectAll);
      case KeyCode::KeyC: return TextInputAction::of(Kind::Copy);
      case KeyCode::KeyX: return TextInputAction::of(Kind::Cut);
      case KeyCode::KeyV: return TextInputAction::of(Kind::Paste);
      default: break;
    }
  }
  switch (key) {
    case KeyCode::Backspace: return TextInputAction::of(Kind::Backspace);
    case KeyCode::Delete: return TextInputAction::of(Kind::Delete);
    case KeyCode::ArrowLeft: return TextInputAction::of(Kind::Left, shift);
    case KeyCode::ArrowRight: return TextInputAction::of(Kind::Right, shift);
    case KeyCode::Home: return TextInputAction::of(Kind::Home, shift);
    case KeyCode::End: return TextInputAction::of(Kind::End, shift);
    case KeyCode::Enter: return TextInputAction::of(Kind::Submit);
    default: return std::nullopt;
  }
}

void apply_queue(World& world, Entity entity) {
  auto input = world.get<TextInput>(entity);
  auto actions = world.get_mut<TextInputActions>(entity);
  auto value = world.get_mut<TextInputValue>(entity);
  auto cursor = world.get_mut<TextInputCursor>(entity);
  if (!input || !actions || !value || !cursor || actions->queue.empty()) return;

  // Taken first: a submit observer reading the field sees an empty queue.
  std::vector<TextInputAction> queue = std::exchange(actions.bypass().queue, {});
  // The actions run in order on this copy, each seeing the result of the one before; the
  // components are written only after the last.
  EditState state{value->text, cursor->caret, cursor->anchor};
  const EditRules rules{input->max_length, input->masked};
  Clipboard* clipboard = nullptr;
  if (auto board = world.resource_mut<Clipboard>()) clipboard = &board.bypass();
  std::vector<std::string> submits;
  for (const TextInputAction& action : queue) {
    const EditResult r = apply_edit(state, action, rules, clipboard);
    if (r.submit) {
      // The text is taken as it stands at this action. For a queue of insert "hi", submit, insert
      // "x" the message holds "hi", and the field ends as "x" with `clear_on_submit` or, if it
      // began empty, "hix" without.
      submits.push_back(state.text);
      if (input->clear_on_submit) state = {};
    }
  }
  sanitize(state);
  value.set_if_neq(TextInputValue{std::move(state.text)});
  // An anchor equal to the caret selects nothing and is stored as none.
  cursor.set_if_neq(
      TextInputCursor{state.caret, state.has_selection() ? state.anchor : std::nullopt});
  // Sent after the value and cursor are stored; without the message resource the submits are
  // dropped.
  if (!submits.empty()) {
    if (auto messages = world.resource_mut<Messages<TextInputSubmit>>()) {
      for (std::string& text : submits)
        messages.edit().send(TextInputSubmit{entity, std::move(text)});
    }
  }
}

void apply_all_queues(World& world) {
  // Entities are gathered first so that no query is being iterated while `apply_queue` changes
  // components.
  std::vector<Entity> pending;
  for (auto [e, actions] : world.query<Entity, const TextInputActions>(With<TextInput>{})) {
    if (!actions.queue.empty()) pending.push_back(e);
  }
  for (Entity e : pending) apply_queue(world, e);
}

}  // namespace

// The prompt is shown as it is even in a masked field; `showing_prompt` may be null.
std::string shown_text(const TextInput& input, const TextInputValue& value, bool* showing_prompt) {
  const bool prompt = value.text.empty();
  if (showing_prompt) *showing_prompt = prompt;
  if (prompt) return input.prompt;
  return input.masked ? bullets(code_point_count(value.text)) : value.text;
}

// Measures the text as displayed, up to `byte`. A masked field gets one bullet per code point
// before that offset, so "é1" cut at byte 2 measures one bullet, not two.
float shown_width(const TextInput& input, const TextInputValue& value, std::size_t byte,
                  TextMeasurer& measurer, UiFonts& fonts, float scale) {
  if (value.text.empty() || byte == 0) return 0.0f;
  EditState state{value.text, byte, std::nullopt};
  sanitize(state);
  const std::string_view before = std::string_view(value.text).substr(0, state.caret);
  const std::string shown = input.masked ? bullets(code_point_count(before)) : std::string(before);
  // Unbounded: a caret past the window's edge must still measure where it is.
  const TextStyle style{fonts.id(input.font), input.size, static_cast<std::uint16_t>(input.weight),
                        TextWrap::None};
  return measurer.measure(shown, style, std::numeric_limits<float>::infinity(), scale).width;
}

bool caret_on(const TextInput& input, double elapsed_seconds) {
  const double b = input.blink_interval;
  // Written as a negated test so that a NaN interval, like zero or a negative one, gives a steady
  // caret.
  if (!(b > 0)) return true;
  // One period is on for `b` and then off for `b`: with 0.5, 1.2 s leaves 0.2 (on) and 0.7 s
  // leaves 0.7 (off).
  double r = std::fmod(elapsed_seconds, 2 * b);
  if (r < 0) r += 2 * b;
  return r < b;
}

void on_press_focus_text_input(World& world, On<Pointer<Press>>& press) {
  // Act once per press, at the first hop, for the field nearest the node.
  if (press.target() != press.original_target()) return;
  if (press->button != PointerButton::Primary) return;
  for (Entity e = press.target(); !e.is_null(); e = world.parent(e)) {
    if (const auto* input = world.get<TextInput>(e)) {
      // The search ends at the nearest field even when it is disabled, so the press does not reach
      // a field further out.
      if (input->enabled) {
        if (auto focus = world.resource_mut<InputFocus>()) {
          if (!focus->is(e)) focus.edit().set(e);
        }
      }
      return;
    }
  }
}

void edit_text_inputs(World& world) {
  const auto* input_state = world.resource<InputState>();
  const auto* focus = world.resource<InputFocus>();
  if (input_state && focus && focus->has()) {
    const Entity e = focus->get();
    const auto* field = world.get<TextInput>(e);
    auto actions = world.get_mut<TextInputActions>(e);
    if (field && field->enabled && actions) {
      const bool ctrl =
          input_state->keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight});
      const bool shift = input_state->keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
      // Typed text first, then keys: within one frame the order between the
      // two streams is not known, and "type, then Enter" is the usual case.
      for (const engine::TextInput& typed : input_state->text) {
        if (!typed.text.empty()) actions.bypass().push(TextInputAction::insert(typed.text));
      }
      for (const KeyboardInput& k : input_state->keyboard) {
        if (k.state != ButtonState::Pressed) continue;
        if (auto a = key_action(k.key, ctrl, shift)) actions.bypass().push(std::move(*a));
      }
    }
  }
  // Runs whether or not a field has focus. `enabled` only gates keyboard input above, so actions
  // queued by code also reach disabled fields.
  apply_all_queues(world);
}

void apply_text_input_actions(World& world) { apply_all_queues(world); }

void scroll_text_inputs(World& world) {
  const auto* found = world.resource<UiTextMeasurer>();
  if (!found || !found->measurer) return;
  TextMeasurer& measurer = *found->measurer;
  UiFonts& fonts = world.init_resource<UiFonts>();
  using Moved = Or<Changed<TextInputValue>,
                   Or<Changed<TextInputCursor>, Or<Changed<TextInput>, Changed<ComputedNode>>>>;
  for (auto [input, value, cursor, node, scroll] :
       world.query<const TextInput, const TextInputValue, const TextInputCursor, const ComputedNode,
                   TextInputScroll>(Moved{})) {
    // Measured widths are in physical pixels and the stored scroll is logical, so the work is done
    // in physical pixels and divided back at the end.
    const float scale = node.inverse_scale_factor > 0 ? 1.0f / node.inverse_scale_factor : 1.0f;
    float x = 0;
    if (!value.text.empty()) {
      const float view = std::max(0.0f, node.content_rect().width());
      const float caret_width = std::max(1.0f, scale);
      const float caret = shown_width(input, value, cursor.caret, measurer, fonts, scale);
      const float whole = shown_width(input, value, value.text.size(), measurer, fonts, scale);
      // With scale 1, a view of 100 and a text 150 wide, a caret at the end needs 151, so the
      // scroll goes from 0 to 51. Moving the caret to 20 then sets it to 20. Had the text instead
      // been cut to 120 at its end, the first step would pull 51 back to 21.
      x = scroll->x * scale;
      // No room left empty after the text's end while the text overflows
      // (text deleted at the end pulls the rest back into view) ...
      x = std::min(x, whole + caret_width - view);
      // ... and the caret inside the box, moving the text no more than that.
      if (caret + caret_width - x > view) x = caret + caret_width - view;
      // Tested last so that in a box narrower than the caret, the caret's left edge wins.
      if (caret < x) x = caret;
      // A text shorter than the view gives a negative scroll above; it is held at 0 so the text
      // stays at the left edge.
      x = std::max(0.0f, x) / scale;
    }
    scroll.set_if_neq(TextInputScroll{x});
  }
}

void drop_dead_focus(World& world) {
  auto focus = world.resource_mut<InputFocus>();
  if (focus && focus->has() && !world.alive(focus->get())) focus.edit().clear();
}

}  // namespace engine::ui
