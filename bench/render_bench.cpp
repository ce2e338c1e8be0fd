// Frame time of the 2D renderer against a bare OpenGL loop doing the same
// work: N 32x32 sprites from one 1024x1024 atlas, alpha blended into a
// 960x704 image, which is then blitted (letterboxed) into a 1280x720 window
// and presented. Each frame refills every instance on the CPU, and ends with
// glFinish so the GPU's work is inside the measured time. Rounds of the two
// loops alternate so that the machine's drift affects both alike.
//
// Run from the release preset with SDL_VIDEODRIVER=offscreen. LP_NUM_THREADS
// (llvmpipe's thread count) is fixed to 16 unless already set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <engine/render/readback.hpp>
#include <engine/render/renderer.hpp>
#include <engine/window/window.hpp>

#include "support/bare_gl.hpp"
#include "support/sprite_scene.hpp"

namespace {

using namespace engine::render;
using namespace sprite_scene;

// The image scaled to the window's height, centred.
constexpr int kShownW = kImageW * kWindowH / kImageH;
constexpr PixelRect kShown{(kWindowW - kShownW) / 2, 0, kShownW, kWindowH};
constexpr float kClear[4] = {20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1};

// One sprite as both loops draw it.
struct Sprite {
  float x, y;  // bottom-left corner in image pixels
  float u, v;  // top-left texel of its atlas cell
  float depth;
};

std::vector<Sprite> make_sprites(int n) {
  std::vector<Sprite> out;
  for (const PlacedSprite& p : sprite_scene::make_sprites(n)) {
    out.push_back({p.x, p.y, static_cast<float>(p.cell % kColumns * kCell),
                   static_cast<float>(p.cell / kColumns * kCell), p.depth});
  }
  return out;
}

std::map<std::string, std::vector<double>> g_frame_ms;

// ---------------------------------------------------------------- engine --

struct EngineScene {
  Renderer renderer;
  Texture atlas;
  RenderTarget image;
};
std::optional<engine::Window> g_window;
std::unique_ptr<EngineScene> g_engine;

void engine_frame(const std::vector<Sprite>& sprites, DrawList& draws) {
  EngineScene& sc = *g_engine;
  draws.clear();
  for (const Sprite& s : sprites) {
    Drawable d;
    d.depth = s.depth;
    d.position = {s.x, s.y};
    d.size = {kCell, kCell};
    d.anchor = Anchor::bottom_left();
    d.uv = UvRect::from_pixels(s.u, s.v, kCell, kCell, kAtlasSize, kAtlasSize);
    d.texture = &sc.atlas;
    draws.push(d);
  }
  Camera cam;
  cam.centre = {kImageW / 2.0f, kImageH / 2.0f};
  cam.target = &sc.image;
  cam.clear_color = Color::rgba8(20, 30, 40);
  (void)sc.renderer.render({&cam, 1}, draws, kWindowW, kWindowH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  sc.renderer.blit_to_window(sc.image, kShown, kWindowH);
  g_window->present();
  glFinish();
}

void bm_engine(benchmark::State& state) {
  const auto sprites = make_sprites(static_cast<int>(state.range(0)));
  DrawList draws;
  measure(state, g_frame_ms["engine/" + std::to_string(state.range(0))],
          [&] { engine_frame(sprites, draws); });
}

// -------------------------------------------------------------- bare GL --

// The bare loop refills every record each frame, as the engine's loop does.
struct BareGl {
  bare_gl::QuadLoop loop;
  std::vector<bare_gl::Quad> records;

  BareGl()
      : loop(atlas_pixels(), kAtlasSize, kAtlasSize,
             {kImageW, kImageH, kWindowW, kWindowH, kShown}) {}

  void frame(const std::vector<Sprite>& sprites) {
    records.clear();
    for (const Sprite& s : sprites) {
      const float u0 = s.u / kAtlasSize, v0 = s.v / kAtlasSize;
      const float du = float{kCell} / kAtlasSize;
      records.push_back({{s.x, s.y, kCell, kCell}, {u0, v0, u0 + du, v0 + du}, {1, 1, 1, 1}});
    }
    loop.frame(
        std::span<const bare_gl::Quad>(records), kClear, [] {}, *g_window);
    glFinish();
  }
};
std::unique_ptr<BareGl> g_bare;

// The bare loop does not sort; it is handed the sprites already in the
// renderer's drawing order, so both loops draw identical pixels.
std::vector<Sprite> in_depth_order(std::vector<Sprite> sprites) {
  std::stable_sort(sprites.begin(), sprites.end(),
                   [](const Sprite& a, const Sprite& b) { return a.depth < b.depth; });
  return sprites;
}

void bm_bare_gl(benchmark::State& state) {
  const auto sprites = in_depth_order(make_sprites(static_cast<int>(state.range(0))));
  measure(state, g_frame_ms["bare_gl/" + std::to_string(state.range(0))],
          [&] { g_bare->frame(sprites); });
}

bool set_up() {
  fix_llvmpipe_threads();
  engine::WindowSettings ws;
  ws.title = "render bench";
  ws.width = kWindowW;
  ws.height = kWindowH;
  ws.present_mode = engine::PresentMode::AutoNoVsync;
  auto window = engine::Window::create(ws);
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().message.c_str());
    return false;
  }
  g_window.emplace(std::move(*window));
  std::printf("video driver: %s\n", std::string(g_window->video_driver()).c_str());

  const auto shader =
      std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets" / "shaders" / "sprite.glsl";
  auto renderer = Renderer::create(shader);
  auto atlas = Texture::create(kAtlasSize, kAtlasSize, TextureFormat::Rgba8, TextureFilter::Nearest,
                               atlas_pixels());
  auto image = RenderTarget::create(kImageW, kImageH);
  for (const RenderError* e :
       {renderer ? nullptr : &renderer.error(), atlas ? nullptr : &atlas.error(),
        image ? nullptr : &image.error()}) {
    if (e) {
      std::fprintf(stderr, "%s\n", e->message.c_str());
      return false;
    }
  }
  g_engine = std::make_unique<EngineScene>(
      EngineScene{std::move(*renderer), std::move(*atlas), std::move(*image)});
  g_bare = std::make_unique<BareGl>();

  // Both loops must draw the same image, or the comparison means nothing.
  const auto sprites = make_sprites(20000);
  DrawList draws;
  engine_frame(sprites, draws);
  const Image engine_image = read_target_pixels(g_engine->image);
  g_bare->frame(in_depth_order(sprites));
  const Image bare_image{kImageW, kImageH, g_bare->loop.read_image()};
  // The bare image holds its bottom row first; compare row by row.
  bool same = true;
  const std::size_t stride = kImageW * 4;
  for (int y = 0; y < kImageH && same; ++y) {
    same = std::equal(engine_image.rgba.begin() + y * stride,
                      engine_image.rgba.begin() + (y + 1) * stride,
                      bare_image.rgba.begin() + (kImageH - 1 - y) * stride);
  }
  std::printf("both loops draw the same image: %s\n", same ? "yes" : "NO");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!set_up()) return 1;
  sprite_scene::run_pair({"engine", bm_engine, "engine"}, {"bare_gl", bm_bare_gl, "bare GL"},
                         g_frame_ms, " (target <= 1.25)");
  g_bare.reset();
  g_engine.reset();
  g_window.reset();
  benchmark::Shutdown();
  return 0;
}
