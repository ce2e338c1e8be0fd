#include <engine/render/ui_pass.hpp>

#include <cmath>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <engine/app/app.hpp>
#include <engine/fatal.hpp>
#include <engine/render/buffers.hpp>
#include <engine/render/extensions.hpp>
#include <engine/render/log.hpp>
#include <engine/render/shader.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/ui/draw_list.hpp>

namespace engine::render {
namespace {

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

// The texture a record samples: none, or an index into the frame's textures.
constexpr std::uint32_t kNoTexture = UINT32_MAX;

// The GL objects of the pass, made at its first call (the context is current then).
struct Gpu {
  ShaderProgram program;
  GlName vertex_array;
  StorageBuffer records;
  StorageBuffer stops;
  // Bound where a texture is missing (a glyph page that could not be made):
  // its records then draw nothing rather than solid quads.
  Texture empty;
  int target_size = -1;
  int top_row_first = -1;
  int base = -1;
};

struct Frame {
  std::vector<UiRecord> records;
  std::vector<UiStop> stops;
  std::vector<std::uint32_t> texture_of;  // per record
  std::vector<const Texture*> textures;
  std::vector<std::size_t> pages;  // glyph page of each texture slot, or SIZE_MAX for an image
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
    draw(view);
  }

 private:
  void start() {
    auto program = ShaderProgram::from_file(shader_);
    if (!program) fatal(fmt::format("the UI pass cannot start: {}", program.error().message));
    gpu_ = std::make_unique<Gpu>();
    gpu_->program = std::move(*program);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    gpu_->vertex_array = GlName(GlKind::VertexArray, vao);
    gpu_->records = StorageBuffer::create();
    gpu_->stops = StorageBuffer::create();
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    auto empty = Texture::create(1, 1, TextureFormat::Rgba8, TextureFilter::Nearest, clear);
    if (!empty) fatal(fmt::format("the UI pass cannot start: {}", empty.error().message));
    gpu_->empty = std::move(*empty);
    const GLuint id = gpu_->program.id();
    gpu_->target_size = glGetUniformLocation(id, "u_target_size");
    gpu_->top_row_first = glGetUniformLocation(id, "u_top_row_first");
    gpu_->base = glGetUniformLocation(id, "u_base");
  }

  std::uint32_t texture_slot(const Texture* texture, std::size_t page) {
    for (std::uint32_t i = 0; i < frame_.textures.size(); ++i) {
      if (page != SIZE_MAX ? frame_.pages[i] == page : frame_.textures[i] == texture) return i;
    }
    frame_.textures.push_back(texture);
    frame_.pages.push_back(page);
    return static_cast<std::uint32_t>(frame_.textures.size() - 1);
  }

  void push(const UiRecord& r, std::uint32_t texture = kNoTexture) {
    frame_.records.push_back(r);
    frame_.texture_of.push_back(texture);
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
    push(r, texture_slot(texture, SIZE_MAX));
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

  void draw(const CameraView& view) {
    Gpu& g = *gpu_;
    g.records.replace_records(std::span<const UiRecord>(frame_.records));
    g.stops.replace_records(std::span<const UiStop>(frame_.stops));
    g.records.upload_if_dirty();
    g.stops.upload_if_dirty();

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(g.program.id());
    glUniform2f(g.target_size, static_cast<float>(view.width), static_cast<float>(view.height));
    glUniform1ui(g.top_row_first, view.top_row_first ? 1u : 0u);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, g.records.id());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, g.stops.id());
    glBindVertexArray(g.vertex_array.get());
    glActiveTexture(GL_TEXTURE0);

    // Records keep their order; a batch ends only where a record needs a
    // texture other than the one the batch has bound (plain ones fit anywhere).
    const auto n = static_cast<std::uint32_t>(frame_.records.size());
    std::uint32_t first = 0;
    while (first < n) {
      std::uint32_t bound = kNoTexture;
      std::uint32_t end = first;
      for (; end < n; ++end) {
        const std::uint32_t t = frame_.texture_of[end];
        if (t == kNoTexture) continue;
        if (bound == kNoTexture) {
          bound = t;
        } else if (t != bound) {
          break;
        }
      }
      const Texture* texture = bound == kNoTexture ? nullptr : frame_.textures[bound];
      glBindTexture(GL_TEXTURE_2D, texture && texture->id() != 0 ? texture->id() : g.empty.id());
      glUniform1ui(g.base, first);
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(end - first));
      first = end;
    }
    glBindVertexArray(0);
    glUseProgram(0);
  }

  std::filesystem::path shader_;
  std::unique_ptr<Gpu> gpu_;
  Frame frame_;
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
