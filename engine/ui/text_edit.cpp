/*
 * Applies one editing action at a time to an `EditState`. `apply_edit` first repairs the offsets
 * with `sanitize`, then works out which bytes to replace, delete or step over, using the boundary
 * helpers so that no cut falls inside a code point. Typed and pasted text share one path, which
 * filters and shortens the text before it takes the place of the selection. A submit is only
 * reported in the result, so acting on it is left to the caller.
 */
#include <engine/ui/text_edit.hpp>

#include <algorithm>

#include <engine/text/utf8.hpp>
#include <engine/window/clipboard.hpp>

namespace engine::ui {

namespace {

// The bytes of a UTF-8 code point after its first have the top bits 10: in "é" (C3 A9), A9 & C0
// gives 80, while C3 & C0 gives C0.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// Steps back one byte, then over continuation bytes to the lead byte: in "aé" (3 bytes) offset 3
// goes to 2 and then to 1.
std::size_t prev_boundary(std::string_view s, std::size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && continuation(s[i])) --i;
  return i;
}

std::size_t next_boundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && continuation(s[i])) ++i;
  return i;
}

std::size_t floor_boundary(std::string_view s, std::size_t i) {
  // The end of the text counts as a boundary and has no byte to look at, so the loop leaves it
  // alone.
  i = std::min(i, s.size());
  while (i > 0 && i < s.size() && continuation(s[i])) --i;
  return i;
}

// Typed or pasted text as one line of valid UTF-8: control characters (line
// breaks and tabs included) are dropped, at most `limit` code points kept.
std::string clean_insert(std::string_view raw, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  for (char32_t cp : text::decode_utf8_lossy(raw)) {
    // Only kept characters count, so dropped ones use up no room; a limit of 0 gives an empty
    // string.
    if (kept == limit) break;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) continue;
    text::append_utf8(out, cp);
    ++kept;
  }
  return out;
}

void erase_selection(EditState& s) {
  const auto [first, last] = s.selection();
  s.text.erase(first, last - first);
  s.caret = first;
  s.anchor.reset();
}

void move_caret(EditState& s, std::size_t to, bool select) {
  if (select) {
    // Set before the caret moves and left alone by later selecting moves, so the selection grows
    // and shrinks from one fixed end.
    if (!s.anchor) s.anchor = s.caret;
  } else {
    s.anchor.reset();
  }
  s.caret = to;
}

}  // namespace

std::pair<std::size_t, std::size_t> EditState::selection() const {
  if (!anchor) return {caret, caret};
  // The anchor lies after the caret when the selection was made leftwards, so the two are put in
  // order here.
  return {std::min(*anchor, caret), std::max(*anchor, caret)};
}

bool EditState::has_selection() const { return anchor && *anchor != caret; }

void sanitize(EditState& state) {
  state.caret = floor_boundary(state.text, state.caret);
  if (state.anchor) state.anchor = floor_boundary(state.text, *state.anchor);
}

std::size_t code_point_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

std::string bullets(std::size_t count) {
  std::string out;
  out.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) out += "\xE2\x80\xA2";
  return out;
}

EditResult apply_edit(EditState& s, const TextInputAction& action, const EditRules& rules,
                      Clipboard* clipboard) {
  using Kind = TextInputAction::Kind;
  // The string calls below throw when a start offset is past the end, so stale offsets must be
  // repaired first.
  sanitize(s);
  EditResult result;
  const auto insert = [&](std::string_view raw) {
    const auto [first, last] = s.selection();
    std::size_t room = SIZE_MAX;
    if (rules.max_length) {
      // Selected text is about to be replaced and does not count: with a limit of 5 and two
      // letters of "hello" selected, 3 are kept and 2 may come in.
      const std::size_t kept =
          code_point_count(s.text) -
          code_point_count(std::string_view(s.text).substr(first, last - first));
      // A text already over the limit leaves no room; subtracting regardless would wrap around to
      // a huge unsigned number.
      room = *rules.max_length > kept ? *rules.max_length - kept : 0;
    }
    const std::string add = clean_insert(raw, room);
    // Nothing to insert (control characters only, or no room) leaves the
    // selection in place rather than deleting it.
    if (add.empty()) return;
    s.text.replace(first, last - first, add);
    s.caret = first + add.size();
    s.anchor.reset();
    result.text_changed = true;
  };

  switch (action.kind) {
    case Kind::Insert: insert(action.text); break;
    case Kind::Backspace:
    case Kind::Delete:
      if (s.has_selection()) {
        erase_selection(s);
        result.text_changed = true;
      } else if (action.kind == Kind::Backspace && s.caret > 0) {
        const std::size_t from = prev_boundary(s.text, s.caret);
        s.text.erase(from, s.caret - from);
        s.caret = from;
        s.anchor.reset();
        result.text_changed = true;
      } else if (action.kind == Kind::Delete && s.caret < s.text.size()) {
        s.text.erase(s.caret, next_boundary(s.text, s.caret) - s.caret);
        s.anchor.reset();
        result.text_changed = true;
      }
      break;
    case Kind::DeleteSelection:
      if (s.has_selection()) {
        erase_selection(s);
        result.text_changed = true;
      }
      break;
    case Kind::SelectAll:
      s.anchor = 0;
      s.caret = s.text.size();
      break;
    case Kind::Left:
      // Without `select`, an arrow key only collapses the selection to its edge on that side; the
      // caret takes no further step.
      if (!action.select && s.has_selection()) {
        move_caret(s, s.selection().first, false);
      } else {
        move_caret(s, prev_boundary(s.text, s.caret), action.select);
      }
      break;
    case Kind::Right:
      if (!action.select && s.has_selection()) {
        move_caret(s, s.selection().second, false);
      } else {
        move_caret(s, next_boundary(s.text, s.caret), action.select);
      }
      break;
    case Kind::Home: move_caret(s, 0, action.select); break;
    case Kind::End: move_caret(s, s.text.size(), action.select); break;
    case Kind::Copy:
    case Kind::Cut: {
      // A masked field's text never leaves it: not to the clipboard, and so
      // not by cutting either.
      if (rules.masked || !clipboard || !s.has_selection()) break;
      const auto [first, last] = s.selection();
      clipboard->set_text(s.text.substr(first, last - first));
      if (action.kind == Kind::Cut) {
        erase_selection(s);
        result.text_changed = true;
      }
      break;
    }
    case Kind::Paste:
      // Goes through `insert`, so the length limit and the removal of control characters hold for
      // pasted text too.
      if (clipboard) insert(clipboard->text());
      break;
    case Kind::Submit: result.submit = true; break;
  }
  return result;
}

}  // namespace engine::ui
