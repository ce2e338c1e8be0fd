/*
 * Draws the demo outfits and returns their JSON entries, with a still and a walking sprite for
 * each. The callbacks given to make_sprite hand every requested frame to draw_outfit, which reads
 * the facing from the frame's column and the choice between picture and colouring key from its
 * layer; the step is either the frame's phase or the fixed still value. The figure functions issue
 * the same calls for both layers, and Pen decides what reaches the canvas. Parts are painted back
 * to front, so the order of calls settles what stays visible in both layers.
 */
#include "tools/make_assets/creatures.hpp"

#include <array>
#include <optional>

#include "tools/make_assets/catalog.hpp"

namespace make_assets {

namespace {

enum class Part { Head, Body, Legs, Feet, Skin, Detail };
enum class Kind { Biped, Quadruped };
// The values are the pattern columns: draw_outfit casts frame.x straight to Facing, so the
// numbering must stay in step with the order of the facings in the sheet.
enum Facing : std::uint32_t { North = 0, East = 1, South = 2, West = 3 };

// outfit_table fills these members by position, so swapping two of them would recolour the figures
// without a compile error.
struct Look {
  Rgba skin;
  Rgba head;
  Rgba body;
  Rgba legs;
  Rgba feet;
};

// The hat flag is read for bipeds only, and a quadruped's skin colour never shows because
// draw_quadruped paints no Skin part.
struct OutfitArt {
  std::uint16_t id;
  Kind kind;
  bool hat;
  Look look;
};

const std::array outfit_table{
    OutfitArt{catalog::outfits::human,
              Kind::Biped,
              false,
              {{230, 190, 150}, {100, 70, 40}, {60, 90, 170}, {90, 70, 50}, {60, 45, 35}}},
    OutfitArt{catalog::outfits::wolf,
              Kind::Quadruped,
              false,
              {{0, 0, 0}, {120, 120, 125}, {130, 130, 135}, {110, 110, 115}, {80, 80, 85}}},
    OutfitArt{catalog::outfits::merchant,
              Kind::Biped,
              true,
              {{225, 185, 145}, {150, 40, 40}, {40, 130, 70}, {120, 100, 60}, {70, 50, 30}}},
};

constexpr Rgba outline_colour{20, 18, 16};
constexpr Rgba detail_colour{20, 20, 24};
// Walking pictures: the two frames of a step. Still pictures use `still`.
constexpr int still = -1;

// Paints a creature part either as the picture (its look colour, shaded) or
// as the colouring key; in the key, parts that take no outfit colour erase
// what lies beneath, so the key keeps only the visible coloured pixels.
class Pen {
 public:
  // The pen keeps references to the canvas and the look, so both must outlive it.
  Pen(Canvas& canvas, bool key, const Look& look) : canvas_(canvas), key_(key), look_(look) {}

  void rect(Part p, int x, int y, int w, int h, int percent = 100) {
    apply(p, percent, [&](Canvas& c, Rgba colour) { c.fill_rect(x, y, w, h, colour); });
  }
  void ellipse(Part p, int x, int y, int w, int h, int percent = 100) {
    apply(p, percent, [&](Canvas& c, Rgba colour) { c.fill_ellipse(x, y, w, h, colour); });
  }
  void tri(Part p, int x0, int y0, int x1, int y1, int x2, int y2, int percent = 100) {
    apply(p, percent,
          [&](Canvas& c, Rgba colour) { c.fill_triangle(x0, y0, x1, y1, x2, y2, colour); });
  }
  void line(Part p, int x0, int y0, int x1, int y1, int thickness, int percent = 100) {
    apply(p, percent, [&](Canvas& c, Rgba colour) { c.line(x0, y0, x1, y1, thickness, colour); });
  }

 private:
  // The shape comes as a callable that takes its target canvas, so the same shape can go either
  // onto the real canvas or onto a scratch mask.
  template <class Draw>
  void apply(Part p, int percent, Draw draw) {
    if (!key_) {
      draw(canvas_, shade(colour_of(p), percent));
      return;
    }
    // The percentage plays no part here: a torso at 100 and an arm at 80 both become plain
    // key_body.
    if (auto key = key_of(p)) {
      draw(canvas_, *key);
      return;
    }
    // Skin and Detail have no key colour, so their shape is drawn on a blank mask and the pixels
    // it hits are cleared from the key. In the east view, for example, the still figure's hand
    // covers x 47 to 50 and y 47 to 48 on the torso, and those eight body pixels disappear from
    // the key.
    Canvas mask(canvas_.width(), canvas_.height());
    draw(mask, Rgba{255, 255, 255, 255});
    for (int y = 0; y < mask.height(); ++y) {
      for (int x = 0; x < mask.width(); ++x) {
        if (mask.at(x, y).a != 0) {
          canvas_.set(x, y, transparent);
        }
      }
    }
  }

  Rgba colour_of(Part p) const {
    switch (p) {
      case Part::Head: return look_.head;
      case Part::Body: return look_.body;
      case Part::Legs: return look_.legs;
      case Part::Feet: return look_.feet;
      case Part::Skin: return look_.skin;
      case Part::Detail: return detail_colour;
    }
    return detail_colour;
  }

  static std::optional<Rgba> key_of(Part p) {
    switch (p) {
      case Part::Head: return key_head;
      case Part::Body: return key_body;
      case Part::Legs: return key_legs;
      case Part::Feet: return key_feet;
      case Part::Skin:
      case Part::Detail: return std::nullopt;
    }
    return std::nullopt;
  }

  Canvas& canvas_;
  bool key_;
  const Look& look_;
};

// A person seen from the front (south), the back (north) or the side (east),
// centred on x = 48 with the feet at the bottom of the cell.
void draw_biped(Pen& pen, Facing facing, int step, bool hat) {
  using enum Part;
  // In the side view the darker far leg goes first, so that the near leg covers it where they
  // overlap. Any step other than 0 or 1, such as still, gives a single standing leg.
  if (facing == East) {
    if (step == 0) {  // legs apart
      pen.rect(Legs, 43, 49, 4, 10, 85);
      pen.rect(Feet, 42, 59, 6, 3, 85);
      pen.rect(Legs, 50, 49, 4, 10);
      pen.rect(Feet, 50, 59, 6, 3);
    } else if (step == 1) {  // legs passing, the front foot lifted
      pen.rect(Legs, 45, 49, 4, 10, 85);
      pen.rect(Feet, 44, 59, 6, 3, 85);
      pen.rect(Legs, 47, 49, 4, 8);
      pen.rect(Feet, 47, 57, 6, 3);
    } else {
      pen.rect(Legs, 46, 49, 5, 10);
      pen.rect(Feet, 46, 59, 7, 3);
    }
    pen.rect(Body, 43, 36, 10, 14);
    const int arm_x = step == 0 ? 49 : 47;
    pen.rect(Body, arm_x, 37, 4, 10, 80);
    pen.rect(Skin, arm_x, 47, 4, 2);
    pen.ellipse(Skin, 44, 24, 10, 12);
    pen.rect(Skin, 54, 30, 1, 2);
    pen.ellipse(Head, 43, 22, 8, 9);
    if (hat) {
      pen.rect(Head, 40, 26, 16, 2);
      pen.rect(Head, 44, 19, 8, 8);
    }
    pen.rect(Detail, 51, 29, 1, 2);
    return;
  }
  // Front and back views share the legs, body and arms.
  const int left_lift = step == 0 ? 2 : 0;
  // A lifted leg is shortened by the same 2 pixels that its foot rises, so they stay joined: the
  // leg then ends at row 56 and the foot starts at row 57.
  const int right_lift = step == 1 ? 2 : 0;
  pen.rect(Legs, 43, 49, 4, 10 - left_lift);
  pen.rect(Feet, 43, 59 - left_lift, 4, 3);
  pen.rect(Legs, 49, 49, 4, 10 - right_lift);
  pen.rect(Feet, 49, 59 - right_lift, 4, 3);
  pen.rect(Body, 42, 36, 12, 14);
  // Each arm follows the leg on the other side, rising 1 pixel when that leg lifts 2, which gives
  // the opposed swing of a walk.
  pen.rect(Body, 39, 37 - right_lift / 2, 3, 11, 85);
  pen.rect(Skin, 39, 48 - right_lift / 2, 3, 2);
  pen.rect(Body, 54, 37 - left_lift / 2, 3, 11, 85);
  pen.rect(Skin, 54, 48 - left_lift / 2, 3, 2);
  pen.ellipse(Skin, 43, 24, 10, 12);
  // From behind, the hair covers most of the skin ellipse; from the front it covers only the top,
  // leaving the face free.
  if (facing == North) {
    pen.ellipse(Head, 43, 23, 10, 11);
  } else {
    pen.ellipse(Head, 43, 22, 10, 6);
  }
  if (hat) {
    pen.rect(Head, 40, 26, 16, 2);
    pen.rect(Head, 44, 19, 8, 8);
  }
  if (facing == South) {
    pen.rect(Detail, 45, 29, 2, 2);
    pen.rect(Detail, 49, 29, 2, 2);
  }
}

// A four-legged animal, seen like the person.
void draw_quadruped(Pen& pen, Facing facing, int step) {
  using enum Part;
  if (facing == East) {
    // The near legs move by this offset and the far legs by its opposite. In step 0 the near pair
    // stands at x 44 and 56 and the far pair at 37 and 49; when still the offset is 0.
    const int near = step == 0 ? 2 : step == 1 ? -2 : 0;
    pen.line(Body, 38, 44, 33, 39, 2, 90);
    for (int x : {39, 51}) {  // the far legs
      pen.rect(Legs, x - near, 51, 3, 9, 80);
      pen.rect(Feet, x - near, 60, 4, 2, 80);
    }
    // The body is painted between the two pairs of legs, so it hides the tops of the far legs
    // while the near legs lie over it.
    pen.ellipse(Body, 36, 42, 22, 12);
    for (int x : {42, 54}) {  // the near legs
      pen.rect(Legs, x + near, 51, 3, 9);
      pen.rect(Feet, x + near, 60, 4, 2);
    }
    pen.tri(Head, 52, 36, 55, 28, 57, 35, 80);
    pen.ellipse(Head, 51, 34, 11, 11);
    pen.rect(Head, 59, 39, 5, 4, 90);
    pen.rect(Detail, 57, 37, 2, 2);
    pen.rect(Detail, 63, 39, 1, 2);
    return;
  }
  const int left_lift = step == 0 ? 2 : 0;
  const int right_lift = step == 1 ? 2 : 0;
  pen.rect(Legs, 43, 52, 3, 8 - left_lift);
  pen.rect(Feet, 42, 60 - left_lift, 5, 2);
  pen.rect(Legs, 50, 52, 3, 8 - right_lift);
  pen.rect(Feet, 49, 60 - right_lift, 5, 2);
  if (facing == North) {
    pen.ellipse(Body, 41, 40, 14, 16);
    pen.tri(Head, 43, 35, 44, 27, 48, 33, 80);
    pen.tri(Head, 48, 33, 52, 27, 53, 35, 80);
    pen.ellipse(Head, 42, 32, 12, 10);
    // The tail comes last in the back view because it hangs in front of the body there.
    pen.line(Body, 48, 45, 48, 55, 2, 80);
    return;
  }
  pen.ellipse(Body, 41, 42, 14, 14);
  pen.tri(Head, 43, 35, 44, 27, 48, 33, 80);
  pen.tri(Head, 48, 33, 52, 27, 53, 35, 80);
  pen.ellipse(Head, 42, 32, 12, 12);
  pen.ellipse(Head, 45, 39, 6, 5, 85);
  pen.rect(Detail, 45, 36, 2, 2);
  pen.rect(Detail, 49, 36, 2, 2);
  pen.rect(Detail, 47, 40, 2, 1);
}

// Paints one 64 x 64 cell. Layer 1 is the key, and any other layer gives the shaded picture.
Canvas draw_outfit(const OutfitArt& art, const Frame& frame, int step) {
  const bool key = frame.layer == 1;
  const auto facing = static_cast<Facing>(frame.x);
  Canvas picture(64, 64);
  Pen pen(picture, key, art.look);
  // West is east mirrored about the figure's centre line (x = 48).
  const Facing drawn = facing == West ? East : facing;
  if (art.kind == Kind::Biped) {
    draw_biped(pen, drawn, step, art.hat);
  } else {
    draw_quadruped(pen, drawn, step);
  }
  if (facing == West) {
    Canvas mirrored(64, 64);
    // Mirroring the whole cell moves column x to 63 - x, and the shift by 32 makes that 95 - x,
    // which swaps columns 47 and 48. Only columns 32 to 63 survive this, so the east views must
    // stay inside them; the wolf's nose at 63 lands on 32.
    mirrored.draw(picture.mirrored(), 32, 0);
    picture = mirrored;
  }
  if (!key) {
    // The outline is left out of the key, which may hold nothing but key colours and transparent
    // pixels.
    picture.outline(outline_colour);
  }
  return picture;
}

}  // namespace

Json outfit_entries(SheetBuilder& sheet) {
  const Pattern pattern{.x = 4, .y = 1, .z = 1, .layers = 2};
  // The phase number becomes the step, and the figure functions know only steps 0 and 1. A third
  // phase would show the standing pose.
  const Animation walking{.loop = Loop::Infinite, .phases = PhaseRanges{{100, 100}, {100, 100}}};
  Json list = Json::array();
  for (const auto& art : outfit_table) {
    auto standing = make_sprite(sheet, art.id, pattern, std::nullopt,
                                [&art](const Frame& f) { return draw_outfit(art, f, still); });
    auto moving = make_sprite(sheet, art.id, pattern, walking, [&art](const Frame& f) {
      return draw_outfit(art, f, static_cast<int>(f.phase));
    });
    // One box per facing; the whole cell, since the figure may reach any of it.
    const auto size = static_cast<std::uint32_t>(sheet.cell_size());
    for (auto* sprite : {&standing, &moving}) {
      sprite->boxes.assign(4, {0, 0, size, size});
    }
    Json entry;
    entry["id"] = art.id;
    entry["still_sprite"] = standing.to_json();
    entry["moving_sprite"] = moving.to_json();
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace make_assets
