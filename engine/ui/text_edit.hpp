// The editing rules of a single-line text field, apart from the ECS: a text,
// a caret and an optional selection anchor (byte offsets, always on code
// point boundaries), and the actions that change them. Text is UTF-8; every
// step and every count is in code points. A masked field never hands its
// text to the clipboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Clipboard;
}

namespace engine::ui {

/// One editing action, from a key or queued by program code.
struct TextInputAction {
  enum class Kind : std::uint8_t {
    /// Replaces the selection (or inserts at the caret) with `text`.
    Insert,
    /// Deletes the selection, else the code point before the caret.
    Backspace,
    /// Deletes the selection, else the code point after the caret.
    Delete,
    /// Deletes the selection, if any.
    DeleteSelection,
    SelectAll,
    /// Caret movements; with `select` they extend the selection.
    Left,
    Right,
    Home,
    End,
    /// Copies the selection (never from a masked field).
    Copy,
    /// Copies and deletes the selection (never on a masked field).
    Cut,
    /// Inserts the clipboard's text.
    Paste,
    /// Sends the field's text as a submit message.
    Submit,
  };

  Kind kind = Kind::Insert;
  std::string text{};
  bool select = false;

  static TextInputAction insert(std::string text) { return {Kind::Insert, std::move(text), false}; }
  static TextInputAction of(Kind kind, bool select = false) { return {kind, {}, select}; }
  friend bool operator==(const TextInputAction&, const TextInputAction&) = default;
};

/// A field's text with its caret and selection.
struct EditState {
  std::string text{};
  /// Byte offset of the caret.
  std::size_t caret = 0;
  /// Byte offset where the selection began; the selection runs between it
  /// and the caret. None (or equal to the caret) when nothing is selected.
  std::optional<std::size_t> anchor{};

  /// The selected byte range [first, second); empty when none.
  std::pair<std::size_t, std::size_t> selection() const;
  bool has_selection() const;
};

/// What limits an edit.
struct EditRules {
  /// Most code points the text may hold; inserts are cut to fit.
  std::optional<std::size_t> max_length{};
  bool masked = false;
};

/// What an applied action did.
struct EditResult {
  bool text_changed = false;
  bool submit = false;
};

/// Puts a caret or anchor that is past the end or inside a code point back
/// on the nearest code point boundary at or before it.
void sanitize(EditState& state);

/// Applies `action`. Clipboard actions use `clipboard`; without one they do
/// nothing. Inserted text is made valid UTF-8 and loses control characters
/// (the field holds one line).
EditResult apply_edit(EditState& state, const TextInputAction& action, const EditRules& rules,
                      Clipboard* clipboard);

/// The number of code points in `text`.
std::size_t code_point_count(std::string_view text);

/// `count` bullets (U+2022): what a masked field shows for its text.
std::string bullets(std::size_t count);

}  // namespace engine::ui
