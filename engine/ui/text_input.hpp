// The single-line text field: `TextInput` (settings), `TextInputValue`
// (contents, written only when they change, so `Changed<TextInputValue>`
// means "the contents changed"), `TextInputCursor` (caret and selection),
// `TextInputActions` (queued edits) and `TextInputScroll` (how far the text
// is scrolled). The focused, enabled field turns keys and typed text into
// actions; queues are applied in PreUpdate and again before layout. Enter
// sends a `TextInputSubmit`; Tab is left to other readers. A field's size
// never depends on its text: the text scrolls inside it, caret in view.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <engine/assets/handle.hpp>
#include <engine/assets/loader.hpp>
#include <engine/ecs/world.hpp>
#include <engine/text/font.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_edit.hpp>

namespace engine::ui {

/// The field's contents.
struct TextInputValue {
  std::string text{};
  friend bool operator==(const TextInputValue&, const TextInputValue&) = default;
};

/// The caret and the selection, as byte offsets into the contents.
struct TextInputCursor {
  std::size_t caret = 0;
  std::optional<std::size_t> anchor{};
  friend bool operator==(const TextInputCursor&, const TextInputCursor&) = default;
};

/// How far the field's text is scrolled to the left, in logical pixels, so
/// that the caret stays inside the field. Kept after each layout by
/// `scroll_text_inputs`; 0 while the prompt shows.
struct TextInputScroll {
  float x = 0;
  friend bool operator==(const TextInputScroll&, const TextInputScroll&) = default;
};

/// Editing actions waiting for the field, applied in order.
struct TextInputActions {
  std::vector<TextInputAction> queue{};
  void push(TextInputAction action) { queue.push_back(std::move(action)); }
};

/// A single-line text field. Inserting it also inserts `Node`,
/// `TextInputValue`, `TextInputCursor`, `TextInputActions` and
/// `TextInputScroll`. The layout measures it as one line with no width of
/// its own, so its style alone gives its size, whatever it holds.
struct TextInput {
  /// While false, a press does not give the field the focus and keys do not
  /// edit it; queued actions still apply.
  bool enabled = true;
  /// Shows one bullet per character, with its own caret; never copies or
  /// cuts its text (pasting into it is allowed).
  bool masked = false;
  /// Empties the field after Enter sent its text; by default the text stays.
  bool clear_on_submit = false;
  /// Most code points the field holds.
  std::optional<std::size_t> max_length{};
  /// Shown, in `prompt_color`, while the field is empty.
  std::string prompt{};
  Color prompt_color{0.5f, 0.5f, 0.5f, 1};

  assets::Handle<assets::FontData> font{};
  /// Logical pixels.
  float size = 16;
  text::FontWeight weight = text::FontWeight::Normal;
  Color color = Color::white();
  Color caret_color = Color::white();
  Color selection_color{0.25f, 0.45f, 0.85f, 0.6f};
  /// Seconds the caret is shown, then hidden as long, while the field has
  /// the focus (not positive: always shown).
  float blink_interval = 0.5f;

  using Required =
      std::tuple<Node, TextInputValue, TextInputCursor, TextInputActions, TextInputScroll>;
};

/// Sent when Enter is pressed in a focused field.
struct TextInputSubmit {
  Entity entity{};
  std::string text{};
};

/// What the field shows: its text (bullets when masked), or the prompt
/// while it is empty. `showing_prompt` tells the two apart.
std::string shown_text(const TextInput& input, const TextInputValue& value,
                       bool* showing_prompt = nullptr);

/// What the layout measures for a field whatever its contents: one space,
/// for the height of a line and no width to speak of.
inline constexpr std::string_view kMeasuredFieldText = " ";

/// The width in physical pixels of what the field shows for its first
/// `byte` bytes of text (bullets when masked); 0 while the prompt shows.
/// Measured whole, never cut at the window's edge.
float shown_width(const TextInput& input, const TextInputValue& value, std::size_t byte,
                  TextMeasurer& measurer, UiFonts& fonts, float scale);

/// Whether the caret of a focused field is on at `elapsed_seconds`.
bool caret_on(const TextInput& input, double elapsed_seconds);

/// Gives the focus to the nearest enabled field at or above the node a
/// primary press began on.
void on_press_focus_text_input(World& world, On<Pointer<Press>>& press);

/// Turns the keys and typed text of this frame into actions of the focused
/// field, then applies every field's queued actions (PreUpdate).
void edit_text_inputs(World& world);

/// Applies the actions queued since the last run (before layout, so that
/// actions queued in Update show in the same frame).
void apply_text_input_actions(World& world);

/// After layout (before the draw list): scrolls every field whose text,
/// caret, settings or box changed just enough that its caret stays inside
/// its content box, and no further back than its text needs.
void scroll_text_inputs(World& world);

/// Clears the focus when its entity is gone.
void drop_dead_focus(World& world);

}  // namespace engine::ui
