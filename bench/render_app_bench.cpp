// Frame time of a whole app drawing through the render plugin against the
// renderer driven directly, in one process and one GL context: N 32x32
// sprite entities from one 1024x1024 atlas image, drawn by a camera into a
// 960x704 image, which a window camera shows at 981x720 in a 1280x720
// window. The app's frame is everything `App::update` does (input, asset
// poll, transform and visibility propagation, gathering the sprites, both
// camera passes, present); the direct loop builds the same draw list and
// renders the same two cameras. Both end with glFinish. Rounds alternate so
// the machine's drift affects both alike.
//
// Run from the release preset with SDL_VIDEODRIVER=offscreen. LP_NUM_THREADS
// (llvmpipe's thread count) is fixed to 16 unless already set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <engine/app/app.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/readback.hpp>
#include <engine/render/renderer.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/window/plugin.hpp>

#include "support/game_view.hpp"
#include "support/sprite_scene.hpp"

namespace {

using namespace engine;
using namespace engine::render;

using namespace sprite_scene;

using game_view::kShownW;

// The shared sprites, placed from the image's centre as the camera sees it.
std::vector<PlacedSprite> make_sprites(int n) {
  auto out = sprite_scene::make_sprites(n);
  for (PlacedSprite& p : out) {
    p.x -= kImageW / 2.0f;
    p.y -= kImageH / 2.0f;
  }
  return out;
}

std::map<std::string, std::vector<double>> g_ms;

struct Bench {
  App app;
  assets::Handle<assets::Image> atlas;
  assets::Handle<assets::Image> view;
  std::vector<Entity> sprites;
  // The direct loop's own renderer and GPU copies, in the app's context.
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Texture> atlas_texture;
  std::unique_ptr<RenderTarget> image;
  DrawList draws;
};
std::unique_ptr<Bench> g;

void populate(int n) {
  World& w = g->app.world();
  for (Entity e : g->sprites) w.despawn(e);
  g->sprites.clear();
  const auto layout = assets::TextureAtlasLayout::from_grid({kCell, kCell}, kColumns, kColumns);
  for (const PlacedSprite& p : make_sprites(n)) {
    Sprite s;
    s.image = g->atlas;
    s.anchor = Anchor::bottom_left();
    s.atlas = TextureAtlas{layout, static_cast<std::size_t>(p.cell)};
    g->sprites.push_back(w.spawn(std::move(s), Transform::from_xyz(p.x, p.y, p.depth)));
  }
}

void direct_frame(const std::vector<PlacedSprite>& sprites) {
  DrawList& draws = g->draws;
  draws.clear();
  for (const PlacedSprite& p : sprites) {
    Drawable d;
    d.depth = p.depth;
    d.position = {p.x, p.y};
    d.size = {kCell, kCell};
    d.anchor = Anchor::bottom_left();
    d.uv = UvRect::from_pixels(static_cast<float>(p.cell % kColumns * kCell),
                               static_cast<float>(p.cell / kColumns * kCell), kCell, kCell,
                               kAtlasSize, kAtlasSize);
    d.texture = g->atlas_texture.get();
    draws.push(d);
  }
  Drawable shown;
  shown.size = {kShownW, kWindowH};
  shown.texture = &g->image->texture();
  shown.layers = RenderLayers::layer(1);
  draws.push(shown);
  Camera game;
  game.area = Vec2{kImageW, kImageH};
  game.target = g->image.get();
  game.clear_color = Color::rgba8(game_view::kClear[0], game_view::kClear[1], game_view::kClear[2]);
  Camera ui;
  ui.layers = RenderLayers::layer(1);
  ui.order = 1;
  const Camera cameras[] = {game, ui};
  (void)g->renderer->render(cameras, draws, kWindowW, kWindowH);
  g->app.world().res<NativeWindow>().window->present();
}

void bm_app(benchmark::State& state) {
  populate(static_cast<int>(state.range(0)));
  measure(state, g_ms["app/" + std::to_string(state.range(0))], [] {
    g->app.update();
    glFinish();
  });
}

void bm_direct(benchmark::State& state) {
  const auto sprites = make_sprites(static_cast<int>(state.range(0)));
  measure(state, g_ms["direct/" + std::to_string(state.range(0))], [&] {
    direct_frame(sprites);
    glFinish();
  });
}

bool set_up() {
  fix_llvmpipe_threads();
  g = std::make_unique<Bench>();
  // The camera sees the image's own pixels, centred on the world's origin.
  g->view = game_view::add_game_view(g->app, "render app bench", {0, 0}, Vec2{kImageW, kImageH});
  auto& server = g->app.world().res_mut<assets::AssetServer>().bypass();
  g->atlas = server.add(game_view::image_of(atlas_pixels(), kAtlasSize, kAtlasSize));
  g->app.update();  // the app's GL side starts here

  auto renderer = Renderer::create(game_view::root() / "assets" / "shaders" / "sprite.glsl");
  const auto* atlas_pixels = server.get(g->atlas);
  auto atlas =
      atlas_pixels
          ? Texture::create(kAtlasSize, kAtlasSize, TextureFormat::Rgba8, TextureFilter::Nearest,
                            atlas_pixels->pixels())
          : std::unexpected(RenderError{RenderErrorKind::PixelCount, "the atlas has no pixels"});
  auto image = RenderTarget::create(kImageW, kImageH);
  if (!renderer || !atlas || !image) {
    std::fprintf(stderr, "the direct loop cannot be set up\n");
    return false;
  }
  g->renderer = std::make_unique<Renderer>(std::move(*renderer));
  g->atlas_texture = std::make_unique<Texture>(std::move(*atlas));
  g->image = std::make_unique<RenderTarget>(std::move(*image));

  // Both must draw the same image, or the comparison means nothing.
  populate(20000);
  g->app.world().res_mut<Messages<ScreenshotRequest>>().edit().send(ScreenshotRequest{g->view, {}});
  g->app.update();
  std::vector<Screenshot> shots;
  MessageReader<Screenshot> reader;
  shots = reader.read(g->app.world().res<Messages<Screenshot>>());
  direct_frame(make_sprites(20000));
  const Image direct = read_target_pixels(*g->image);
  const bool same = !shots.empty() && shots.back().image.rgba == direct.rgba;
  std::printf("both draw the same image: %s\n", same ? "yes" : "NO");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!set_up()) return 1;
  sprite_scene::run_pair({"app", bm_app, "app"}, {"direct", bm_direct, "direct renderer"}, g_ms,
                         "");
  g.reset();
  benchmark::Shutdown();
  return 0;
}
