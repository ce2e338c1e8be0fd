/*
 * Reads the world's entities and turns them into one draw list and a sorted list of camera jobs.
 * Sprites, meshes, the extract steps' output and text glyphs enter the list in that order, and the
 * built-in kinds carry their own depth, layers and world placement. An entity whose image,
 * material or target cannot be had is left out for this frame. Drawables hold plain pointers to
 * textures and materials, so those must outlive the use of the list.
 */
#include <engine/render/collect.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/log.hpp>
#include <engine/render/components.hpp>
#include <engine/window/window.hpp>

namespace engine::render {
namespace {

// The signed x and y scales of a transform drawn axis-aligned. A rotated
// transform keeps its scale's size and loses its rotation (and mirroring).
struct Axes {
  float x = 1;
  float y = 1;
};

// With b and c both zero, a and d are the scales themselves, sign included: a of -2 mirrors at
// double width. The test is exact, so even a tiny value in b or c takes the second path.
Axes axes_of(const GlobalTransform& t) {
  if (t.b == 0.0f && t.c == 0.0f) return {t.a, t.d};
  return {t.scale_x(), std::abs(t.scale_y())};
}

// A quad of `size` local units whose `anchor` point sits at world `at`;
// a negative scale mirrors the image and the anchor with it.
void place(Drawable& d, Vec2 at, Vec2 size, Anchor anchor, Axes axes) {
  // The size stays positive and the sign moves into the uv and anchor: a width of 10 at x scale -2
  // becomes 20, with u0 and u1 swapped and an anchor x of 0 turned into 1. The caller must set the
  // uv first, or the swap would be overwritten.
  d.position = at;
  d.size = {std::abs(size.x * axes.x), std::abs(size.y * axes.y)};
  d.anchor = anchor;
  if (axes.x < 0) {
    std::swap(d.uv.u0, d.uv.u1);
    d.anchor.x = 1.0f - anchor.x;
  }
  if (axes.y < 0) {
    std::swap(d.uv.v0, d.uv.v1);
    d.anchor.y = 1.0f - anchor.y;
  }
}

// The world point of local point (`x`, `y`), rotation left out like above.
Vec2 local_point(const GlobalTransform& t, Axes axes, float x, float y) {
  return {t.tx + axes.x * x, t.ty + axes.y * y};
}

// An entity without the component counts as visible.
bool shown(const InheritedVisibility* visibility) { return !visibility || visibility->visible; }

RenderLayers layers_of(const RenderLayers* layers) { return layers ? *layers : RenderLayers{}; }

// Keeps the divisions in collect_cameras valid: zero, negative, infinite and NaN scales all become
// 1.
double usable_scale(double s) { return s > 0 && std::isfinite(s) ? s : 1.0; }

// Drawing changes the images' GPU state, never what systems see of the server.
assets::AssetServer* asset_server(World& world) {
  auto server = world.resource_mut<assets::AssetServer>();
  return server ? &server.bypass() : nullptr;
}

void collect_sprites(CollectContext& ctx, assets::AssetServer* server, DrawList& draws) {
  // Sprites of one sheet usually come in runs: the last image looked up is
  // kept (its texture and size stay valid for the whole frame).
  assets::AssetId last_id = 0;
  // A failed lookup is remembered as null too, so a run of sprites with the same unavailable image
  // asks once. The starting id of 0 never matches, because sprites with id 0 skip the lookup.
  const Texture* last_texture = nullptr;
  Vec2 last_size;
  for (auto [entity, sprite, t, visibility, layers] :
       ctx.world.query<Entity, const Sprite, const GlobalTransform, Opt<const InheritedVisibility>,
                       Opt<const RenderLayers>>()) {
    if (!shown(visibility)) continue;
    if (sprite.custom_size &&
        !(std::isfinite(sprite.custom_size->x) && std::isfinite(sprite.custom_size->y))) {
      // Never drawn: a size that is no number would reach the vertices.
      static bool reported = false;
      if (!reported) {
        logger("engine::render")
            ->warn(
                "render: sprite {} has a size that is not a finite number and is not drawn "
                "(further ones are "
                "not reported)",
                entity);
        reported = true;
      }
      continue;
    }
    Drawable d;
    // A sprite with no image keeps this one by one size and a null texture.
    Vec2 natural{1, 1};
    if (const assets::AssetId id = sprite.image.id(); id != 0) {
      if (!server) continue;
      if (id != last_id) {
        last_id = id;
        last_texture = ctx.images.texture(*server, sprite.image);
        if (last_texture) {
          // Read without a null check: a texture for this handle must mean that the server still
          // holds its image.
          const auto* image = server->get(sprite.image);
          last_size = {static_cast<float>(image->width()), static_cast<float>(image->height())};
        }
      }
      d.texture = last_texture;
      if (!d.texture) continue;
      const float w = last_size.x;
      const float h = last_size.y;
      natural = {w, h};
      if (sprite.atlas) {
        // An atlas narrows both the uv and the natural size to one cell: a 16 by 16 cell of a 64
        // by 64 sheet draws 16 by 16 units. An index for which the layout has no cell skips the
        // sprite.
        const auto cell = sprite.atlas->layout.cell(sprite.atlas->index);
        if (!cell) continue;
        const auto cw = static_cast<float>(cell->width);
        const auto ch = static_cast<float>(cell->height);
        d.uv = UvRect::from_pixels(static_cast<float>(cell->x), static_cast<float>(cell->y), cw, ch,
                                   w, h);
        natural = {cw, ch};
      }
    }
    d.depth = t.z;
    d.color = sprite.color;
    d.layers = layers_of(layers);
    // A custom size replaces the natural one but leaves the uv alone, so the image is stretched to
    // fit.
    place(d, {t.tx, t.ty}, sprite.custom_size.value_or(natural), sprite.anchor, axes_of(t));
    draws.push(d);
  }
}

// What the material's shader of `d` draws its mesh from.
MeshDraw mesh_draw(const Drawable& d) {
  // Needs a drawable that place has already filled and whose material is set. The rectangle comes
  // as a corner and a size and is passed on as two corners: 10, 20, 30, 40 becomes (10, 20) and
  // (40, 60).
  const DrawInstance q = make_instance(d);
  MeshDraw draw{{{q.rect[0], q.rect[1]}, {q.rect[0] + q.rect[2], q.rect[1] + q.rect[3]}}, d.tag};
  // The shader samples a white pixel where the texture is missing.
  if (const Texture* texture = d.material->texture(); texture && texture->id() != 0)
    draw.texture_size = {static_cast<float>(texture->width()),
                         static_cast<float>(texture->height())};
  return draw;
}

void collect_meshes(CollectContext& ctx, assets::AssetServer* server, DrawList& draws) {
  if (!server) return;
  for (auto [mesh, material, t, tag, visibility, layers] :
       ctx.world
           .query<const RectMesh, const MeshMaterial2d, const GlobalTransform, Opt<const MeshTag>,
                  Opt<const InheritedVisibility>, Opt<const RenderLayers>>()) {
    if (!shown(visibility)) continue;
    Drawable d;
    d.material = ctx.materials.prepare(*server, ctx.images, material.material);
    if (!d.material) continue;
    d.depth = t.z;
    d.tag = tag ? tag->value : 0;
    d.layers = layers_of(layers);
    place(d, {t.tx, t.ty}, mesh.size, mesh.anchor, axes_of(t));
    // Asked last, because mesh_draw works from the placement, tag and material set above.
    if (const Material2d* desc = material.material.get(); desc && desc->reach)
      d.reach = desc->reach(mesh_draw(d));
    draws.push(d);
  }
}

// Pushes a glyph once, or nine times with an outline: eight shifted copies, then the fill. All of
// them share the entity's depth, so their layering rests on push order.
void collect_texts(CollectContext& ctx, DrawList& draws) {
  for (auto [text, layout, t, visibility, layers] :
       ctx.world.query<const Text2d, const Text2dLayout, const GlobalTransform,
                       Opt<const InheritedVisibility>, Opt<const RenderLayers>>()) {
    if (!shown(visibility) || layout.glyphs.empty()) continue;
    const RenderLayers on = layers_of(layers);
    auto push_glyphs = [&](Color color, float dx, float dy) {
      for (const GlyphQuad& q : layout.glyphs) {
        // The index is tested first, so a page number past the end is never read; a page without a
        // GL texture drops its glyphs.
        if (q.page >= ctx.glyph_pages.size() || ctx.glyph_pages[q.page].id() == 0) continue;
        Drawable d = text_glyph(q, t, {dx, dy});
        d.color = color;
        d.layers = on;
        d.texture = &ctx.glyph_pages[q.page];
        draws.push(d);
      }
    };
    // Every outline copy goes first, so no copy covers a neighbouring glyph.
    if (text.outline && text.outline->width > 0) {
      const float w = text.outline->width;
      constexpr std::array<std::pair<float, float>, 8> kDirections = {
          {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
      // The width applies to each axis, so a width of 2 shifts a diagonal copy by 2 both ways.
      // These are local units, which text_glyph scales with the text.
      for (auto [dx, dy] : kDirections) push_glyphs(text.outline->color, dx * w, dy * w);
    }
    push_glyphs(text.color, 0, 0);
  }
}

void run_extract_steps(CollectContext& ctx, DrawList& draws) {
  if (ctx.extract_steps.empty()) return;
  std::vector<const Texture*> pages;
  pages.reserve(ctx.glyph_pages.size());
  // A page without a texture keeps its slot as null, so page numbers still index this list.
  for (const Texture& page : ctx.glyph_pages) pages.push_back(page.id() != 0 ? &page : nullptr);
  ExtractContext extract{ctx.world, pages, draws};
  for (const auto& step : ctx.extract_steps) step.second(extract);
}

}  // namespace

// A camera yields a job only if it has somewhere to draw: an image target that cannot be had, or a
// window that is absent or has a zero side, skips it.
std::vector<CameraJob> collect_cameras(CollectContext& ctx) {
  assets::AssetServer* server = asset_server(ctx.world);
  const auto* clear = ctx.world.resource<ClearColor>();
  const Color default_clear = clear ? clear->color : ClearColor{}.color;
  std::vector<CameraJob> jobs;
  for (auto [e, cam, t, layers] :
       ctx.world.query<Entity, const Camera2d, const GlobalTransform, Opt<const RenderLayers>>()) {
    CameraJob job;
    job.entity = e;
    if (const auto* image = std::get_if<ImageTarget>(&cam.target)) {
      RenderTarget* target = server ? ctx.images.target(*server, image->image) : nullptr;
      if (!target) continue;
      job.camera.target = target;
      job.width = target->width();
      job.height = target->height();
      job.scale_factor = usable_scale(image->scale_factor);
      job.top_row_first = true;
    } else {
      if (!ctx.window || ctx.window->physical_width() == 0 || ctx.window->physical_height() == 0)
        continue;
      job.camera.target = WindowTarget{};
      job.width = ctx.window->physical_width();
      job.height = ctx.window->physical_height();
      job.scale_factor = usable_scale(ctx.window->scale_factor());
    }
    job.camera.centre = {t.tx, t.ty};
    // The default area is in logical units: 1600 physical pixels at a scale factor of 2 show 800
    // world units, before the camera's own scale. A fixed area ignores the target's size.
    job.camera.area =
        cam.fixed_area.value_or(Vec2{static_cast<float>(job.width / job.scale_factor),
                                     static_cast<float>(job.height / job.scale_factor)});
    job.camera.scale = cam.scale;
    switch (cam.clear.kind) {
      case ClearColorConfig::Kind::Default: job.camera.clear_color = default_clear; break;
      case ClearColorConfig::Kind::Custom: job.camera.clear_color = cam.clear.color; break;
      // The reset is needed because a fresh Camera starts with black as its clear colour.
      case ClearColorConfig::Kind::None: job.camera.clear_color.reset(); break;
    }
    job.camera.order = cam.order;
    job.camera.layers = layers_of(layers);
    jobs.push_back(std::move(job));
  }
  std::stable_sort(jobs.begin(), jobs.end(), [](const CameraJob& a, const CameraJob& b) {
    return a.camera.order < b.camera.order;
  });
  return jobs;
}

void collect_drawables(CollectContext& ctx, DrawList& draws) {
  // Lets the caller reuse one list without last frame's drawables staying in it.
  draws.clear();
  assets::AssetServer* server = asset_server(ctx.world);
  collect_sprites(ctx, server, draws);
  collect_meshes(ctx, server, draws);
  run_extract_steps(ctx, draws);
  collect_texts(ctx, draws);
}

// Leaves texture, colour and layers to the caller. The shift is added before scaling: q.x of 5
// with a shift of 2 at x scale 3 lands at tx + 21. That point is the quad's bottom left corner
// unless a negative scale mirrors it.
Drawable text_glyph(const GlyphQuad& q, const GlobalTransform& t, Vec2 shift) {
  const Axes axes = axes_of(t);
  Drawable d;
  d.depth = t.z;
  d.uv = q.uv;
  place(d, local_point(t, axes, q.x + shift.x, q.y + shift.y), {q.width, q.height},
        Anchor::bottom_left(), axes);
  return d;
}

}  // namespace engine::render
