/*
 * Turns short labels into pixels from a built-in table of digits and capital letters. Drawing
 * looks up each character and paints its ink cells as scaled squares, then moves on by a fixed
 * advance, which the width calculation also uses. Centring combines the two: it measures the text,
 * derives a top-left corner and draws once for the shadow and once for the text. Nothing is kept
 * between calls, and the table is constant.
 */
#include "tools/make_assets/pixel_font.hpp"

#include <array>
#include <string_view>

namespace make_assets {

namespace {

// Each glyph is five rows of three cells, '#' for ink.
struct Glyph {
  char c;
  // Fifteen characters in one run, with no separators, because adjacent string literals join. A
  // glyph with a missing cell would shift all the rows after it and let the drawing loop index
  // past the end.
  std::string_view rows;
};

// The order is free, since lookup compares characters rather than computing an index. Lowercase
// letters, spaces and punctuation have no entry.
constexpr std::array glyphs{
    Glyph{'0',
          "###"
          "#.#"
          "#.#"
          "#.#"
          "###"},
    Glyph{'1',
          ".#."
          "##."
          ".#."
          ".#."
          "###"},
    Glyph{'2',
          "###"
          "..#"
          "###"
          "#.."
          "###"},
    Glyph{'3',
          "###"
          "..#"
          ".##"
          "..#"
          "###"},
    Glyph{'4',
          "#.#"
          "#.#"
          "###"
          "..#"
          "..#"},
    Glyph{'5',
          "###"
          "#.."
          "###"
          "..#"
          "###"},
    Glyph{'6',
          "###"
          "#.."
          "###"
          "#.#"
          "###"},
    Glyph{'7',
          "###"
          "..#"
          ".#."
          ".#."
          ".#."},
    Glyph{'8',
          "###"
          "#.#"
          "###"
          "#.#"
          "###"},
    Glyph{'9',
          "###"
          "#.#"
          "###"
          "..#"
          "###"},
    Glyph{'A',
          ".#."
          "#.#"
          "###"
          "#.#"
          "#.#"},
    Glyph{'B',
          "##."
          "#.#"
          "##."
          "#.#"
          "##."},
    Glyph{'C',
          ".##"
          "#.."
          "#.."
          "#.."
          ".##"},
    Glyph{'D',
          "##."
          "#.#"
          "#.#"
          "#.#"
          "##."},
    Glyph{'E',
          "###"
          "#.."
          "##."
          "#.."
          "###"},
    Glyph{'F',
          "###"
          "#.."
          "##."
          "#.."
          "#.."},
    Glyph{'G',
          ".##"
          "#.."
          "#.#"
          "#.#"
          ".##"},
    Glyph{'H',
          "#.#"
          "#.#"
          "###"
          "#.#"
          "#.#"},
    Glyph{'I',
          "###"
          ".#."
          ".#."
          ".#."
          "###"},
    Glyph{'J',
          "..#"
          "..#"
          "..#"
          "#.#"
          ".#."},
    Glyph{'K',
          "#.#"
          "#.#"
          "##."
          "#.#"
          "#.#"},
    Glyph{'L',
          "#.."
          "#.."
          "#.."
          "#.."
          "###"},
    Glyph{'M',
          "#.#"
          "###"
          "###"
          "#.#"
          "#.#"},
    Glyph{'N',
          "##."
          "#.#"
          "#.#"
          "#.#"
          "#.#"},
    Glyph{'O',
          ".#."
          "#.#"
          "#.#"
          "#.#"
          ".#."},
    Glyph{'P',
          "##."
          "#.#"
          "##."
          "#.."
          "#.."},
    Glyph{'Q',
          ".#."
          "#.#"
          "#.#"
          "##."
          ".##"},
    Glyph{'R',
          "##."
          "#.#"
          "##."
          "#.#"
          "#.#"},
    Glyph{'S',
          ".##"
          "#.."
          ".#."
          "..#"
          "##."},
    Glyph{'T',
          "###"
          ".#."
          ".#."
          ".#."
          ".#."},
    Glyph{'U',
          "#.#"
          "#.#"
          "#.#"
          "#.#"
          "###"},
    Glyph{'V',
          "#.#"
          "#.#"
          "#.#"
          "#.#"
          ".#."},
    Glyph{'W',
          "#.#"
          "#.#"
          "###"
          "###"
          "#.#"},
    Glyph{'X',
          "#.#"
          "#.#"
          ".#."
          "#.#"
          "#.#"},
    Glyph{'Y',
          "#.#"
          "#.#"
          ".#."
          ".#."
          ".#."},
    Glyph{'Z',
          "###"
          "..#"
          ".#."
          "#.."
          "###"},
};

// Linear search. The pointer refers to the static table, so it stays valid and must not be freed;
// null means that the font lacks the character.
const Glyph* find_glyph(char c) {
  for (const auto& g : glyphs) {
    if (g.c == c) {
      return &g;
    }
  }
  return nullptr;
}

}  // namespace

int text_width(std::string_view text, int scale) {
  if (text.empty()) {
    // Without this case the formula below would give -scale for an empty text.
    return 0;
  }
  // Each character takes its glyph plus one blank column, and the last blank is taken off again:
  // "LOGOUT" at scale 1 is 6 * 4 - 1 = 23 pixels.
  return static_cast<int>(text.size()) * (glyph_width + 1) * scale - scale;
}

void draw_text(Canvas& canvas, int x, int y, std::string_view text, Rgba colour, int scale) {
  for (char c : text) {
    if (const Glyph* g = find_glyph(c)) {
      for (int row = 0; row < glyph_height; ++row) {
        for (int col = 0; col < glyph_width; ++col) {
          // Row 2, column 1 reads index 2 * 3 + 1 = 7, the centre cell of the glyph.
          if (g->rows[static_cast<std::size_t>(row * glyph_width + col)] == '#') {
            canvas.fill_rect(x + col * scale, y + row * scale, scale, scale, colour);
          }
        }
      }
    }
    // Stands outside the glyph test so that an unknown character still takes up its width, as
    // text_width assumes.
    x += (glyph_width + 1) * scale;
  }
}

void draw_text_centred(Canvas& canvas, int x, int y, int w, int h, std::string_view text,
                       Rgba colour, Rgba shadow, int scale) {
  // A text larger than the box gives a negative offset and sticks out on both sides. The shadow is
  // not counted in the centring.
  int tx = x + (w - text_width(text, scale)) / 2;
  int ty = y + (h - glyph_height * scale) / 2;
  // The shadow goes first so that the text covers it where they overlap. Its offset stays one
  // pixel at any scale.
  if (shadow.a != 0) {
    draw_text(canvas, tx + 1, ty + 1, text, shadow, scale);
  }
  draw_text(canvas, tx, ty, text, colour, scale);
}

}  // namespace make_assets
