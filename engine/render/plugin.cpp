/*
 * Runs one rendered frame in the `Last` schedule and keeps the GL side of it in the `RenderState`
 * resource. The first `render_frame` creates that state; each one then takes in new extensions,
 * drops copies of freed assets, refreshes glyph pages, collects cameras and draws, and renders
 * camera by camera with the extra passes after each. Screenshots are read after the last camera
 * and before the window is presented. `RenderPlugin` does no GL work itself; it registers the
 * resources, messages and systems.
 */
#include <engine/render/plugin.hpp>

#include <chrono>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <engine/app/app.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/fatal.hpp>
#include <engine/render/collect.hpp>
#include <engine/render/log.hpp>
#include <engine/render/render_state.hpp>
#include <engine/render/text2d.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/window/plugin.hpp>

namespace engine::render {
namespace {

constexpr auto kPeriodicScreenshotEvery = std::chrono::seconds(1);

assets::AssetServer* asset_server(World& world) {
  auto server = world.resource_mut<assets::AssetServer>();
  // Drawing changes the images' GPU state, never what systems see of the server.
  return server ? &server.bypass() : nullptr;
}

// The window comes before the renderer, which needs its GL context. Without a native window the
// state still serves cameras that draw into images, but `presents` is false and the frame treats
// the window as absent. Either failure goes to `fatal`; no error is returned.
RenderState& start_rendering(World& world) {
  const auto* given = world.resource<RenderSettings>();
  const RenderSettings settings = given ? *given : RenderSettings{};
  std::shared_ptr<Window> window;
  bool presents = false;
  if (auto* native = world.resource<NativeWindow>(); native && native->window) {
    window = native->window;
    presents = true;
  } else {
    // Drawing into images alone still needs a GL context, and a context
    // needs a window: a hidden one nobody sees or presents.
    WindowSettings hidden;
    hidden.title = "offscreen renderer";
    hidden.width = 1;
    hidden.height = 1;
    hidden.resizable = false;
    hidden.visible = false;
    auto made = Window::create(hidden);
    if (!made) fatal(fmt::format("the renderer has no GL context: {}", made.error().message));
    window = std::make_shared<Window>(std::move(*made));
  }
  auto renderer = Renderer::create(settings.sprite_shader);
  if (!renderer) fatal(fmt::format("the renderer cannot start: {}", renderer.error().message));
  RenderState state(std::move(window), presents, std::move(*renderer));
  state.periodic_screenshot = settings.periodic_screenshot;
  world.insert_resource(std::move(state));
  return world.resource_mut<RenderState>().bypass();
}

void release_freed_assets(World& world, RenderState& state) {
  auto* freed = world.resource<Messages<assets::AssetFreed>>();
  if (!freed) return;
  auto fonts = world.resource_mut<text::FontAtlas>();
  // The id is passed to both caches whatever the asset was; erasing an id that `images` does not
  // hold does nothing.
  for (const assets::AssetFreed& f : state.freed_assets.read(*freed)) {
    state.images.forget(f.id);
    if (fonts) fonts.bypass().forget(f.id);
  }
}

// Framebuffer 0 is the window's, used when the camera's target variant holds no `RenderTarget`.
// The viewport is set as well because GL does not change it with the framebuffer.
void bind_target(const CameraJob& job) {
  const auto* target = std::get_if<RenderTarget*>(&job.camera.target);
  glBindFramebuffer(GL_FRAMEBUFFER, target ? (*target)->framebuffer() : 0);
  glViewport(0, 0, static_cast<GLsizei>(job.width), static_cast<GLsizei>(job.height));
}

std::string describe(const ScreenshotSource& source) {
  if (const auto* image = std::get_if<assets::Handle<assets::Image>>(&source)) {
    return fmt::format("image {}", image->id());
  }
  return "the window";
}

// Must run before presenting, since a buffer swap may leave the window's back buffer undefined. A
// request that yields no pixels, because there is no window or the image is not loaded or is no
// render target, is warned about and gets no `Screenshot` answer.
void serve_screenshots(World& world, RenderState& state, const Window* window) {
  auto* requests = world.resource<Messages<ScreenshotRequest>>();
  if (!requests) return;
  const std::vector<ScreenshotRequest> pending = state.screenshot_requests.read(*requests);
  assets::AssetServer* server = pending.empty() ? nullptr : asset_server(world);
  for (const ScreenshotRequest& request : pending) {
    std::optional<Image> image;
    if (std::holds_alternative<WindowTarget>(request.source)) {
      if (window) image = read_window_pixels(window->physical_width(), window->physical_height());
    } else if (server) {
      const auto& handle = std::get<assets::Handle<assets::Image>>(request.source);
      if (RenderTarget* target = state.images.target(*server, handle))
        image = read_target_pixels(*target);
    }
    if (!image) {
      render_log()->warn("renderer: no screenshot of {}: it is not drawn",
                         describe(request.source));
      continue;
    }
    if (!request.path.empty()) {
      // A failed write is logged and the answer below still goes out. Writing has to come first,
      // as the answer takes the image by move.
      if (auto written = write_png(request.path, *image); !written) {
        render_log()->error("renderer: {}", written.error().message);
      } else {
        render_log()->info("renderer: screenshot of {} written to {:?}", describe(request.source),
                           request.path.string());
      }
    }
    if (auto answers = world.resource_mut<Messages<Screenshot>>()) {
      answers.edit().send(Screenshot{request.source, std::move(*image)});
    }
  }
}

void save_periodically(RenderState& state, const Window* window) {
  if (!state.periodic_screenshot || !window) return;
  const auto now = std::chrono::steady_clock::now();
  // A call 0.4 s after the last save returns here, one after 1.2 s goes on. The time is noted
  // whether or not the write works, so a failure waits its second as well.
  if (state.last_periodic_screenshot &&
      now - *state.last_periodic_screenshot < kPeriodicScreenshotEvery)
    return;
  const bool first = !state.last_periodic_screenshot;
  state.last_periodic_screenshot = now;
  const Image image = read_window_pixels(window->physical_width(), window->physical_height());
  // Written beside the final path and renamed over it, so whoever reads that path does not meet a
  // half-written PNG. After a failed write the rename is skipped and the former picture stays.
  std::filesystem::path part = *state.periodic_screenshot;
  part += ".part";
  auto written = write_png(part, image);
  std::error_code moved;
  if (written) std::filesystem::rename(part, *state.periodic_screenshot, moved);
  // Reported on the first save only: the same failure would repeat every second.
  if (!first) return;
  if (!written) {
    render_log()->error("renderer: {}", written.error().message);
  } else if (moved) {
    render_log()->error("renderer: cannot put the screenshot at {:?}: {}",
                        state.periodic_screenshot->string(), moved.message());
  }
}

}  // namespace

// Keeps `glyph_pages[i]` in step with page `i` of the atlas, so an index means the same page in
// both. Pages are appended in order, and even a failed one takes its slot to keep later indexes
// right.
void RenderState::sync_glyph_pages(text::GlyphAtlas& atlas) {
  for (std::size_t i = 0; i < atlas.page_count(); ++i) {
    const text::AtlasPage& page = atlas.page(i);
    if (i == glyph_pages.size()) {
      auto made = Texture::create(page.size, page.size, TextureFormat::R8, TextureFilter::Linear,
                                  page.pixels);
      if (!made)
        render_log()->error("renderer: glyph page {} cannot be made: {}", i, made.error().message);
      // A failed page stays an empty texture, and its glyphs are not drawn.
      glyph_pages.push_back(made ? std::move(*made) : Texture{});
      atlas.mark_uploaded(i);
      continue;
    }
    // An id of 0 marks a page whose creation failed; it is not tried again.
    if (!page.dirty || glyph_pages[i].id() == 0) continue;
    const text::AtlasRect r = *page.dirty;
    // The rectangle is repacked into tight rows of one byte per pixel. For a page 512 wide and an
    // 8 x 4 rectangle at (10, 20), row 1 is copied from offset 21 * 512 + 10 = 10762 to offset 8
    // of a 32-byte buffer.
    std::vector<std::uint8_t> rows(std::size_t{r.width} * r.height);
    for (std::uint32_t y = 0; y < r.height; ++y) {
      const auto* from = page.pixels.data() + (std::size_t{r.y} + y) * page.size + r.x;
      std::copy(from, from + r.width,
                rows.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * r.width));
    }
    if (auto ok = glyph_pages[i].upload_region(r.x, r.y, r.width, r.height, rows); !ok) {
      render_log()->error("renderer: glyph page {} cannot be updated: {}", i, ok.error().message);
    }
    atlas.mark_uploaded(i);
  }
}

Renderer& RenderContext::renderer() { return state_->renderer; }

const Texture* RenderContext::image(const assets::Handle<assets::Image>& image) {
  assets::AssetServer* server = asset_server(*world_);
  return server ? state_->images.texture(*server, image) : nullptr;
}

const Texture* RenderContext::glyph_page(std::size_t index) {
  // A pass may have put new glyphs into the atlas since the frame began.
  if (auto fonts = world_->resource_mut<text::FontAtlas>())
    state_->sync_glyph_pages(fonts.bypass().glyphs());
  if (index >= state_->glyph_pages.size() || state_->glyph_pages[index].id() == 0) return nullptr;
  return &state_->glyph_pages[index];
}

void render_frame(World& world) {
  RenderState& state = world.resource<RenderState>() ? world.resource_mut<RenderState>().bypass()
                                                     : start_rendering(world);
  // Asked for on every frame, so a pass or step registered while running joins at the next one,
  // behind those already there.
  if (auto extensions = world.resource_mut<RenderExtensions>()) {
    for (auto& pass : extensions.bypass().take()) {
      render_log()->info("renderer: camera pass {:?} added", pass.first);
      state.passes.push_back(std::move(pass));
    }
    for (auto& step : extensions.bypass().take_extract_steps()) {
      render_log()->info("renderer: extract step {:?} added", step.first);
      state.extract_steps.push_back(std::move(step));
    }
  }
  // Copies of freed assets go before collecting starts. `begin_frame` has to come before `ctx` is
  // used, or `prepare` would hand out last frame's results.
  release_freed_assets(world, state);
  state.materials.sweep();
  state.materials.begin_frame();
  if (auto fonts = world.resource_mut<text::FontAtlas>())
    state.sync_glyph_pages(fonts.bypass().glyphs());

  const Window* window = state.presents ? state.window.get() : nullptr;
  CollectContext ctx{world,  state.images,       state.materials, state.glyph_pages,
                     window, state.extract_steps};
  const std::vector<CameraJob> cameras = collect_cameras(ctx);
  collect_drawables(ctx, state.draws);

  const std::uint32_t window_w = window ? window->physical_width() : 0;
  const std::uint32_t window_h = window ? window->physical_height() : 0;
  RenderContext passes(world, state);
  for (const CameraJob& job : cameras) {
    // One camera per call, so a camera's passes are done before the next camera draws and can
    // sample the result. Its passes run even when `render` failed.
    if (auto drawn = state.renderer.render({&job.camera, 1}, state.draws, window_w, window_h);
        !drawn && !state.render_error_logged) {
      state.render_error_logged = true;
      render_log()->error("renderer: {} (reported once)", drawn.error().message);
    }
    if (state.passes.empty()) continue;
    const CameraView view{job.entity,
                          &job.camera,
                          job.width,
                          job.height,
                          job.scale_factor,
                          job.top_row_first,
                          view_projection(job.camera, job.width, job.height, job.top_row_first)};
    for (auto& registered : state.passes) {
      // Bound again for each pass, as the renderer or the pass before may have left another
      // framebuffer or viewport.
      bind_target(job);
      registered.second(passes, view);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  serve_screenshots(world, state, window);
  save_periodically(state, window);
  if (window) state.window->present();
}

void RenderPlugin::build(App& app) {
  RenderSettings settings;
  settings.sprite_shader = sprite_shader;
  settings.periodic_screenshot = periodic_screenshot;
  app.insert_resource(std::move(settings));
  app.init_resource<text::FontAtlas>();
  app.init_resource<ClearColor>();
  app.init_resource<RenderExtensions>();
  app.add_message<ScreenshotRequest>();
  app.add_message<Screenshot>();
  app.add_systems(PostUpdate, system<&layout_text2d>().in_set(EngineSet::TextLayout));
  // Ordered after the window's changes are applied, so the frame reads the window's size once
  // those are in.
  app.add_systems(Last, system<&render_frame>().in_set(RenderSet::Render).after(WindowSet::Apply));
}

}  // namespace engine::render
