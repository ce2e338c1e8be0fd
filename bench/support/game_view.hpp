// The client's game view as the drawing benchmarks build it: a game camera
// drawing into a 960 x 704 image, which a UI camera shows at the window's
// full height, centred in a 1280 x 720 window; and the bare loop drawing a
// material's own shader file with the same camera into the same layout.
// Both clear to `kClear`, so that their images can be compared byte for
// byte, and figures are only worth setting side by side when they match.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include <engine/app/app.hpp>
#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/components.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/shader.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/window/plugin.hpp>

#include "bare_gl.hpp"
#include "drawn_image.hpp"
#include "sprite_scene.hpp"

namespace game_view {

using sprite_scene::kImageH;
using sprite_scene::kImageW;
using sprite_scene::kWindowH;
using sprite_scene::kWindowW;

/// The world units the client's game view shows across its image.
inline constexpr float kViewW = 480.0F;
inline constexpr float kViewH = 352.0F;
/// The image's width when shown at the window's full height.
inline constexpr float kShownW = static_cast<float>(kImageW) * kWindowH / kImageH;
/// The window of tiles the server describes around the player.
inline constexpr int kColumnsShown = 18;
inline constexpr int kRowsShown = 14;
/// The colour the game camera clears its image to (RGB8).
inline constexpr std::array<std::uint8_t, 3> kClear{20, 30, 40};

/// The tree's root, wherever the benchmark is started from.
inline std::filesystem::path root() { return VELMORAN_SOURCE_DIR; }

/// The text of the shader file at `path` with its includes, as the engine
/// compiles it; empty when it cannot be read.
inline std::string shader_text(const std::filesystem::path& path) {
  auto text = engine::render::read_shader_file(path);
  return text ? std::move(*text) : std::string();
}

/// An image asset of `w` x `h` RGBA8 `pixels`, top row first.
inline engine::assets::Image image_of(const std::vector<std::uint8_t>& pixels, int w, int h) {
  auto image = engine::assets::Image::filled(static_cast<std::uint32_t>(w),
                                             static_cast<std::uint32_t>(h), {0, 0, 0, 0});
  std::copy(pixels.begin(), pixels.end(), image.pixels_mut().begin());
  return image;
}

/// The camera both loops draw with: the view's area, centred on the middle
/// of the window of tiles (whose top-left corner is the world's origin).
inline engine::render::Camera game_camera() {
  engine::render::Camera cam;
  cam.centre = {32.0F * kColumnsShown / 2.0F, -32.0F * kRowsShown / 2.0F};
  cam.area = engine::render::Vec2{kViewW, kViewH};
  return cam;
}

/// Where a bare loop draws: the image, shown in the window where the app
/// shows it.
inline bare_gl::Layout layout() {
  return {kImageW,
          kImageH,
          kWindowW,
          kWindowH,
          {static_cast<int>((kWindowW - kShownW) / 2), 0, static_cast<int>(kShownW), kWindowH}};
}

/// Adds to `app` the window (`title`, kWindowW x kWindowH, no vsync), the
/// transform, visibility, asset and render plugins over the tree's assets,
/// a kImageW x kImageH render-target image, a game camera drawing `area`
/// world units around `centre` into it (cleared to kClear), and a UI camera
/// showing the image on render layer 1 as a kShownW x kWindowH sprite.
/// Gives the image.
inline engine::assets::Handle<engine::assets::Image> add_game_view(engine::App& app,
                                                                   const char* title,
                                                                   engine::render::Vec2 centre,
                                                                   engine::render::Vec2 area) {
  using namespace engine;
  using namespace engine::render;
  WindowSettings ws;
  ws.title = title;
  ws.width = kWindowW;
  ws.height = kWindowH;
  ws.present_mode = PresentMode::AutoNoVsync;
  app.add_plugins(WindowPlugin(ws), TransformPlugin{}, VisibilityPlugin{},
                  assets::AssetPlugin(root() / "assets"),
                  RenderPlugin(root() / "assets" / "shaders" / "sprite.glsl"));
  World& w = app.world();
  auto view = assets::Image::filled(kImageW, kImageH, {0, 0, 0, 0});
  view.set_render_target(true);
  const auto handle = w.res_mut<assets::AssetServer>().bypass().add(std::move(view));

  Camera2d game;
  game.target = ImageTarget{handle};
  game.fixed_area = area;
  game.clear = ClearColorConfig::custom(Color::rgba8(kClear[0], kClear[1], kClear[2]));
  w.spawn(game, Transform::from_xyz(centre.x, centre.y, 0));
  Camera2d ui;
  ui.order = 1;
  w.spawn(ui, RenderLayers::layer(1));
  Sprite shown;
  shown.image = handle;
  shown.custom_size = Vec2{kShownW, kWindowH};
  w.spawn(shown, Transform{}, RenderLayers::layer(1));
  return handle;
}

/// The game view of the window of tiles, as the client's game camera shows it.
inline engine::assets::Handle<engine::assets::Image> add_game_view(engine::App& app,
                                                                   const char* title) {
  const engine::render::Camera cam = game_camera();
  return add_game_view(app, title, cam.centre, engine::render::Vec2{kViewW, kViewH});
}

/// The bare loop drawing with a material's shader file (its stages picked
/// by define, as the engine does), with the game camera's matrix and the
/// buffers the material binds; only the per-quad buffer is refilled per frame.
class MaterialLoop {
 public:
  /// A loop of the shader file at `shader`, sampling `sheet` (`sheet_w` x
  /// `sheet_h` RGBA8, top row first).
  MaterialLoop(const std::filesystem::path& shader, std::span<const std::uint8_t> sheet,
               int sheet_w, int sheet_h)
      : loop_(bare_gl::with_define(shader_text(shader), "VERTEX"),
              bare_gl::with_define(shader_text(shader), "FRAGMENT"), sheet, sheet_w, sheet_h,
              layout()) {
    view_proj_ = glGetUniformLocation(loop_.program(), "u_view_proj");
    instance_base_ = glGetUniformLocation(loop_.program(), "u_instance_base");
  }
  MaterialLoop(const MaterialLoop&) = delete;
  MaterialLoop& operator=(const MaterialLoop&) = delete;
  ~MaterialLoop() {
    for (const auto& [target, binding, name] : buffers_) glDeleteBuffers(1, &name);
  }

  /// Puts `size` bytes at `data` up once, into a buffer bound at `binding`
  /// of `target` (storage or uniform) in every frame, in the order added.
  void add_buffer(GLenum target, GLuint binding, const void* data, std::size_t size) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(size), data, GL_STATIC_DRAW);
    buffers_.emplace_back(target, binding, name);
  }

  /// One frame: a `side` x `side` quad centred on each of `sorted`'s `x`,
  /// `y`, quad i drawing record i, into the image and shown in `window`.
  template <class Quad>
  void frame(const std::vector<Quad>& sorted, float side, engine::Window& window) {
    instances_.clear();
    for (std::uint32_t i = 0; i < sorted.size(); ++i) {
      const Quad& q = sorted[i];
      instances_.push_back(engine::render::DrawInstance{
          {q.x - side / 2, q.y - side / 2, side, side}, {0, 0, 1, 1}, {1, 1, 1, 1}, {i, 0, 0, 0}});
    }
    constexpr float kClearGl[4] = {kClear[0] / 255.0F, kClear[1] / 255.0F, kClear[2] / 255.0F, 1};
    loop_.frame(
        std::span<const engine::render::DrawInstance>(instances_), kClearGl,
        [&] {
          const auto matrix =
              engine::render::view_projection(game_camera(), kImageW, kImageH, true);
          glUniformMatrix4fv(view_proj_, 1, GL_FALSE, matrix.data());
          glUniform1ui(instance_base_, 0);
          for (const auto& [target, binding, name] : buffers_)
            glBindBufferBase(target, binding, name);
        },
        window);
  }

  /// The image's pixels as RGBA8 (as `bare_gl::QuadLoop::read_image`).
  std::vector<std::uint8_t> read_image() const { return loop_.read_image(); }

 private:
  bare_gl::QuadLoop loop_;
  GLint view_proj_ = -1, instance_base_ = -1;
  std::vector<std::tuple<GLenum, GLuint, GLuint>> buffers_;
  std::vector<engine::render::DrawInstance> instances_;
};

/// The app's image once drawn (more than `share` of it off the clear colour
/// and settled, see `drawn_image::read_when_drawn`) and the bare loop's
/// after one frame of `sorted`: whether they are the same, and the share of
/// the app's image drawn over.
template <class Quad>
std::pair<bool, double> compare(engine::App& app,
                                const engine::assets::Handle<engine::assets::Image>& view,
                                MaterialLoop& bare, const std::vector<Quad>& sorted, float side,
                                double share) {
  const std::vector<std::uint8_t> drawn = drawn_image::read_when_drawn(app, view, kClear, share);
  bare.frame(sorted, side, *app.world().res<engine::NativeWindow>().window);
  const bool same = !drawn.empty() && drawn == bare.read_image();
  return {same, drawn_image::covered(drawn, kClear)};
}

/// Prints the median frame times of the app and the bare loop and their ratio.
inline void print_medians(const std::vector<double>& app_ms, const std::vector<double>& bare_ms,
                          int count, const char* what) {
  const double app = sprite_scene::median(app_ms);
  const double bare = sprite_scene::median(bare_ms);
  if (app <= 0 || bare <= 0) return;
  std::printf("\nmedian ms per frame over %d rounds of %d frames, %d %s:\n", sprite_scene::kRounds,
              sprite_scene::kFrames, count, what);
  std::printf("app %.3f ms, bare GL %.3f ms, ratio %.2f (target <= 1.25)\n", app, bare, app / bare);
}

}  // namespace game_view
