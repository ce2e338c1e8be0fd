#include <engine/render/ui_pass.hpp>

#include <algorithm>
#include <cmath>
#include <expected>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <unordered_map>
#include <variant>
#include <vector>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <engine/app/app.hpp>
#include <engine/assets/server.hpp>
#include <engine/fatal.hpp>
#include <engine/render/buffers.hpp>
#include <engine/render/extensions.hpp>
#include <engine/render/log.hpp>
#include <engine/render/render_target.hpp>
#include <engine/render/shader.hpp>
#include <engine/render/ui_layers.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/ui/draw_list.hpp>

namespace engine::render {
namespace {

// NOLINTNEXTLINE(readability-identifier-naming): the shader's numbers, named as constants
enum Kind : std::uint32_t { kBox = 0, kLinear = 1, kConic = 2, kImage = 3, kTiled = 4, kGlyph = 5 };

constexpr float kUnbounded = 1e30f;

void put(float (&out)[4], float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}
void put(float (&out)[4], const Color& c) { put(out, c.r, c.g, c.b, c.a); }
void put(float (&out)[4], const ui::Rect& r) { put(out, r.min.x, r.min.y, r.max.x, r.max.y); }

UiRecord record(const ui::Rect& rect, const std::optional<ui::Rect>& clip, Kind kind) {
  UiRecord r{};
  put(r.rect, rect);
  if (clip) {
    // An axis no ancestor clips is unbounded; keep it finite for the shader.
    put(r.clip, std::max(clip->min.x, -kUnbounded), std::max(clip->min.y, -kUnbounded),
        std::min(clip->max.x, kUnbounded), std::min(clip->max.y, kUnbounded));
  } else {
    put(r.clip, -kUnbounded, -kUnbounded, kUnbounded, kUnbounded);
  }
  r.info[0] = kind;
  return r;
}

// The texture a record samples: none, the kept image, or an index into the
// frame's textures.
constexpr std::uint32_t kNoTexture = UINT32_MAX;
constexpr std::uint32_t kKeptImage = UINT32_MAX - 1;

// The GL objects of the pass, made at its first call (the context is current then).
// A program of the UI shader file and where its uniforms are.
struct UiProgram {
  ShaderProgram program;
  int target_size = -1;
  int top_row_first = -1;
  int base = -1;

  static UiProgram make(ShaderProgram made) {
    UiProgram p;
    p.program = std::move(made);
    const GLuint id = p.program.id();
    p.target_size = glGetUniformLocation(id, "u_target_size");
    p.top_row_first = glGetUniformLocation(id, "u_top_row_first");
    p.base = glGetUniformLocation(id, "u_base");
    return p;
  }
};

struct Gpu {
  UiProgram program;
  // The same file built for stretched images alone: the whole shader costs
  // every pixel all of its kinds' work, and the quads showing the kept
  // picture and the cameras' images cover most of the window every frame.
  UiProgram images;
  // The kept picture's own build: reading its record for every pixel cost
  // an unchanged frame most of its time.
  UiProgram kept;
  GlName vertex_array;
  StorageBuffer records;
  StorageBuffer stops;
  // Bound where a texture is missing (a glyph page that could not be made):
  // its records then draw nothing rather than solid quads.
  Texture empty;
};

// The picture of one UI camera's kept records, and what it was drawn from.
struct KeptImage {
  std::optional<RenderTarget> image;
  std::vector<KeptRecord> drawn;
};

struct Frame {
  std::vector<UiRecord> records;
  std::vector<UiStop> stops;
  std::vector<std::uint32_t> texture_of;  // per record
  std::vector<std::uint8_t> live;         // per record: 1 where it shows a render target
  std::vector<const Texture*> textures;
  std::vector<std::size_t> pages;  // glyph page of each texture slot, or SIZE_MAX for an image
};

// The records of one frame's draw calls, in drawing order, each with its
// texture slot; gradients' stops are renumbered into `stops`.
struct Calls {
  std::vector<UiRecord> records;
  std::vector<UiStop> stops;
  std::vector<std::uint32_t> texture_of;

  void clear() {
    records.clear();
    stops.clear();
    texture_of.clear();
  }
  void add(const UiRecord& r, std::span<const UiStop> record_stops, std::uint32_t texture) {
    UiRecord copy = r;
    if (!record_stops.empty()) {
      copy.info[1] = static_cast<std::uint32_t>(stops.size());
      stops.insert(stops.end(), record_stops.begin(), record_stops.end());
    }
    records.push_back(copy);
    texture_of.push_back(texture);
  }
  std::uint32_t size() const { return static_cast<std::uint32_t>(records.size()); }
};

class UiPass {
 public:
  explicit UiPass(std::filesystem::path shader) : shader_(std::move(shader)) {}

  void operator()(RenderContext& ctx, const CameraView& view) {
    World& w = ctx.world();
    if (!w.has<UiCamera>(view.entity) || !view.camera) return;
    const auto* list = w.resource<ui::UiDrawList>();
    if (!list || list->items.empty() || view.width == 0 || view.height == 0) return;
    if (!gpu_) start();

    Frame& f = frame_;
    f.records.clear();
    f.stops.clear();
    f.texture_of.clear();
    f.live.clear();
    f.textures.clear();
    f.pages.clear();
    auto fonts = w.resource_mut<text::FontAtlas>();
    for (const ui::UiDrawItem& item : list->items) {
      if (!view.camera->layers.intersects(RenderLayers::layer(item.layer))) continue;
      std::visit([&](const auto& p) { add(ctx, fonts ? &fonts.bypass() : nullptr, item, p); },
                 item.primitive);
    }
    if (f.records.empty()) return;
    // Glyphs may have entered the atlas above: fetch their pages now, so the
    // renderer uploads them first.
    for (std::size_t slot = 0; slot < f.textures.size(); ++slot) {
      if (f.pages[slot] != SIZE_MAX) f.textures[slot] = ctx.glyph_page(f.pages[slot]);
    }
    draw(w, view);
  }

 private:
  void start() {
    std::ifstream in(shader_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) fatal(fmt::format("the UI pass cannot start: {:?} cannot be read", shader_.string()));
    auto program = ShaderProgram::from_source(text.str(), shader_.string());
    if (!program) fatal(fmt::format("the UI pass cannot start: {}", program.error().message));
    const auto images_source = with_stage_define(text.str(), "STRETCHED_IMAGES_ONLY");
    auto images = images_source
                      ? ShaderProgram::from_source(*images_source, shader_.string() + " (images)")
                      : std::unexpected(program.error());
    if (!images) fatal(fmt::format("the UI pass cannot start: {}", images.error().message));
    const auto kept_source = with_stage_define(text.str(), "KEPT_PICTURE");
    auto kept = kept_source
                    ? ShaderProgram::from_source(*kept_source, shader_.string() + " (kept picture)")
                    : std::unexpected(program.error());
    if (!kept) fatal(fmt::format("the UI pass cannot start: {}", kept.error().message));
    gpu_ = std::make_unique<Gpu>();
    gpu_->program = UiProgram::make(std::move(*program));
    gpu_->images = UiProgram::make(std::move(*images));
    gpu_->kept = UiProgram::make(std::move(*kept));
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    gpu_->vertex_array = GlName(GlKind::VertexArray, vao);
    gpu_->records = StorageBuffer::create();
    gpu_->stops = StorageBuffer::create();
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    auto empty = Texture::create(1, 1, TextureFormat::Rgba8, TextureFilter::Nearest, clear);
    if (!empty) fatal(fmt::format("the UI pass cannot start: {}", empty.error().message));
    gpu_->empty = std::move(*empty);
  }

  std::uint32_t texture_slot(const Texture* texture, std::size_t page) {
    for (std::uint32_t i = 0; i < frame_.textures.size(); ++i) {
      if (page != SIZE_MAX ? frame_.pages[i] == page : frame_.textures[i] == texture) return i;
    }
    frame_.textures.push_back(texture);
    frame_.pages.push_back(page);
    return static_cast<std::uint32_t>(frame_.textures.size() - 1);
  }

  void push(const UiRecord& r, std::uint32_t texture = kNoTexture, bool live = false) {
    frame_.records.push_back(r);
    frame_.texture_of.push_back(texture);
    frame_.live.push_back(live ? 1 : 0);
  }

  void add(RenderContext&, text::FontAtlas*, const ui::UiDrawItem& item, const ui::UiBox& b) {
    UiRecord r = record(b.rect, item.clip, kBox);
    put(r.color, b.fill);
    put(r.radius, b.radius.top_left, b.radius.top_right, b.radius.bottom_right,
        b.radius.bottom_left);
    put(r.border, b.border.left, b.border.top, b.border.right, b.border.bottom);
    put(r.border_left, b.border_color.left);
    put(r.border_top, b.border_color.top);
    put(r.border_right, b.border_color.right);
    put(r.border_bottom, b.border_color.bottom);
    push(r);
  }

  void add(RenderContext&, text::FontAtlas*, const ui::UiDrawItem& item,
           const ui::UiGradientFill& g) {
    const auto* linear = std::get_if<ui::LinearGradient>(&g.gradient);
    const auto* conic = std::get_if<ui::ConicGradient>(&g.gradient);
    const auto& stops = linear ? linear->stops : conic->stops;
    if (stops.empty()) return;
    UiRecord r = record(g.rect, item.clip, linear ? kLinear : kConic);
    put(r.radius, g.radius.top_left, g.radius.top_right, g.radius.bottom_right,
        g.radius.bottom_left);
    if (linear) {
      put(r.extra, linear->angle, 0, 0, 0);
    } else {
      put(r.extra, conic->start, conic->center.x, conic->center.y, 0);
    }
    r.info[1] = static_cast<std::uint32_t>(frame_.stops.size());
    r.info[2] = static_cast<std::uint32_t>(stops.size());
    for (const ui::ColorStop& s : stops) {
      UiStop stop{};
      put(stop.color, s.color);
      put(stop.at, s.position, 0, 0, 0);
      frame_.stops.push_back(stop);
    }
    push(r);
  }

  void add(RenderContext& ctx, text::FontAtlas*, const ui::UiDrawItem& item,
           const ui::UiImageQuad& q) {
    const Texture* texture = ctx.image(q.image);
    if (!texture || texture->id() == 0) return;  // not loaded yet: drawn once it is
    UiRecord r = record(q.rect, item.clip, q.tiled ? kTiled : kImage);
    put(r.color, q.tint);
    put(r.uv, q.uv.u0, q.uv.v0, q.uv.u1, q.uv.v1);
    put(r.extra, q.tile.width, q.tile.height, 0, 0);
    // A camera's image changes with every frame it is drawn, unannounced.
    const auto* server = ctx.world().resource<assets::AssetServer>();
    const auto* image = server ? server->get(q.image) : nullptr;
    push(r, texture_slot(texture, SIZE_MAX), image && image->is_render_target());
  }

  void add(RenderContext&, text::FontAtlas* fonts, const ui::UiDrawItem& item,
           const ui::UiGlyphRun& run) {
    if (!fonts || !run.layout || !run.layout->font) return;
    const text::Font& font = *run.layout->font;
    for (const text::PositionedGlyph& g : run.layout->glyphs) {
      auto placed = fonts->glyphs().glyph(font, g.key);
      if (!placed || placed->rect.width == 0 || placed->rect.height == 0) continue;
      const auto page = static_cast<float>(fonts->glyphs().page(placed->page).size);
      const float x = run.origin.x + std::round(g.x) + static_cast<float>(placed->left);
      const float y = run.origin.y + std::round(g.y) - static_cast<float>(placed->top);
      const auto w = static_cast<float>(placed->rect.width);
      const auto h = static_cast<float>(placed->rect.height);
      UiRecord r = record({{x, y}, {x + w, y + h}}, item.clip, kGlyph);
      put(r.color, run.color);
      put(r.uv, static_cast<float>(placed->rect.x) / page,
          static_cast<float>(placed->rect.y) / page,
          (static_cast<float>(placed->rect.x) + w) / page,
          (static_cast<float>(placed->rect.y) + h) / page);
      push(r, texture_slot(nullptr, placed->page));
    }
  }

  void add(RenderContext&, text::FontAtlas* fonts, const ui::UiDrawItem& item,
           const ui::UiGlyphQuads& run) {
    if (!fonts || run.page >= fonts->glyphs().page_count()) return;
    const auto page = static_cast<float>(fonts->glyphs().page(run.page).size);
    const std::uint32_t slot = texture_slot(nullptr, run.page);
    for (const ui::UiGlyphQuad& q : run.quads) {
      UiRecord r = record(q.rect, item.clip, kGlyph);
      put(r.color, run.color);
      put(r.uv, static_cast<float>(q.atlas.x) / page, static_cast<float>(q.atlas.y) / page,
          static_cast<float>(q.atlas.x + q.atlas.width) / page,
          static_cast<float>(q.atlas.y + q.atlas.height) / page);
      push(r, slot);
    }
  }

  std::span<const UiStop> stops_of(const UiRecord& r) const {
    if (r.info[0] != kLinear && r.info[0] != kConic) return {};
    return std::span<const UiStop>(frame_.stops).subspan(r.info[1], r.info[2]);
  }

  std::uint64_t revision_of(std::uint32_t slot) const {
    if (slot == kNoTexture) return 0;
    const Texture* t = frame_.textures[slot];
    // A missing texture draws nothing; its revision stays 0 until it comes.
    return t ? t->revision() : 0;
  }

  // Where the frame's calls begin: the kept records to redraw into the kept
  // image, then its quad (when shown), then the top records.
  struct CallRanges {
    std::uint32_t redrawn = 0;
    std::uint32_t top_first = 0;
    bool shows_kept = false;
  };

  void draw(World& w, const CameraView& view) {
    const UiLayerSplit split = split_layers(frame_.records, frame_.live);
    UiBounds covered{kUnbounded, kUnbounded, -kUnbounded, -kUnbounded};
    std::vector<KeptRecord> kept = kept_records(split, covered);

    // The images of UI cameras that are gone go with them.
    std::erase_if(kept_, [&](const auto& entry) { return !w.alive(entry.first); });
    KeptImage& held = kept_[view.entity];
    std::optional<UiBounds> redraw;
    if (!kept.empty()) {
      if (!held.image || held.image->width() != view.width || held.image->height() != view.height) {
        if (!make_image(held, view.width, view.height)) return draw_directly(view);
        held.drawn.clear();
        redraw = UiBounds{0, 0, static_cast<float>(view.width), static_cast<float>(view.height)};
      } else {
        redraw = changed_region(held.drawn, kept, view.width, view.height);
      }
    }

    const CallRanges calls = gather_calls(split, redraw, covered, view);
    upload_calls();
    if (redraw) {
      redraw_kept_image(held, *redraw, calls.redrawn, view);
      held.drawn = std::move(kept);
    }
    if (calls.shows_kept) {
      draw_range(calls.redrawn, calls.top_first, view.width, view.height, view.top_row_first, true,
                 &held.image->texture());
    }
    draw_range(calls.top_first, calls_.size(), view.width, view.height, view.top_row_first, false,
               nullptr);
  }

  // The kept records as they are to be drawn now, compared with what the
  // kept image holds; `covered` grows to the pixels they cover.
  std::vector<KeptRecord> kept_records(const UiLayerSplit& split, UiBounds& covered) const {
    const Frame& f = frame_;
    std::vector<KeptRecord> kept;
    kept.reserve(split.kept.size());
    for (std::uint32_t i : split.kept) {
      KeptRecord k{f.records[i], revision_of(f.texture_of[i]), {}};
      const auto stops = stops_of(f.records[i]);
      k.stops.assign(stops.begin(), stops.end());
      k.record.info[1] = 0;  // the stops are compared by value
      kept.push_back(std::move(k));
      const UiBounds b = bounds_of(f.records[i]);
      if (b.empty()) continue;
      covered = {std::min(covered.x0, b.x0), std::min(covered.y0, b.y0), std::max(covered.x1, b.x1),
                 std::max(covered.y1, b.y1)};
    }
    return kept;
  }

  // One buffer for the frame: the kept records within `redraw`, then the
  // quad of the kept image over `covered` (none when empty), then the top
  // records.
  CallRanges gather_calls(const UiLayerSplit& split, const std::optional<UiBounds>& redraw,
                          const UiBounds& covered, const CameraView& view) {
    const Frame& f = frame_;
    CallRanges ranges;
    calls_.clear();
    if (redraw) {
      for (std::uint32_t i : split.kept) {
        if (bounds_of(f.records[i]).overlaps(*redraw))
          calls_.add(f.records[i], stops_of(f.records[i]), f.texture_of[i]);
      }
    }
    ranges.redrawn = calls_.size();
    ranges.shows_kept = !covered.empty();
    if (ranges.shows_kept) {
      // The kept image holds colour already multiplied by its alpha.
      const float w_px = static_cast<float>(view.width), h_px = static_cast<float>(view.height);
      UiRecord r = record({{std::clamp(std::floor(covered.x0), 0.0f, w_px),
                            std::clamp(std::floor(covered.y0), 0.0f, h_px)},
                           {std::clamp(std::ceil(covered.x1), 0.0f, w_px),
                            std::clamp(std::ceil(covered.y1), 0.0f, h_px)}},
                          std::nullopt, kImage);
      put(r.color, 1, 1, 1, 1);
      put(r.uv, r.rect[0] / w_px, r.rect[1] / h_px, r.rect[2] / w_px, r.rect[3] / h_px);
      calls_.add(r, {}, kKeptImage);
    }
    ranges.top_first = calls_.size();
    for (std::uint32_t i : split.top)
      calls_.add(f.records[i], stops_of(f.records[i]), f.texture_of[i]);
    return ranges;
  }

  // Clears `redraw` of the kept image and draws the first `count` calls
  // into it, then binds the camera's target again.
  void redraw_kept_image(KeptImage& held, const UiBounds& redraw, std::uint32_t count,
                         const CameraView& view) {
    glBindFramebuffer(GL_FRAMEBUFFER, held.image->framebuffer());
    glViewport(0, 0, static_cast<GLsizei>(view.width), static_cast<GLsizei>(view.height));
    // The image holds its top row first, as the UI's own coordinates.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(redraw.x0), static_cast<GLint>(redraw.y0),
              static_cast<GLsizei>(redraw.x1 - redraw.x0),
              static_cast<GLsizei>(redraw.y1 - redraw.y0));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_range(0, count, view.width, view.height, true, false, nullptr);
    glDisable(GL_SCISSOR_TEST);
    const auto* target = std::get_if<RenderTarget*>(&view.camera->target);
    glBindFramebuffer(GL_FRAMEBUFFER, target ? (*target)->framebuffer() : 0);
    glViewport(0, 0, static_cast<GLsizei>(view.width), static_cast<GLsizei>(view.height));
  }

  // Without an image of its own, the pass draws every record into the target.
  void draw_directly(const CameraView& view) {
    calls_.clear();
    for (std::uint32_t i = 0; i < frame_.records.size(); ++i)
      calls_.add(frame_.records[i], stops_of(frame_.records[i]), frame_.texture_of[i]);
    upload_calls();
    draw_range(0, calls_.size(), view.width, view.height, view.top_row_first, false, nullptr);
  }

  static bool make_image(KeptImage& held, std::uint32_t width, std::uint32_t height) {
    std::expected<void, RenderError> made;
    if (held.image) {
      made = held.image->resize(width, height);
    } else if (auto target = RenderTarget::create(width, height)) {
      held.image = std::move(*target);
    } else {
      made = std::unexpected(target.error());
    }
    if (made) return true;
    held.image.reset();
    static bool reported = false;
    if (!reported) {
      reported = true;
      render_log()->error("renderer: the UI pass keeps no image of its picture: {}",
                          made.error().message);
    }
    return false;
  }

  void upload_calls() {
    Gpu& g = *gpu_;
    g.records.replace_records(std::span<const UiRecord>(calls_.records));
    g.stops.replace_records(std::span<const UiStop>(calls_.stops));
    g.records.upload_if_dirty();
    g.stops.upload_if_dirty();
  }

  // Draws calls [first, end) into the bound target; `kept_image` is the
  // texture of the `kKeptImage` slot, drawn as colour already multiplied by
  // its alpha when `premultiplied`.
  void draw_range(std::uint32_t first, std::uint32_t end, std::uint32_t width, std::uint32_t height,
                  bool top_row_first, bool premultiplied, const Texture* kept_image) {
    if (first >= end) return;
    Gpu& g = *gpu_;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    if (premultiplied) {
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, g.records.id());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, g.stops.id());
    glBindVertexArray(g.vertex_array.get());
    glActiveTexture(GL_TEXTURE0);

    // Records keep their order; a batch ends only where a record needs a
    // texture other than the one the batch has bound (plain ones fit
    // anywhere), or where stretched images meet records of other kinds.
    const UiProgram* used = nullptr;
    while (first < end) {
      const bool images = calls_.records[first].info[0] == kImage;
      std::uint32_t bound = kNoTexture;
      std::uint32_t last = first;
      for (; last < end; ++last) {
        if ((calls_.records[last].info[0] == kImage) != images) break;
        const std::uint32_t t = calls_.texture_of[last];
        if (t == kNoTexture) continue;
        if (bound == kNoTexture) {
          bound = t;
        } else if (t != bound) {
          break;
        }
      }
      const UiProgram& program = kept_image ? g.kept : images ? g.images : g.program;
      if (&program != used) {
        used = &program;
        glUseProgram(program.program.id());
        glUniform2f(program.target_size, static_cast<float>(width), static_cast<float>(height));
        glUniform1ui(program.top_row_first, top_row_first ? 1u : 0u);
      }
      const Texture* texture = bound == kNoTexture   ? nullptr
                               : bound == kKeptImage ? kept_image
                                                     : frame_.textures[bound];
      glBindTexture(GL_TEXTURE_2D, texture && texture->id() != 0 ? texture->id() : g.empty.id());
      glUniform1ui(program.base, first);
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(last - first));
      first = last;
    }
    glBindVertexArray(0);
    glUseProgram(0);
  }

  std::filesystem::path shader_;
  std::unique_ptr<Gpu> gpu_;
  Frame frame_;
  Calls calls_;
  std::unordered_map<Entity, KeptImage> kept_;
};

}  // namespace

void UiRenderPlugin::build(App& app) {
  auto& extensions = app.world().init_resource<RenderExtensions>();
  // Shared so that the pass, copied into the renderer, keeps one GL state.
  auto pass = std::make_shared<UiPass>(shader);
  extensions.add_camera_pass(
      "ui", [pass](RenderContext& ctx, const CameraView& view) { (*pass)(ctx, view); });
}

}  // namespace engine::render
