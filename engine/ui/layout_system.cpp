#include <engine/ui/layout_system.hpp>

#include <cmath>
#include <optional>
#include <vector>

#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/log.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/ui/layout.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>

namespace engine::ui {

namespace {

bool clips(OverflowAxis a) { return a != OverflowAxis::Visible; }

bool resolve_visibility(Visibility asked, bool parent_visible) {
  switch (asked) {
    case Visibility::Hidden: return false;
    case Visibility::Visible: return true;
    case Visibility::Inherited: return parent_visible;
  }
  return parent_visible;
}

// A size that is not a finite number is refused: the node is laid out as if
// that size had not been set, and each such write is reported once.
void refuse_non_finite_sizes(Entity e, Style& s) {
  bool refused = false;
  for (Length* l : {&s.width, &s.height, &s.min_width, &s.min_height, &s.max_width, &s.max_height,
                    &s.flex_basis}) {
    const bool numeric = l->kind == Length::Kind::Px || l->kind == Length::Kind::Percent;
    if (numeric && !std::isfinite(l->value)) {
      *l = Length::automatic();
      refused = true;
    }
  }
  if (refused)
    logger("engine::ui")->warn("ui: {} was given a size that is not a finite number; ignored", e);
}

float resolve_offset(Length l, float own, float scale) {
  switch (l.kind) {
    case Length::Kind::Px: return l.value * scale;
    case Length::Kind::Percent: return l.value / 100.0f * own;
    case Length::Kind::Auto:
    case Length::Kind::FitContent: return 0;
  }
  return 0;
}

// Changes the tree cannot follow in place: a node that lost its Node but
// lives on (its children become roots), a node moved to another parent or
// made a root, or content taken away (the tree cannot drop content).
bool needs_rebuild(World& w) {
  for (Entity e : w.removed<Node>())
    if (w.alive(e)) return true;
  for (Entity e : w.query<Entity>(With<Node>{}, Changed<ChildOf>{}).entities())
    if (!w.is_added<Node>(e)) return true;
  const auto any_live_node = [&w](const std::vector<Entity>& entities) {
    for (Entity e : entities)
      if (w.has<Node>(e)) return true;
    return false;
  };
  return any_live_node(w.removed<ChildOf>()) || any_live_node(w.removed<UiText>()) ||
         any_live_node(w.removed<UiImage>()) || any_live_node(w.removed<TextInput>());
}

}  // namespace

struct UiLayoutSystem::State {
  LayoutTree tree;
  std::vector<Entity> entity_of;  // NodeId -> entity
  std::vector<NodeId> node_of;    // entity index -> NodeId
  std::vector<NodeId> roots;
  // By NodeId: ids are given out depth first, so a parent's id is below its
  // children's and one pass in id order visits parents first.
  std::vector<NodeId> parent_of;
  std::vector<Visibility> visibility_of;
  // The tree's children of each node, in order. Despawned nodes stay in the
  // tree, hidden (display none) and unmapped, until the next rebuild.
  std::vector<std::vector<NodeId>> kids;
  std::size_t dead = 0;
  struct Down {
    Point offset;
    std::optional<Rect> clip;
    bool visible = false;
    std::uint32_t layer = 0;
  };
  std::vector<Down> down;
  std::vector<Entity> pending_images;
  std::optional<UiViewport> viewport;
  bool built = false;
  bool warned = false;

  NodeId node(Entity e) const {
    if (e.index >= node_of.size()) return kNoNode;
    const NodeId id = node_of[e.index];
    return id != kNoNode && entity_of[id] == e ? id : kNoNode;
  }

  Style style_of(World& w, Entity e, const Node& n) const {
    Style s = n.style;
    refuse_non_finite_sizes(e, s);
    if (const auto* z = w.get<ZIndex>(e)) s.z_index = z->value;
    if (const auto* g = w.get<GlobalZIndex>(e)) s.global_z_index = g->value;
    return s;
  }

  // Returns whether the drawing order may have changed.
  bool sync_style(World& w, Entity e, NodeId id) {
    const Node* n = w.get<Node>(e);
    Style next = style_of(w, e, *n);
    const Style* now = tree.style(id);
    const bool restack = now->display != next.display || now->z_index != next.z_index ||
                         now->global_z_index != next.global_z_index;
    (void)tree.set_style(id, std::move(next));
    (void)tree.set_scroll_position(id, n->scroll_position);
    visibility_of[id] = n->visibility;
    return restack;
  }

  // Returns false while the node's image size may still come: the image is
  // loading, or there is no asset server yet. A failed or empty image counts
  // as known, with no size.
  bool sync_content(World& w, Entity e, NodeId id, UiFonts& fonts) {
    if (const auto* input = w.get<TextInput>(e)) {
      // A field is as wide as its style makes it, never as its text: a long
      // line scrolls inside the field instead of widening what holds it.
      (void)tree.set_text(id, std::string(kMeasuredFieldText),
                          TextStyle{fonts.id(input->font), input->size,
                                    static_cast<std::uint16_t>(input->weight), TextWrap::None});
      return true;
    }
    if (const auto* t = w.get<UiText>(e)) {
      (void)tree.set_text(
          id, t->text,
          TextStyle{fonts.id(t->font), t->size, static_cast<std::uint16_t>(t->weight), t->wrap});
      return true;
    }
    if (const auto* image = w.get<UiImage>(e)) {
      const auto* server = w.resource<assets::AssetServer>();
      const assets::Image* pixels = server ? server->get(image->image) : nullptr;
      std::optional<assets::URect> shown;
      if (pixels) shown = shown_rect(*image, pixels->width(), pixels->height());
      (void)tree.set_image(
          id, shown ? Size{static_cast<float>(shown->width), static_cast<float>(shown->height)}
                    : Size{});
      return pixels || (server && server->load_state(image->image) != assets::LoadState::Loading);
    }
    return true;
  }

  NodeId add_node(World& w, Entity e, const Node& n, UiFonts& fonts, NodeId parent) {
    const NodeId id = tree.create(style_of(w, e, n));
    entity_of.push_back(e);
    parent_of.push_back(parent);
    visibility_of.push_back(n.visibility);
    kids.emplace_back();
    if (node_of.size() <= e.index) node_of.resize(e.index + 1, kNoNode);
    node_of[e.index] = id;
    (void)tree.set_scroll_position(id, n.scroll_position);
    if (!sync_content(w, e, id, fonts)) pending_images.push_back(e);
    if (parent != kNoNode) {
      (void)tree.append_child(parent, id);
      kids[parent].push_back(id);
    }
    return id;
  }

  NodeId add_subtree(World& w, Entity e, const Node& n, UiFonts& fonts, NodeId parent) {
    const NodeId id = add_node(w, e, n, fonts, parent);
    if (const Children* children = w.children(e)) {
      for (Entity c : *children) {
        if (const Node* cn = w.get<Node>(c)) add_subtree(w, c, *cn, fonts, id);
      }
    }
    return id;
  }

  // Whether `parent`'s node children in the ECS are, in order, its live
  // children in the tree.
  bool order_matches(World& w, Entity parent, NodeId pid) const {
    const auto& mine = kids[pid];
    std::size_t k = 0;
    const auto next_live = [&] {
      while (k < mine.size() && entity_of[mine[k]].is_null()) ++k;
    };
    if (const Children* children = w.children(parent)) {
      for (Entity c : *children) {
        if (!w.has<Node>(c)) continue;
        next_live();
        if (k == mine.size() || entity_of[mine[k]] != c) return false;
        ++k;
      }
    }
    next_live();
    return k == mine.size();
  }

  enum class Shape : std::uint8_t { Same, Followed, Rebuild };

  // Follows nodes despawned and nodes added under existing nodes (a chat
  // line coming and the oldest going) without rebuilding; anything else, or
  // too many hidden leftovers, asks for a rebuild.
  Shape follow_structure(World& w, UiFonts& fonts) {
    if (needs_rebuild(w)) return Shape::Rebuild;
    const std::vector<Entity> gone = w.removed<Node>();
    const std::vector<Entity> added = w.query<Entity>(Added<Node>{}).entities();
    std::vector<Entity> parents = w.query<Entity>(With<Node>{}, Changed<Children>{}).entities();
    if (gone.empty() && added.empty() && parents.empty()) return Shape::Same;

    for (Entity e : gone) {
      if (e.index >= node_of.size()) continue;
      const NodeId id = node_of[e.index];
      if (id == kNoNode || entity_of[id] != e) continue;
      Style hidden;
      hidden.display = Display::None;
      (void)tree.set_style(id, std::move(hidden));
      entity_of[id] = Entity::null();
      node_of[e.index] = kNoNode;
      ++dead;
    }
    // Spawn order puts a parent before the children spawned with it; a child
    // met before its parent is in the tree makes the order unclear: rebuild.
    for (Entity e : added) {
      const Entity parent = w.parent(e);
      const NodeId pid = parent.is_null() ? kNoNode : node(parent);
      if (pid == kNoNode) return Shape::Rebuild;  // a new root, or a parent not placed yet
      add_node(w, e, *w.get<Node>(e), fonts, pid);
      parents.push_back(parent);
    }
    for (Entity p : parents) {
      const NodeId pid = node(p);
      if (pid != kNoNode && !order_matches(w, p, pid)) return Shape::Rebuild;
    }
    std::erase_if(roots, [this](NodeId r) { return entity_of[r].is_null(); });
    // Hidden leftovers still cost the layout a little each frame; past a
    // quarter of the tree a rebuild is cheaper.
    return dead > 64 && dead > entity_of.size() / 4 ? Shape::Rebuild : Shape::Followed;
  }

  void build(World& w, UiFonts& fonts) {
    tree.clear();
    entity_of.clear();
    parent_of.clear();
    visibility_of.clear();
    kids.clear();
    dead = 0;
    std::fill(node_of.begin(), node_of.end(), kNoNode);
    roots.clear();
    pending_images.clear();
    for (auto [e, n] : w.query<Entity, const Node>()) {
      const Entity parent = w.parent(e);
      if (!parent.is_null() && w.has<Node>(parent)) continue;
      roots.push_back(add_subtree(w, e, n, fonts, kNoNode));
    }
    built = true;
  }

  struct Dirt {
    bool layout = false;
    bool stacking = false;
    bool visibility = false;
  };

  // Brings styles and contents of existing nodes up to date. Only what the
  // tree takes as a change asks for a layout: a component written with the
  // values it had, or an image showing another part of the same size (the
  // minimap following the player), leaves the layout as it was.
  Dirt update(World& w, UiFonts& fonts) {
    Dirt dirt;
    const std::uint64_t revision = tree.revision();
    const auto restyle = [&](Entity e) {
      if (const NodeId id = node(e); id != kNoNode && w.has<Node>(e)) {
        const Visibility was = visibility_of[id];
        dirt.stacking = sync_style(w, e, id) || dirt.stacking;
        dirt.visibility = dirt.visibility || visibility_of[id] != was;
      }
    };
    for (Entity e : w.query<Entity>(Changed<Node>{}).entities()) restyle(e);
    for (Entity e : w.query<Entity>(With<Node>{}, Changed<ZIndex>{}).entities()) restyle(e);
    for (Entity e : w.query<Entity>(With<Node>{}, Changed<GlobalZIndex>{}).entities()) restyle(e);
    for (Entity e : w.removed<ZIndex>()) restyle(e);
    for (Entity e : w.removed<GlobalZIndex>()) restyle(e);
    const auto recontent = [&](Entity e) {
      if (const NodeId id = node(e); id != kNoNode) {
        if (!sync_content(w, e, id, fonts)) pending_images.push_back(e);
      }
    };
    for (Entity e : w.query<Entity>(With<Node>{}, Changed<UiText>{}).entities()) recontent(e);
    for (Entity e : w.query<Entity>(With<Node>{}, Changed<UiImage>{}).entities()) recontent(e);
    for (Entity e :
         w.query<Entity>(With<TextInput>{}, Or<Changed<TextInput>, Changed<TextInputValue>>{})
             .entities())
      recontent(e);
    dirt.layout = tree.revision() != revision;
    return dirt;
  }

  // Images whose size arrived since the last look; returns whether any did.
  bool resolve_pending_images(World& w, UiFonts& fonts) {
    if (pending_images.empty() || !w.has_resource<assets::AssetServer>()) return false;
    bool any = false;
    std::vector<Entity> waiting = std::exchange(pending_images, {});
    for (Entity e : waiting) {
      const NodeId id = node(e);
      if (id == kNoNode || !w.has<UiImage>(e)) continue;
      if (sync_content(w, e, id, fonts)) {
        any = true;
      } else {
        pending_images.push_back(e);
      }
    }
    return any;
  }

  void lay_out(World& w, const UiViewport& vp) {
    auto* text = w.resource<UiTextMeasurer>();
    FixedWidthMeasurer none(0, 0);
    TextMeasurer& measurer = text && text->measurer ? *text->measurer : none;
    const LayoutContext context{vp.physical(), vp.scale_factor, measurer};
    for (NodeId root : roots) {
      auto done = tree.compute_layout(root, context);
      if (!done) {
        if (!warned) logger("engine::ui")->warn("ui: layout skipped: {}", message(done.error()));
        warned = true;
        return;
      }
    }
    warned = false;
  }

  // Publishes every node's ComputedNode, parents first.
  void write_back(World& w, float scale) {
    down.resize(entity_of.size());
    const auto* offsets = w.storage_if<VisualOffset>();
    const bool any_offsets = offsets && offsets->size() > 0;
    for (NodeId id = 0; id < entity_of.size(); ++id) {
      const Entity e = entity_of[id];
      if (e.is_null()) continue;  // despawned, hidden until the next rebuild
      const NodeId p = parent_of[id];
      Down from;
      if (p == kNoNode) {
        from.visible = true;
        const auto* layer = w.get<UiRenderLayer>(e);
        from.layer = layer ? layer->layer : 0;
      } else {
        from = down[p];
      }
      const NodeLayout* l = tree.layout(id);
      ComputedNode c;
      c.inverse_scale_factor = l->inverse_scale_factor;
      Down& mine = down[id];
      mine = Down{from.offset, from.clip, false, from.layer};
      if (l->displayed) {
        if (const auto* vo = any_offsets ? w.get<VisualOffset>(e) : nullptr) {
          mine.offset.x += resolve_offset(vo->x, l->size.width, scale);
          mine.offset.y += resolve_offset(vo->y, l->size.height, scale);
        }
        mine.visible = resolve_visibility(visibility_of[id], from.visible);
        c.position = {l->absolute_position.x + mine.offset.x,
                      l->absolute_position.y + mine.offset.y};
        c.size = l->size;
        c.content_size = l->content_size;
        c.border = l->border;
        c.padding = l->padding;
        c.scroll_offset = l->scroll_offset;
        c.clip = from.clip;
        c.stack_index = l->stack_index;
        c.displayed = true;
        c.visible = mine.visible;
        c.render_layer = from.layer;
        const Overflow overflow = tree.style(id)->overflow;
        const bool clip_x = clips(overflow.x);
        const bool clip_y = clips(overflow.y);
        if (clip_x || clip_y) {
          const Rect pad = c.padding_rect();
          constexpr float inf = std::numeric_limits<float>::infinity();
          Rect own{{clip_x ? pad.min.x : -inf, clip_y ? pad.min.y : -inf},
                   {clip_x ? std::max(pad.max.x, pad.min.x) : inf,
                    clip_y ? std::max(pad.max.y, pad.min.y) : inf}};
          mine.clip = from.clip ? from.clip->intersect(own) : own;
        }
      }
      if (auto out = w.get_mut<ComputedNode>(e)) out.set_if_neq(c);
    }
  }
};

UiLayoutSystem::UiLayoutSystem() : state_(std::make_unique<State>()) {}
UiLayoutSystem::~UiLayoutSystem() = default;
UiLayoutSystem::UiLayoutSystem(UiLayoutSystem&&) noexcept = default;
UiLayoutSystem& UiLayoutSystem::operator=(UiLayoutSystem&&) noexcept = default;

void UiLayoutSystem::operator()(World& w) {
  State& s = *state_;
  const auto* vp = w.resource<UiViewport>();
  if (!vp) return;
  UiFonts& fonts = w.init_resource<UiFonts>();
  auto atlas = w.resource_mut<text::FontAtlas>();
  const bool fonts_arrived =
      fonts.load_arrived(w.resource<assets::AssetServer>(), atlas ? &atlas.bypass() : nullptr);

  const State::Shape shape = s.built ? s.follow_structure(w, fonts) : State::Shape::Rebuild;
  const bool rebuild = shape == State::Shape::Rebuild;
  bool layout_dirty =
      shape != State::Shape::Same || !s.viewport || *s.viewport != *vp || fonts_arrived;
  bool stack_dirty = shape != State::Shape::Same;
  bool visibility_dirty = false;
  if (rebuild) {
    s.build(w, fonts);
  } else {
    const auto dirt = s.update(w, fonts);
    layout_dirty = layout_dirty || dirt.layout;
    stack_dirty = stack_dirty || dirt.stacking;
    visibility_dirty = dirt.visibility;
  }
  if (s.resolve_pending_images(w, fonts)) layout_dirty = true;

  if (layout_dirty) s.lay_out(w, *vp);
  if (stack_dirty) {
    s.tree.compute_stacking();
    auto stack = w.resource_mut<UiStack>();
    if (!stack) {
      w.insert_resource(UiStack{});
      stack = w.resource_mut<UiStack>();
    }
    auto& order = stack.edit().order;
    order.clear();
    for (NodeId id : s.tree.stack_order()) order.push_back(s.entity_of[id]);
  }
  const bool moved = !w.query<Entity>(With<Node>{}, Changed<VisualOffset>{}).empty() ||
                     !w.query<Entity>(With<Node>{}, Changed<UiRenderLayer>{}).empty() ||
                     !w.removed<VisualOffset>().empty() || !w.removed<UiRenderLayer>().empty();
  if (layout_dirty || stack_dirty || visibility_dirty || moved) s.write_back(w, vp->scale_factor);
  s.viewport = *vp;
}

}  // namespace engine::ui
