// Fixture for tests that draw real pixels: a small window on SDL's offscreen
// driver with its GL context, and the renderer with the built-in sprite
// shader. Pixel helpers compare RGBA values with a small tolerance for the
// rounding of 8-bit blending, or look for a colour in a rectangle; app
// helpers give a UI camera an image to draw into, read frames back and
// compare them with reference pictures.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/image.hpp>
#include <engine/assets/loader.hpp>
#include <engine/assets/server.hpp>
#include <engine/render/components.hpp>
#include <engine/render/readback.hpp>
#include <engine/render/renderer.hpp>
#include <engine/render/screenshot.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/layout_types.hpp>
#include <engine/window/window.hpp>

namespace test_support {

using Rgba = std::array<int, 4>;

/// The plain colours pixel tests draw and look for.
namespace colours {
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};
inline constexpr Rgba kYellow{255, 255, 0, 255};
}  // namespace colours

/// Whether every channel of `got` is within `tolerance` of `want`.
inline ::testing::AssertionResult pixel_near(const engine::render::Image& image, std::uint32_t x,
                                             std::uint32_t y, Rgba want, int tolerance = 2) {
  const auto p = image.pixel(x, y);
  for (int i = 0; i < 4; ++i) {
    if (std::abs(int{p[i]} - want[i]) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << int{p[0]} << "," << int{p[1]} << ","
             << int{p[2]} << "," << int{p[3]} << " where " << want[0] << "," << want[1] << ","
             << want[2] << "," << want[3] << " was expected";
    }
  }
  return ::testing::AssertionSuccess();
}

/// Whether some pixel of `image` inside `rect` (pixels from the top-left
/// corner, clipped to the image) is within `tolerance` of `want` on every
/// colour channel; for drawings whose exact pixels are the font's or the
/// layout's business.
inline bool shows(const engine::render::Image& image, const engine::ui::Rect& rect, Rgba want,
                  int tolerance = 12) {
  for (auto y = static_cast<std::uint32_t>(std::max(0.0f, rect.min.y));
       y < std::min<float>(rect.max.y, static_cast<float>(image.height)); ++y)
    for (auto x = static_cast<std::uint32_t>(std::max(0.0f, rect.min.x));
         x < std::min<float>(rect.max.x, static_cast<float>(image.width)); ++x) {
      const auto p = image.pixel(x, y);
      if (std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
          std::abs(p[2] - want[2]) <= tolerance)
        return true;
    }
  return false;
}

/// RGBA8 pixels of a `w` x `h` image filled with `colour`.
inline std::vector<std::uint8_t> solid_pixels(std::uint32_t w, std::uint32_t h, Rgba colour) {
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t{w} * h * 4);
  for (std::uint32_t i = 0; i < w * h; ++i) {
    for (int c : colour) out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

class GlTest : public ::testing::Test {
 public:
  static constexpr std::uint32_t kWidth = 64;
  static constexpr std::uint32_t kHeight = 48;

  /// The image row (top first) of window pixel row `y` counted from the bottom.
  static constexpr std::uint32_t row(std::uint32_t y) { return kHeight - 1 - y; }

 protected:
  void SetUp() override {
    engine::WindowSettings settings;
    settings.title = "pixel test";
    settings.width = kWidth;
    settings.height = kHeight;
    settings.present_mode = engine::PresentMode::AutoNoVsync;
    auto w = engine::Window::create(settings);
    ASSERT_TRUE(w.has_value()) << w.error().message;
    window_.emplace(std::move(*w));
    ASSERT_EQ(window_->video_driver(), "offscreen");
    auto r = engine::render::Renderer::create();
    ASSERT_TRUE(r.has_value()) << r.error().message;
    renderer_.emplace(std::move(*r));
  }

  void TearDown() override {
    renderer_.reset();
    window_.reset();
  }

  /// Draws `draws` through `cameras` and reads the window back.
  engine::render::Image draw(std::span<const engine::render::Camera> cameras,
                             const engine::render::DrawList& draws) {
    auto ok = renderer_->render(cameras, draws, kWidth, kHeight);
    EXPECT_TRUE(ok.has_value()) << ok.error().message;
    return engine::render::read_window_pixels(kWidth, kHeight);
  }

  /// Draws `d` alone through the pixel camera and reads the window back.
  engine::render::Image draw_alone(const engine::render::Drawable& d) {
    engine::render::DrawList draws;
    draws.push(d);
    const engine::render::Camera camera = pixel_camera();
    return draw({&camera, 1}, draws);
  }

  /// A camera over the window with one world unit per pixel and the world
  /// origin at the window's bottom-left corner.
  static engine::render::Camera pixel_camera() {
    engine::render::Camera c;
    c.centre = {kWidth / 2.0f, kHeight / 2.0f};
    return c;
  }

  /// A texture, failing the test when it cannot be made.
  static engine::render::Texture texture(
      std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& pixels,
      engine::render::TextureFormat format = engine::render::TextureFormat::Rgba8) {
    auto t = engine::render::Texture::create(w, h, format, engine::render::TextureFilter::Nearest,
                                             pixels);
    EXPECT_TRUE(t.has_value()) << t.error().message;
    return t ? std::move(*t) : engine::render::Texture{};
  }

  std::optional<engine::Window> window_;
  std::optional<engine::render::Renderer> renderer_;
};

/// A drawable covering the window pixels [x, x+w) x [y, y+h), with y counted
/// from the bottom of the window.
inline engine::render::Drawable quad(float x, float y, float w, float h,
                                     engine::render::Color color, float depth = 0) {
  engine::render::Drawable d;
  d.position = {x, y};
  d.size = {w, h};
  d.anchor = engine::render::Anchor::bottom_left();
  d.color = color;
  d.depth = depth;
  return d;
}

// Records colour each quad by its tag; a uniform multiplier and the
// material's texture (sampled at its centre) scale the result.
inline constexpr const char* kRecordShader = R"(#version 430 core
#ifdef VERTEX
struct DrawInstance { vec4 rect; vec4 uv; vec4 color; uvec4 tag; };
layout(std430, binding = 0) readonly buffer DrawInstances { DrawInstance instances[]; };
uniform mat4 u_view_proj;
uniform uint u_instance_base;
flat out uint v_tag;
const vec2 CORNERS[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
    DrawInstance d = instances[u_instance_base + uint(gl_InstanceID)];
    v_tag = d.tag.x;
    gl_Position = u_view_proj * vec4(d.rect.xy + CORNERS[gl_VertexID] * d.rect.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
struct Record { vec4 color; };
layout(std430, binding = RECORDS_BINDING) readonly buffer Records { Record records[]; };
layout(std140, binding = 2) uniform Tint { vec4 multiplier; };
layout(binding = 0) uniform sampler2D u_texture;
flat in uint v_tag;
out vec4 o_color;
void main() {
    o_color = records[v_tag].color * multiplier * texture(u_texture, vec2(0.5));
}
#endif
)";

/// The records shader with its record buffer at `records_binding`.
inline std::string record_shader(int records_binding) {
  std::string s = kRecordShader;
  const std::string key = "RECORDS_BINDING";
  s.replace(s.find(key), key.size(), std::to_string(records_binding));
  return s;
}

/// The bytes of a few floats, for uniform and storage blocks.
inline std::vector<std::byte> floats(std::initializer_list<float> values) {
  std::vector<std::byte> out(values.size() * sizeof(float));
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}

/// A render-target image of `width` x `height` in the world's asset server,
/// with a UI camera that draws into it, cleared to `clear`.
inline engine::assets::Handle<engine::assets::Image> ui_image_target(engine::World& world,
                                                                     std::uint32_t width,
                                                                     std::uint32_t height,
                                                                     engine::render::Color clear) {
  auto image = engine::assets::Image::filled(width, height, {0, 0, 0, 0});
  image.set_render_target(true);
  const auto target = world.res_mut<engine::assets::AssetServer>().bypass().add(std::move(image));
  engine::render::Camera2d camera;
  camera.target = engine::render::ImageTarget{target};
  camera.clear = engine::render::ClearColorConfig::custom(clear);
  world.spawn(camera, engine::render::UiCamera{});
  return target;
}

/// Runs a frame and gives what `source` held at its end; an empty image,
/// and a failure of the test, when no screenshot came back.
inline engine::render::Image screenshot(
    engine::testing::TestApp& t,
    const engine::render::ScreenshotSource& source = engine::render::WindowTarget{}) {
  t.send(engine::render::ScreenshotRequest{source, {}});
  t.step();
  auto answers = t.read<engine::render::Screenshot>();
  if (answers.empty()) {
    ADD_FAILURE() << "no screenshot came back";
    return {};
  }
  return std::move(answers.back().image);
}

/// The text of the file at `path`, empty when it cannot be read; pixel tests
/// copy the program's own shaders with it (tests run from the source tree).
inline std::string read_text(const std::filesystem::path& path) {
  const auto bytes = engine::assets::read_asset_file(path);
  if (!bytes) return {};
  return {bytes->begin(), bytes->end()};
}

/// The picture of a PNG file, or none when it is missing or not a PNG.
inline std::optional<engine::assets::Image> read_png(const std::filesystem::path& path) {
  auto bytes = engine::assets::read_asset_file(path);
  if (!bytes) return std::nullopt;
  auto image = engine::assets::AssetLoader<engine::assets::Image>::decode(std::move(*bytes), {});
  if (!image) return std::nullopt;
  return std::move(*image);
}

/// How many pixels of `got` have a channel more than `tolerance` away from
/// the same pixel of `want` (RGBA8 of the same size).
inline int differing_pixels(const engine::render::Image& got, std::span<const std::uint8_t> want,
                            int tolerance) {
  int off = 0;
  for (std::size_t i = 0; i + 3 < got.rgba.size() && i + 3 < want.size(); i += 4) {
    for (std::size_t c = 0; c < 4; ++c) {
      if (std::abs(int{got.rgba[i + c]} - int{want[i + c]}) > tolerance) {
        ++off;
        break;
      }
    }
  }
  return off;
}

/// Whether `got` is the reference picture at `reference` but for at most
/// `allowed` pixels more than `tolerance` off. When the reference is missing
/// or differs, the drawn image is written to the temporary folder as
/// `drawn_name`, for a look.
inline ::testing::AssertionResult matches_reference(const engine::render::Image& got,
                                                    const std::filesystem::path& reference,
                                                    const std::string& drawn_name, int tolerance,
                                                    int allowed) {
  const auto drawn_path = std::filesystem::temp_directory_path() / drawn_name;
  const auto want = read_png(reference);
  if (!want) {
    if (!engine::render::write_png(drawn_path, got))
      return ::testing::AssertionFailure() << "the drawn image cannot be written to " << drawn_path;
    return ::testing::AssertionFailure()
           << "no reference image at " << reference << "; the drawn one is at " << drawn_path;
  }
  if (want->width() != got.width || want->height() != got.height) {
    return ::testing::AssertionFailure()
           << "the reference " << reference << " is " << want->width() << " x " << want->height()
           << " where " << got.width << " x " << got.height << " was drawn";
  }
  const int off = differing_pixels(got, want->pixels(), tolerance);
  if (off > allowed) {
    (void)engine::render::write_png(drawn_path, got);
    return ::testing::AssertionFailure() << off << " pixels differ from " << reference
                                         << "; the drawn image is at " << drawn_path;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
