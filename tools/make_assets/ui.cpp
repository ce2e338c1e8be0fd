/*
 * Paints the interface images in memory and returns them paired with their relative paths; writing
 * them out is left to the caller. Each picture has its own small function that starts from a new
 * canvas and layers shapes, bevels and text on it, so later calls cover earlier ones. Strips hold
 * their icons in cells numbered from 0, row by row, with sizes and counts taken from the catalog.
 * The empty-slot pictures are derived from the item shapes instead of being drawn here.
 */
#include "tools/make_assets/ui.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "tools/make_assets/catalog.hpp"
#include "tools/make_assets/items.hpp"
#include "tools/make_assets/pixel_font.hpp"

namespace make_assets {

namespace {

// The interface's bevel greys and label grey.
constexpr Rgba bevel_light{117, 117, 117};
constexpr Rgba bevel_dark{37, 37, 37};
constexpr Rgba label_grey{192, 192, 192};
constexpr Rgba button_face{70, 70, 70};
constexpr Rgba shadow{16, 16, 16};

// The caller makes the dark and the light panel from this one function, with a different base
// grey, amplitude and seed for each.
Canvas panel_texture(Rgba base, int amplitude, int seed) {
  Canvas out(32, 32);
  out.noise_rect(0, 0, 32, 32, base, amplitude, seed);
  return out;
}

// Title-bar button faces: 8 x 8, shown inside a 10 x 10 bevelled button.
enum class Glyph { Close, Minimize, Parent };

Canvas window_icon(Glyph glyph) {
  Canvas out(8, 8, button_face);
  switch (glyph) {
    case Glyph::Close:
      // The two diagonals run between 1 and 6, which leaves a one-pixel margin in the 8-pixel
      // face.
      out.line(1, 1, 6, 6, 1, label_grey);
      out.line(1, 6, 6, 1, 1, label_grey);
      break;
    case Glyph::Minimize: out.fill_rect(1, 5, 6, 2, label_grey); break;
    case Glyph::Parent:
      // An arrow pointing up: the triangle has its tip at the top edge, and the two-pixel stem
      // starts on the row of its base.
      out.fill_triangle(0, 4, 4, 0, 8, 4, label_grey);
      out.fill_rect(3, 4, 2, 3, label_grey);
      break;
  }
  return out;
}

// A labelled face for the HUD's button row (the button's own bevel and
// padding leave 42 x 16 pixels).
Canvas labelled_button(std::string_view label) {
  Canvas out(42, 16);
  out.bevel_box(0, 0, 42, 16, bevel_light, bevel_dark, button_face);
  // The label must be in capitals, because the font has no lowercase letters. "OPTIONS" is 27
  // pixels wide, so it starts at (42 - 27) / 2 = 7.
  draw_text_centred(out, 0, 0, 42, 16, label, label_grey, shadow);
  return out;
}

// A glossy overlay tiled along the HUD bars over their fill colour.
Canvas bar_overlay() {
  // One entry per pixel row, from top to bottom. No row is above zero in both tables, so a single
  // colour per row is enough.
  constexpr std::array<int, 13> white_alpha{110, 80, 55, 30, 12, 0, 0, 0, 0, 0, 0, 0, 0};
  constexpr std::array<int, 13> black_alpha{0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 35, 55, 80};
  Canvas out(4, 13);
  for (int y = 0; y < 13; ++y) {
    const auto row = static_cast<std::size_t>(y);
    // Rows 0 to 4 are white that fades out and rows 9 to 12 are black that grows stronger. Rows 5
    // to 8 fall to the black branch with alpha 0, which leaves the bar's own colour as it is.
    Rgba c = white_alpha[row] > 0 ? Rgba{255, 255, 255, static_cast<std::uint8_t>(white_alpha[row])}
                                  : Rgba{0, 0, 0, static_cast<std::uint8_t>(black_alpha[row])};
    out.fill_rect(0, y, 4, 1, c);
  }
  return out;
}

Rgba mix(Rgba a, Rgba b, int t, int range) {
  // Works in int so that a falling channel gives a negative difference without wrapping. Needs a
  // range above zero and t from 0 to range; outside that the result may not fit a byte. From 18 to
  // 72 at t = 120 of 240 it gives 18 + 54 * 120 / 240 = 45.
  auto lerp = [&](int x, int y) { return static_cast<std::uint8_t>(x + (y - x) * t / range); };
  return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), 255};
}

// A ridge line through control points every `step` pixels.
void ridge(Canvas& out, int step, int base, int spread, int seed, Rgba colour) {
  const int w = out.width();
  for (int x = 0; x < w; ++x) {
    // Number of the segment that holds this column. With step 80, column 100 is in segment 1, 20
    // pixels past its left control point and so a quarter of the way to the next.
    int k = x / step;
    // Heights are row numbers from base to base + spread - 1, so a smaller one is a higher peak.
    // They depend only on the segment number and the seed: segment k ends at the height where
    // segment k + 1 begins, and the line has no jumps.
    int h0 = base + static_cast<int>(hash3(k, 0, seed) % static_cast<std::uint32_t>(spread));
    int h1 = base + static_cast<int>(hash3(k + 1, 0, seed) % static_cast<std::uint32_t>(spread));
    int top = h0 + (h1 - h0) * (x - k * step) / step;
    // Fills from the ridge down to the bottom edge, hiding whatever was painted there before.
    out.fill_rect(x, top, 1, out.height() - top, colour);
  }
}

// A night landscape; the client stretches it over the whole window and
// writes the title over it.
Canvas title_background() {
  constexpr int w = 640;
  constexpr int h = 360;
  // Painted from back to front: sky, stars, moon, far ridge, near ridge. Changing the order would
  // let stars shine through the moon.
  Canvas out(w, h);
  const Rgba top{18, 22, 58};
  const Rgba middle{72, 44, 96};
  const Rgba bottom{40, 24, 40};
  for (int y = 0; y < h; ++y) {
    // Both halves meet in the middle colour: row 240 starts the second blend at t = 0, so no seam
    // shows.
    Rgba c = y < 240 ? mix(top, middle, y, 240) : mix(middle, bottom, y - 240, h - 240);
    out.fill_rect(0, y, w, 1, c);
  }
  for (int i = 0; i < 160; ++i) {
    int x = static_cast<int>(hash3(i, 1, 7) % w);
    // Star centres stay in rows 0 to 229, above the highest row that the far ridge can reach,
    // which is 230.
    int y = static_cast<int>(hash3(i, 2, 7) % 230);
    auto level = static_cast<std::uint8_t>(150 + hash3(i, 3, 7) % 100);
    // Faint stars are tinted blue and bright ones are nearly white: level 150 gets blue 160, while
    // the top level of 249 gets 224 + 25 = 249, which still fits a byte.
    out.set(x, y, {level, level, static_cast<std::uint8_t>(level * 9 / 10 + 25)});
    // One star in seven gets a half-transparent cross of neighbours, so it looks larger than a
    // single pixel.
    if (i % 7 == 0) {
      Rgba glow{level, level, level, 110};
      out.blend(x - 1, y, glow);
      out.blend(x + 1, y, glow);
      out.blend(x, y - 1, glow);
      out.blend(x, y + 1, glow);
    }
  }
  out.fill_ellipse(500, 40, 44, 44, {240, 235, 200});
  out.fill_ellipse(512, 52, 9, 8, {215, 208, 175});
  out.fill_ellipse(526, 66, 6, 6, {215, 208, 175});
  // The far ridge has its tops in rows 230 to 279 and the near one in rows 280 to 319, so the near
  // ridge never hides the far skyline. The near one must come second, as both fill down to the
  // bottom.
  ridge(out, 80, 230, 50, 11, {40, 30, 70});
  ridge(out, 120, 280, 40, 12, {22, 18, 36});
  return out;
}

// The spell icon strip: numbered tiles, so a slot shows which icon it holds.
Canvas spell_strip() {
  using namespace catalog::ui;
  constexpr std::array<Rgba, 12> hues{{{150, 50, 40},
                                       {170, 110, 30},
                                       {150, 150, 40},
                                       {70, 140, 50},
                                       {40, 130, 110},
                                       {40, 100, 160},
                                       {70, 60, 170},
                                       {130, 60, 160},
                                       {160, 50, 110},
                                       {110, 90, 70},
                                       {90, 110, 120},
                                       {120, 120, 120}}};
  Canvas out(spell_columns * spell_icon_size, spell_rows * spell_icon_size);
  for (int i = 0; i < spell_columns * spell_rows; ++i) {
    const int x = (i % spell_columns) * spell_icon_size;
    const int y = (i / spell_columns) * spell_icon_size;
    // Steps of 5 through 12 colours visit each one before repeating, as the two numbers share no
    // factor: the first tiles take 0, 5, 10, 3. Adding the row number shifts the sequence by one
    // more on each new row.
    const Rgba face = hues[static_cast<std::size_t>((i * 5 + i / spell_columns) % 12)];
    out.bevel_box(x, y, spell_icon_size, spell_icon_size, shade(face, 150), shade(face, 50), face);
    out.fill_ellipse(x + 4, y + 4, 22, 22, shade(face, 125));
    // Labels count from 1 while cells count from 0, so cell 0 shows "1". At scale 2 a two-digit
    // number is 2 * 4 * 2 - 2 = 14 pixels wide.
    draw_text_centred(out, x, y, spell_icon_size, spell_icon_size, std::to_string(i + 1),
                      {255, 255, 255}, shadow, 2);
  }
  return out;
}

// Spell-group cooldown cells: cells 4, 5, 6 carry the group icons.
Canvas cooldown_strip() {
  using namespace catalog::ui;
  constexpr int s = cooldown_cell_size;
  Canvas out(cooldown_columns * s, cooldown_rows * s);
  for (int i = 0; i < cooldown_columns * cooldown_rows; ++i) {
    const int x = (i % cooldown_columns) * s;
    const int y = (i / cooldown_columns) * s;
    Rgba face{60, 60, 60};
    // The cell number is tested twice because the face colour must be known before the box is
    // filled, and the symbol can only be drawn after it.
    if (i == 4) {
      face = {120, 30, 30};
    } else if (i == 5) {
      face = {30, 100, 40};
    } else if (i == 6) {
      face = {30, 50, 120};
    }
    out.bevel_box(x, y, s, s, bevel_light, bevel_dark, face);
    if (i == 4) {  // attack: a sword
      out.line(x + 6, y + 13, x + 14, y + 5, 2, {210, 210, 220});
      out.line(x + 4, y + 11, x + 8, y + 15, 1, {220, 180, 60});
    } else if (i == 5) {  // healing: a cross
      // Both bars are centred on offset 10 in each direction: 8 + 4 / 2 and 4 + 12 / 2. The
      // symbols use fixed pixel offsets, so they do not follow a change of the cell size.
      out.fill_rect(x + 8, y + 4, 4, 12, {230, 240, 230});
      out.fill_rect(x + 4, y + 8, 12, 4, {230, 240, 230});
    } else if (i == 6) {  // support: a shield
      out.fill_rect(x + 5, y + 4, 10, 7, {150, 180, 240});
      out.fill_triangle(x + 5, y + 11, x + 15, y + 11, x + 10, y + 17, {150, 180, 240});
    }
  }
  return out;
}

// Status icons: cell i shows the digit i on its own colour.
Canvas status_strip() {
  constexpr int s = catalog::ui::status_icon_size;
  constexpr int count = catalog::ui::status_icons;
  constexpr std::array<Rgba, 8> faces{{{60, 150, 50},
                                       {200, 90, 30},
                                       {200, 180, 40},
                                       {130, 70, 160},
                                       {40, 90, 190},
                                       {120, 120, 120},
                                       {40, 160, 160},
                                       {180, 40, 40}}};
  Canvas out(count * s, s);
  for (int i = 0; i < count; ++i) {
    // The lookup is unchecked, so the catalog may list at most as many status icons as there are
    // colours here. Add a colour along with a ninth icon.
    const Rgba face = faces[static_cast<std::size_t>(i)];
    out.bevel_box(i * s, 0, s, s, shade(face, 150), shade(face, 50), face);
    // Placed at a fixed offset rather than centred; the digit covers columns 3 to 5 and rows 2 to
    // 6 of its cell.
    draw_text(out, i * s + 3, 2, std::to_string(i), {255, 255, 255});
  }
  return out;
}

// Ties the image path of an equipment slot to the item whose outline stands for it.
struct Placeholder {
  const char* path;
  std::uint16_t item;
};

constexpr std::array placeholders{
    Placeholder{"ui/inventory/no_helmet.png", catalog::items::helmet},
    Placeholder{"ui/inventory/no_amulet.png", catalog::items::amulet},
    Placeholder{"ui/inventory/no_armor.png", catalog::items::armor},
    Placeholder{"ui/inventory/no_bag.png", catalog::items::backpack},
    Placeholder{"ui/inventory/no_weapon_left.png", catalog::items::sword},
    Placeholder{"ui/inventory/no_weapon_right.png", catalog::items::shield},
    Placeholder{"ui/inventory/no_ring.png", catalog::items::ring},
    Placeholder{"ui/inventory/no_legs.png", catalog::items::leg_guards},
    Placeholder{"ui/inventory/no_boots.png", catalog::items::boots},
};

}  // namespace

// The images come back in the order they are added below, and each canvas is owned by the returned
// list. A new interface image needs one more entry here.
std::vector<std::pair<std::string, Canvas>> ui_images() {
  std::vector<std::pair<std::string, Canvas>> images;
  images.emplace_back("ui/background_dark.png", panel_texture({50, 48, 46}, 8, 1));
  images.emplace_back("ui/background_light.png", panel_texture({92, 90, 86}, 6, 2));
  images.emplace_back("ui/window_close.png", window_icon(Glyph::Close));
  images.emplace_back("ui/window_parent.png", window_icon(Glyph::Parent));
  images.emplace_back("ui/window_minimize.png", window_icon(Glyph::Minimize));
  // An equipment slot is 36 pixels with a one-pixel border.
  for (const auto& p : placeholders) {
    // 34 is the 36-pixel slot less one border pixel on each side.
    images.emplace_back(p.path, item_silhouette(p.item, 34, {95, 95, 95}, {45, 45, 45}));
  }
  images.emplace_back("ui/logout.png", labelled_button("LOGOUT"));
  images.emplace_back("ui/skills.png", labelled_button("SKILLS"));
  images.emplace_back("ui/options.png", labelled_button("OPTIONS"));
  images.emplace_back("ui/bar_overlay.png", bar_overlay());
  images.emplace_back("ui/title_background.png", title_background());
  images.emplace_back("ui/spells.png", spell_strip());
  images.emplace_back("ui/cooldowns.png", cooldown_strip());
  images.emplace_back("ui/statuses.png", status_strip());
  return images;
}

}  // namespace make_assets
