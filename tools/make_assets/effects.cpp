/*
 * Draws the demo effects and missiles into a sheet and returns their sprite descriptions in table
 * order. For an effect, the animation in its table row determines the phases, and draw_effect
 * computes the picture for a phase by formula, so sizes, positions and opacity change steadily
 * with the phase number. A missile has no animation; its column and row in a 3 x 3 pattern give
 * draw_missile a direction instead. The drawing coordinates are written for a 32-pixel cell
 * centred on 16.
 */
#include "tools/make_assets/effects.hpp"

#include <array>
#include <cstdint>

#include "tools/make_assets/catalog.hpp"

namespace make_assets {

namespace {

constexpr int cell = 32;
constexpr Rgba outline_colour{24, 20, 16};

enum class Style { Burst, Spark, Puff, Glow };

// The animation and the drawing code depend on each other: draw_effect receives phase numbers from
// this animation, and its formulas are fitted to the phase counts in effect_table.
struct EffectArt {
  std::uint16_t id;
  Style style;
  Rgba colour;
  Animation animation;
};

// Each effect uses another of the file's animation forms, so a demo session
// shows all of them.
const std::array effect_table{
    EffectArt{catalog::effects::hit_burst,
              Style::Burst,
              {220, 40, 30},
              {.loop = Loop::Counted,
               .loop_count = 1,
               .phases = UniformPhases{.count = 4, .duration_ms = 80}}},
    EffectArt{catalog::effects::spark,
              Style::Spark,
              {250, 230, 80},
              {.loop = Loop::Infinite, .phases = UniformPhases{.count = 3, .duration_ms = 100}}},
    EffectArt{catalog::effects::smoke_puff,
              Style::Puff,
              {170, 170, 170},
              {.loop = Loop::Infinite,
               .phases = PhaseRanges{{80, 120}, {80, 120}, {80, 120}, {80, 120}}}},
    EffectArt{catalog::effects::heal_glow,
              Style::Glow,
              {80, 220, 120},
              {.loop = Loop::PingPong, .phases = PhaseRanges{{100, 100}, {100, 100}, {100, 100}}}},
};

// Values outside 0 to 255 are clamped before the narrowing cast, which would otherwise wrap them
// around.
Rgba with_alpha(Rgba c, int alpha) {
  c.a = static_cast<std::uint8_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  return c;
}

// A ring around the cell's centre between the radii, inner excluded.
void ring(Canvas& canvas, int outer, int inner, Rgba c) {
  // Coordinates are doubled so that the centre, which lies between pixels 15 and 16, stays an
  // integer: those columns give u = -1 and u = 1. The radii are doubled to match, hence the factor
  // 4 on their squares. Since u and v are odd, d2 never equals either limit exactly. An inner
  // radius of 0 gives a filled disc.
  for (int y = 0; y < cell; ++y) {
    for (int x = 0; x < cell; ++x) {
      int u = 2 * x + 1 - cell;
      int v = 2 * y + 1 - cell;
      int d2 = u * u + v * v;
      if (d2 <= 4 * outer * outer && d2 >= 4 * inner * inner) {
        canvas.blend(x, y, c);
      }
    }
  }
}

Canvas draw_effect(const EffectArt& art, int phase) {
  Canvas out(cell, cell);
  const Rgba light = shade(art.colour, 130);
  switch (art.style) {
    case Style::Burst: {
      // The radius runs 3, 6, 9, 12 over the four phases. The first is a solid disc, and the later
      // ones are rings 2 pixels wide that fade from alpha 230 to 180.
      const int r = 3 + 3 * phase;
      ring(out, r, phase == 0 ? 0 : r - 2, with_alpha(art.colour, 255 - 25 * phase));
      if (phase > 0) {
        static constexpr std::array<std::array<int, 2>, 8> dirs{
            {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
        for (const auto& [dx, dy] : dirs) {
          // Diagonal sparks are scaled by about 0.7 on each axis so that all eight lie roughly on
          // one circle: a reach of 12 becomes 8. In phase 3 the straight sparks reach 15 and touch
          // the cell's edge at 0 and 31, so a further phase would leave the cell.
          int reach = (dx != 0 && dy != 0) ? (r + 3) * 7 / 10 : r + 3;
          out.fill_rect(15 + dx * reach, 15 + dy * reach, 2, 2, light);
        }
      }
      break;
    }
    case Style::Spark: {
      const int len = 5 + 2 * phase;
      // The cross turns diagonal in the middle phase, then returns upright, longer and thinner.
      if (phase == 1) {
        out.line(16 - len, 16 - len, 16 + len, 16 + len, 2, art.colour);
        out.line(16 - len, 16 + len, 16 + len, 16 - len, 2, art.colour);
      } else {
        out.line(16 - len, 16, 16 + len, 16, phase == 2 ? 1 : 2, art.colour);
        out.line(16, 16 - len, 16, 16 + len, phase == 2 ? 1 : 2, art.colour);
      }
      out.fill_ellipse(13, 13, 6, 6, light);
      out.outline(outline_colour);
      break;
    }
    case Style::Puff: {
      // The puffs grow while rising 1 pixel a phase and fading. In phase 3 the top one starts
      // exactly at row 0.
      const int r = 3 + 2 * phase;
      const Rgba smoke = with_alpha(art.colour, 230 - 45 * phase);
      for (const auto& [x, y] : std::array<std::array<int, 2>, 3>{{{12, 19}, {20, 17}, {16, 12}}}) {
        out.fill_ellipse(x - r, y - r - phase, 2 * r, 2 * r, smoke);
      }
      break;
    }
    case Style::Glow: {
      const int r = 6 + 2 * phase;
      out.fill_ellipse(16 - r, 16 - r, 2 * r, 2 * r, with_alpha(art.colour, 90));
      for (int i = 0; i < 3; ++i) {
        int x = 8 + 8 * i;
        // The small plus signs climb 5 pixels a phase, with the middle one 4 higher: rows 22, 18,
        // 22 become 12, 8, 12 in phase 2.
        int y = 22 - 5 * phase - (i % 2) * 4;
        out.fill_rect(x - 2, y, 5, 1, light);
        out.fill_rect(x, y - 2, 1, 5, light);
      }
      break;
    }
  }
  return out;
}

enum class Flight { Arrow, Ball };

struct MissileArt {
  std::uint16_t id;
  Flight kind;
};

constexpr std::array missile_table{
    MissileArt{catalog::missiles::arrow, Flight::Arrow},
    MissileArt{catalog::missiles::fire_ball, Flight::Ball},
};

// Pattern (x, y) points along (x - 1, y - 1), y growing southwards.
Canvas draw_missile(const MissileArt& art, int px, int py) {
  Canvas out(cell, cell);
  const int dx = px - 1;
  const int dy = py - 1;
  const bool centre = dx == 0 && dy == 0;
  if (art.kind == Flight::Arrow) {
    if (centre) {
      out.fill_ellipse(13, 13, 6, 6, {200, 200, 210});
    } else {
      // A diagonal step of 7 on both axes is about 9.9 long, so diagonal arrows look as long as
      // straight ones.
      const int len = (dx != 0 && dy != 0) ? 7 : 10;
      const int tip_x = 16 + dx * len;
      const int tip_y = 16 + dy * len;
      const int tail_x = 16 - dx * len;
      const int tail_y = 16 - dy * len;
      out.line(tail_x, tail_y, tip_x, tip_y, 1, {140, 100, 60});
      out.fill_rect(tip_x - 1, tip_y - 1, 3, 3, {200, 200, 210});
      out.set(tip_x + dx * 2, tip_y + dy * 2, {200, 200, 210});
      // (-dy, dx) is perpendicular to the flight, so the feathers sit on both sides of the tail:
      // for an arrow flying east they are at (6, 17) and (6, 15).
      out.set(tail_x - dy, tail_y + dx, {235, 235, 235});
      out.set(tail_x + dy, tail_y - dx, {235, 235, 235});
    }
  } else {
    if (!centre) {
      // The trail is drawn from the far end inwards, growing larger and more opaque, and the ball
      // painted afterwards covers its near end.
      const int lengths[] = {12, 9, 6};
      const int alphas[] = {70, 120, 180};
      for (int i = 0; i < 3; ++i) {
        const int size = 4 + 2 * i;
        out.fill_ellipse(16 - dx * lengths[i] - size / 2, 16 - dy * lengths[i] - size / 2, size,
                         size, {240, 120, 20, static_cast<std::uint8_t>(alphas[i])});
      }
    }
    out.fill_ellipse(11, 11, 10, 10, {240, 120, 20});
    out.fill_ellipse(13, 13, 6, 6, {250, 220, 80});
  }
  out.outline(outline_colour);
  return out;
}

}  // namespace

std::vector<SpriteDescription> effect_sprites(SheetBuilder& sheet) {
  std::vector<SpriteDescription> sprites;
  for (const auto& art : effect_table) {
    sprites.push_back(make_sprite(sheet, art.id, Pattern{}, art.animation, [&art](const Frame& f) {
      return draw_effect(art, static_cast<int>(f.phase));
    }));
  }
  return sprites;
}

std::vector<SpriteDescription> missile_sprites(SheetBuilder& sheet) {
  std::vector<SpriteDescription> sprites;
  for (const auto& art : missile_table) {
    sprites.push_back(
        make_sprite(sheet, art.id, Pattern{.x = 3, .y = 3}, std::nullopt, [&art](const Frame& f) {
          return draw_missile(art, static_cast<int>(f.x), static_cast<int>(f.y));
        }));
  }
  return sprites;
}

}  // namespace make_assets
