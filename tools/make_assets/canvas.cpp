/*
 * Keeps an image as one row-by-row array of four bytes per pixel and draws on it. The fills, the
 * noise and draw go through blend, which reads with at and writes with set; those two check the
 * bounds, so a box may stick out of the image. line, outline, mirrored and crop call set directly,
 * replacing instead of mixing. hash3 supplies the repeatable noise, and encode_png turns the
 * finished bytes into a PNG.
 */
#include "tools/make_assets/canvas.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <stb_image_write.h>

namespace make_assets {

namespace {

std::uint8_t clamp_channel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Twice the signed area of (a, b, p); the sign tells on which side of a-b the
// point p lies. Coordinates are doubled so that pixel centres are integers.
std::int64_t edge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by,
                  std::int64_t px, std::int64_t py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

Rgba shade(Rgba c, int percent) {
  return {clamp_channel(c.r * percent / 100), clamp_channel(c.g * percent / 100),
          clamp_channel(c.b * percent / 100), c.a};
}

// Unsigned arithmetic wraps, so negative or large inputs are well defined. hash3(0, 0, 0) is 0,
// since each step keeps zero at zero.
std::uint32_t hash3(int x, int y, int seed) {
  auto h = static_cast<std::uint32_t>(x) * 0x8da6b343u;
  h ^= static_cast<std::uint32_t>(y) * 0xd8163841u;
  h ^= static_cast<std::uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return h;
}

// Negative sizes count as 0, giving an empty image on which reads are transparent and writes do
// nothing.
Canvas::Canvas(int width, int height, Rgba fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
}

Rgba Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    // outline relies on this when it looks at neighbours past the border, and crop when its box
    // sticks out.
    return transparent;
  }
  auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)) *
           4;
  return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Canvas::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(x)) *
           4;
  pixels_[i] = c.r;
  pixels_[i + 1] = c.g;
  pixels_[i + 2] = c.b;
  pixels_[i + 3] = c.a;
}

void Canvas::blend(int x, int y, Rgba c) {
  if (c.a == 255) {
    set(x, y, c);
    return;
  }
  if (c.a == 0) {
    return;
  }
  Rgba d = at(x, y);
  // Straight-alpha "over": out_a = a + d_a (1 - a); colours weighted likewise.
  int sa = c.a;
  // Example: red 200 at alpha 128 over opaque red 100 gives da = 127, oa = 255 and (25600 + 12700)
  // / 255 = 150.
  int da = d.a * (255 - sa) / 255;
  int oa = sa + da;
  if (oa == 0) {
    return;
  }
  set(x, y,
      {static_cast<std::uint8_t>((c.r * sa + d.r * da) / oa),
       static_cast<std::uint8_t>((c.g * sa + d.g * da) / oa),
       static_cast<std::uint8_t>((c.b * sa + d.b * da) / oa), static_cast<std::uint8_t>(oa)});
}

void Canvas::fill_rect(int x, int y, int w, int h, Rgba c) {
  for (int yy = std::max(y, 0); yy < std::min(y + h, height_); ++yy) {
    for (int xx = std::max(x, 0); xx < std::min(x + w, width_); ++xx) {
      blend(xx, yy, c);
    }
  }
}

void Canvas::fill_ellipse(int x, int y, int w, int h, Rgba c) {
  if (w <= 0 || h <= 0) {
    return;
  }
  // Inside when ((2dx + 1 - w) / w)^2 + ((2dy + 1 - h) / h)^2 <= 1, scaled to integers.
  const std::int64_t ww = std::int64_t{w} * w;
  const std::int64_t hh = std::int64_t{h} * h;
  for (int dy = 0; dy < h; ++dy) {
    for (int dx = 0; dx < w; ++dx) {
      std::int64_t u = 2 * dx + 1 - w;
      std::int64_t v = 2 * dy + 1 - h;
      // In a 4 x 4 box the corner has u = v = -3, and 288 > 256 leaves it out; its neighbour with
      // u = -1 gives 160 and is painted.
      if (u * u * hh + v * v * ww <= ww * hh) {
        blend(x + dx, y + dy, c);
      }
    }
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, int thickness, Rgba c) {
  const int t = std::max(thickness, 1);
  // Centres the pen: thickness 3 covers offsets -1 to 1, while 2 covers 0 to 1, so an even pen
  // leans right and down.
  const int lo = -(t - 1) / 2;
  int dx = std::abs(x1 - x0);
  int dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1;
  int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  // Bresenham's algorithm, where one pass may step in x, y or both: from (0, 0) to (3, 1) it
  // visits (0, 0), (1, 0), (2, 1), (3, 1). The end test comes after drawing, so a line of one
  // point still gets its square.
  for (;;) {
    for (int py = 0; py < t; ++py) {
      for (int px = 0; px < t; ++px) {
        set(x0 + lo + px, y0 + lo + py, c);
      }
    }
    if (x0 == x1 && y0 == y1) {
      break;
    }
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::fill_triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c) {
  int min_x = std::max(std::min({x0, x1, x2}), 0);
  int max_x = std::min(std::max({x0, x1, x2}), width_ - 1);
  int min_y = std::max(std::min({y0, y1, y2}), 0);
  int max_y = std::min(std::max({y0, y1, y2}), height_ - 1);
  // Vertices at pixel corners, samples at pixel centres, all doubled.
  std::int64_t ax = 2 * x0, ay = 2 * y0, bx = 2 * x1, by = 2 * y1, cx = 2 * x2, cy = 2 * y2;
  for (int y = min_y; y <= max_y; ++y) {
    for (int x = min_x; x <= max_x; ++x) {
      std::int64_t px = 2 * x + 1;
      std::int64_t py = 2 * y + 1;
      auto e0 = edge(ax, ay, bx, by, px, py);
      auto e1 = edge(bx, by, cx, cy, px, py);
      auto e2 = edge(cx, cy, ax, ay, px, py);
      // Accepting either sign lets the vertices come in either winding. Zero counts as inside, so
      // two triangles sharing an edge both paint a pixel centred on it.
      bool all_pos = e0 >= 0 && e1 >= 0 && e2 >= 0;
      bool all_neg = e0 <= 0 && e1 <= 0 && e2 <= 0;
      if (all_pos || all_neg) {
        blend(x, y, c);
      }
    }
  }
}

void Canvas::bevel_box(int x, int y, int w, int h, Rgba light, Rgba dark, Rgba face) {
  fill_rect(x, y, w, h, face);
  // Later calls win at the corners: opaque dark edges cover the light ones at top right and bottom
  // left.
  fill_rect(x, y, w, 1, light);
  fill_rect(x, y, 1, h, light);
  fill_rect(x, y + h - 1, w, 1, dark);
  fill_rect(x + w - 1, y, 1, h, dark);
}

void Canvas::noise_rect(int x, int y, int w, int h, Rgba base, int amplitude, int seed) {
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      // Amplitude 10 gives 21 remainders, so offsets run from -10 to 10 and the shade from 90 to
      // 110 percent.
      int spread = 2 * amplitude + 1;
      int offset =
          static_cast<int>(hash3(xx, yy, seed) % static_cast<std::uint32_t>(spread)) - amplitude;
      blend(xx, yy, shade(base, 100 + offset));
    }
  }
}

void Canvas::outline(Rgba c) {
  // Neighbours are read from a copy; otherwise freshly painted opaque pixels would count as
  // touching and the outline would spread.
  Canvas before = *this;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (before.at(x, y).a != 0) {
        continue;
      }
      bool touches = before.at(x - 1, y).a == 255 || before.at(x + 1, y).a == 255 ||
                     before.at(x, y - 1).a == 255 || before.at(x, y + 1).a == 255;
      if (touches) {
        set(x, y, c);
      }
    }
  }
}

void Canvas::draw(const Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy) {
    for (int sx = 0; sx < src.width(); ++sx) {
      blend(x + sx, y + sy, src.at(sx, sy));
    }
  }
}

Canvas Canvas::mirrored() const {
  Canvas out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      out.set(width_ - 1 - x, y, at(x, y));
    }
  }
  return out;
}

Canvas Canvas::crop(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int yy = 0; yy < h; ++yy) {
    for (int xx = 0; xx < w; ++xx) {
      out.set(xx, yy, at(x + xx, y + yy));
    }
  }
  return out;
}

bool Canvas::blank() const {
  // Index 3 is the first alpha byte; colour is ignored, and an image without pixels is blank.
  for (std::size_t i = 3; i < pixels_.size(); i += 4) {
    if (pixels_[i] != 0) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> encode_png(const Canvas& image) {
  std::vector<std::uint8_t> out;
  // Without captures the lambda converts to the plain function pointer the encoder takes; the
  // vector travels in context, and each call appends its chunk.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    auto* begin = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
  };
  int ok = stbi_write_png_to_func(append, &out, image.width(), image.height(), 4,
                                  image.pixels().data(), image.width() * 4);
  if (ok == 0) {
    // Only an allocation failure inside the encoder gets here.
    throw std::runtime_error("PNG encoding failed");
  }
  return out;
}

}  // namespace make_assets
