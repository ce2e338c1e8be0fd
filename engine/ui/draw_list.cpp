/*
 * Builds the frame's flat list of UI primitives from the computed nodes, in the order given by
 * `UiStack`. A run gathers the resources it needs into a `DrawFrame`, then takes the entities one
 * by one and pushes background, text, text field and outline. Style lengths are multiplied by the
 * viewport's scale factor on the way, while computed rectangles are used as they are. Text layouts
 * live on between runs in a cache keyed by entity, and those a run did not use are dropped at its
 * end.
 */
#include <engine/ui/draw_list.hpp>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <unordered_map>

#include <engine/assets/server.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>

namespace engine::ui {

namespace {

// What a text's layout depends on besides its characters.
struct TextParams {
  text::FontId face = 0;
  // Already multiplied by the scale factor, so a new scale makes the cached layout stale as well.
  float size = 0;
  text::FontWeight weight = text::FontWeight::Normal;
  text::Justify justify = text::Justify::Left;
  TextWrap wrap = TextWrap::Word;
  bool antialias = true;
  // Width handed to `layout_text`; infinite for text fields.
  float width = 0;
  // Limit passed on to the text style. It is compared too, so a resized window can cause a new
  // layout.
  Size visible{};
  friend bool operator==(const TextParams&, const TextParams&) = default;
};

// An entity's latest layout together with the text and parameters it was made from, which decide
// whether it can be used again.
struct CachedText {
  std::string text;
  TextParams params;
  std::shared_ptr<const text::TextLayout> layout;
  // Number of the run that last used this entry; the sweep at the end of a run compares it with
  // the current one.
  std::uint64_t frame = 0;
};

bool shows(Color c) { return c.a > 0; }

bool any_shows(const BorderColor& b) {
  return shows(b.top) || shows(b.right) || shows(b.bottom) || shows(b.left);
}

// A plain filled rectangle (selection, caret).
UiBox flat_box(Rect rect, Color fill) {
  UiBox b;
  b.rect = rect;
  b.fill = fill;
  return b;
}

// A negative `by` shrinks the rectangle, as an outline with a negative offset may ask for.
Rect grown(const Rect& r, float by) {
  return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}};
}

}  // namespace

// Pixels are scaled, percentages are taken of the shorter side, and other kinds give 0. For a 200
// by 40 box at scale 2, 8 px gives 16, 10 percent gives 4, and 50 px gives 100, which is cut to
// 20.
Corners resolve_corners(const BorderRadius& radius, Size size, float scale) {
  // Kept from going negative because `std::clamp` needs an upper bound that is not below its lower
  // one.
  const float shorter = std::max(0.0f, std::min(size.width, size.height));
  const auto one = [&](Length l) {
    float v = 0;
    if (l.kind == Length::Kind::Px) v = l.value * scale;
    if (l.kind == Length::Kind::Percent) v = l.value / 100.0f * shorter;
    // NaN and infinity become square corners. The limit of half the shorter side keeps two corners
    // on the same edge from overlapping.
    return std::isfinite(v) ? std::clamp(v, 0.0f, shorter / 2) : 0.0f;
  };
  return {one(radius.top_left), one(radius.top_right), one(radius.bottom_right),
          one(radius.bottom_left)};
}

namespace {

// What every node of one frame's list is drawn with.
struct DrawFrame {
  World& world;
  // Refers to the vector inside the `UiDrawList` resource, so that list must not be replaced while
  // nodes are being pushed.
  std::vector<UiDrawItem>& items;
  float scale = 1;
  // No text shows more than fits the window: the layout measured no more.
  Size visible{};
  UiFonts& fonts;
  // The pointers from here on are null when the world lacks the resource, so each use has to check
  // first.
  const assets::AssetServer* server = nullptr;
  const InputFocus* focus = nullptr;
  // Seconds on the frame clock, used for the caret's blinking; stays 0 without a `Time` resource.
  double elapsed = 0;
  TextMeasurer* measurer = nullptr;
  const UiTextHooks* hooks = nullptr;
};

// One node while its primitives are pushed.
struct NodeDraw {
  Entity entity;
  const ComputedNode& node;
  Rect box;
  Corners radius;

  // The clip is a parameter because text fields cut their items to the padding box, which is
  // tighter than the node's own clip.
  void push(DrawFrame& f, UiPrimitive p, const std::optional<Rect>& clip) const {
    f.items.push_back(UiDrawItem{entity, node.render_layer, clip, std::move(p)});
  }
};

DrawFrame frame_of(World& w, std::vector<UiDrawItem>& items) {
  const auto* viewport = w.resource<UiViewport>();
  const auto* time = w.resource<Time>();
  const auto* measurer = w.resource<UiTextMeasurer>();
  // A viewport without area sets no limit: the visible size becomes infinite instead of zero,
  // which would leave no room for text.
  const bool sized = viewport && viewport->physical().width > 0 && viewport->physical().height > 0;
  // The initialisers are positional and must follow the member order of `DrawFrame`.
  return DrawFrame{
      w,
      items,
      viewport ? viewport->scale_factor : 1.0f,
      sized ? viewport->physical()
            : Size{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()},
      w.init_resource<UiFonts>(),
      w.resource<assets::AssetServer>(),
      w.resource<InputFocus>(),
      time ? std::chrono::duration<double>(time->elapsed()).count() : 0.0,
      measurer ? measurer->measurer.get() : nullptr,
      w.resource<UiTextHooks>()};
}

// A node wholly cut off (a chat line scrolled out of view) gives nothing;
// its outline, drawn outside the box, counts.
bool clipped_away(const DrawFrame& f, Entity e, const ComputedNode& c, const Rect& box) {
  if (!c.clip) return false;
  const auto* o = f.world.get<Outline>(e);
  // An outline 2 wide at offset 3 and scale 2 reaches 10 pixels beyond the box; a negative sum
  // counts as no reach.
  const float reach = o ? std::max(0.0f, (o->offset + o->width) * f.scale) : 0.0f;
  const Rect seen = c.clip->intersect(grown(box, reach));
  // Written as a negation so that a NaN extent counts as cut off.
  return !(seen.width() > 0 && seen.height() > 0);
}

// The node's image over its padding box, once its pixels are loaded.
std::optional<UiImageQuad> image_quad(const DrawFrame& f, const NodeDraw& n) {
  const auto* image = f.world.get<UiImage>(n.entity);
  if (!image || !f.server) return std::nullopt;
  const assets::Image* pixels = f.server->get(image->image);
  if (!pixels) return std::nullopt;
  // The shown part can be smaller than the image, so the texture coordinates need both its
  // rectangle and the full size.
  const auto shown = shown_rect(*image, pixels->width(), pixels->height());
  if (!shown) return std::nullopt;
  const auto fw = static_cast<float>(pixels->width());
  const auto fh = static_cast<float>(pixels->height());
  // The last member is the size of one tile: a part 16 pixels wide at tile scale 2 and UI scale
  // 1.5 gives 48.
  return UiImageQuad{n.node.padding_rect(),
                     image->image,
                     UvRect::from_pixels(static_cast<float>(shown->x), static_cast<float>(shown->y),
                                         static_cast<float>(shown->width),
                                         static_cast<float>(shown->height), fw, fh),
                     image->tint,
                     image->mode == ImageMode::Tile,
                     Size{static_cast<float>(shown->width) * image->tile_scale * f.scale,
                          static_cast<float>(shown->height) * image->tile_scale * f.scale}};
}

// Background, gradients and image lie under the border; without the
// middle two, one box draws fill and border together.
void push_background(DrawFrame& f, const NodeDraw& n) {
  const ComputedNode& c = n.node;
  const auto* bg = f.world.get<BackgroundColor>(n.entity);
  const Color fill = bg ? bg->color : Color::transparent();
  const auto* bc = f.world.get<BorderColor>(n.entity);
  // A border counts only with a colour component, a width on some side and at least one edge that
  // shows.
  const bool border = bc && c.border != Sides{} && any_shows(*bc);
  const auto* gradients = f.world.get<BackgroundGradient>(n.entity);
  const std::optional<UiImageQuad> quad = image_quad(f, n);

  const bool layered = quad || (gradients && !gradients->gradients.empty());
  if (!layered) {
    // A node with neither fill nor border adds no item. When no edge shows, the widths are zeroed
    // so that the box is a plain fill.
    if (shows(fill) || border)
      n.push(f, UiBox{n.box, fill, border ? c.border : Sides{}, bc ? *bc : BorderColor{}, n.radius},
             c.clip);
    return;
  }
  if (shows(fill)) n.push(f, UiBox{n.box, fill, {}, {}, n.radius}, c.clip);
  if (gradients)
    for (const Gradient& g : gradients->gradients)
      n.push(f, UiGradientFill{n.box, n.radius, g}, c.clip);
  if (quad) n.push(f, *quad, c.clip);
  // `border` is true only when `bc` is not null, so the dereference holds.
  if (border) n.push(f, UiBox{n.box, Color::transparent(), c.border, *bc, n.radius}, c.clip);
}

void push_outline(DrawFrame& f, const NodeDraw& n) {
  const auto* o = f.world.get<Outline>(n.entity);
  // The negated comparison rejects a NaN width along with zero and negative ones.
  if (!o || !(o->width > 0) || !shows(o->color)) return;
  const float width = o->width * f.scale;
  // With offset 3, width 2 and scale 2 the rectangle grows by 10, and its border of 4 leaves a gap
  // of 6 around the node.
  const float out = o->offset * f.scale + width;
  // Rounded corners grow by the same distance, which keeps them concentric with the node's; square
  // corners stay square.
  const auto round_out = [out](float r) { return r > 0 ? r + out : 0.0f; };
  n.push(f,
         UiBox{grown(n.box, out), Color::transparent(), Sides{width, width, width, width},
               BorderColor::all(o->color),
               Corners{round_out(n.radius.top_left), round_out(n.radius.top_right),
                       round_out(n.radius.bottom_right), round_out(n.radius.bottom_left)}},
         n.node.clip);
}

}  // namespace

// What outlives a single run: the layouts by entity and the run counter that marks which of them
// were used.
struct UiDrawListSystem::State {
  std::unordered_map<Entity, CachedText> texts;
  std::uint64_t frame = 0;

  // The layout of `e`'s text, kept while text and parameters stay the same
  // (compared in place: an unchanged text costs no copy).
  template <class MakeStyle>
  std::shared_ptr<const text::TextLayout> layout(Entity e, std::string_view text,
                                                 const TextParams& params, MakeStyle&& make_style) {
    // Inserts an empty slot for a new entity; its null layout forces the build below.
    CachedText& slot = texts[e];
    // Set on a hit as well, or the sweep would drop a layout that is still in use.
    slot.frame = frame;
    if (!slot.layout || slot.params != params || slot.text != text) {
      slot.text.assign(text);
      slot.params = params;
      // Makes a new object instead of changing the old one, which earlier glyph runs may still
      // share. `make_style` is called only here, so a hit skips that work too.
      slot.layout = std::make_shared<const text::TextLayout>(
          text::layout_text(text, make_style(), params.width));
    }
    return slot.layout;
  }

  void push_node(DrawFrame& f, Entity e) {
    const auto* c = f.world.get<ComputedNode>(e);
    if (!c || !c->visible) return;
    const Rect box = c->rect();
    if (!(box.width() > 0 && box.height() > 0)) return;
    if (clipped_away(f, e, *c, box)) return;
    const auto* radius = f.world.get<BorderRadius>(e);
    const NodeDraw n{e, *c, box, radius ? resolve_corners(*radius, c->size, f.scale) : Corners{}};
    // The calls run from back to front: text goes over the background, and the outline comes last.
    push_background(f, n);
    push_text(f, n);
    push_text_input(f, n);
    push_outline(f, n);
  }

  void push_text(DrawFrame& f, const NodeDraw& n) {
    const auto* t = f.world.get<UiText>(n.entity);
    if (!t) return;
    auto face = f.fonts.face(f.fonts.id(t->font));
    // Without a face the node loses only its text; its other items are still pushed.
    if (!face) return;
    const Rect content = n.node.content_rect();
    // Lines that would start below the box are not drawn: a text never
    // spills out under its box, however long.
    const Size shown{f.visible.width, std::min(f.visible.height, std::max(0.0f, content.height()))};
    // One pixel of slack: edges are rounded to whole pixels, which can
    // make the box a fraction narrower than the measured text.
    const TextParams params{face->id(),
                            t->size * f.scale,
                            t->weight,
                            t->justify,
                            t->wrap,
                            t->antialias,
                            std::max(0.0f, content.width()) + 1.0f,
                            shown};
    const auto style = [&] {
      // Whatever is passed here must also be reflected in `params`, or a change to it would go on
      // using the old layout.
      return engine_text_style(face, t->size, t->weight, t->wrap, t->justify, t->antialias, f.scale,
                               shown);
    };
    auto laid = layout(n.entity, t->text, params, style);
    // Hooks run before the glyph run is pushed, so items they append come before the text in the
    // list. They also need `laid` before it is moved away.
    if (f.hooks) {
      const UiTextView view{n.entity, n.node, *laid, content.min, t->color, f.scale};
      for (const UiTextHook& hook : f.hooks->hooks) hook(f.world, view, f.items);
    }
    n.push(f, UiGlyphRun{content.min, std::move(laid), t->color}, n.node.clip);
  }

  // A text field: its selection under its text (or prompt), and its caret
  // over it while focused and blinked on, all shifted left by the field's
  // scroll and cut to its padding box.
  void push_text_input(DrawFrame& f, const NodeDraw& n) {
    const auto* input = f.world.get<TextInput>(n.entity);
    const auto* value = f.world.get<TextInputValue>(n.entity);
    const auto* cursor = f.world.get<TextInputCursor>(n.entity);
    if (!input || !value || !cursor) return;
    const Rect content = n.node.content_rect();
    const Rect pad = n.node.padding_rect();
    const std::optional<Rect> inside = n.node.clip ? n.node.clip->intersect(pad) : pad;
    const FontId font = f.fonts.id(input->font);
    // A local state for `sanitize` to work on, so the cursor component is not written while
    // drawing.
    EditState state{value->text, cursor->caret, cursor->anchor};
    sanitize(state);
    bool prompt = false;
    const std::string shown = shown_text(*input, *value, &prompt);
    const auto* scroll = f.world.get<TextInputScroll>(n.entity);
    // The prompt ignores the scroll. For a value, a scroll of 20 at scale 2 moves the text 40
    // pixels to the left, and a negative scroll counts as 0.
    const float shift = prompt || !scroll ? 0.0f : std::max(0.0f, scroll->x * f.scale);
    const float left = content.min.x - shift;
    // Distance from the text's left edge to a byte of the value. It is 0 for the prompt or without
    // a measurer, which puts the caret at the start.
    const auto x_at = [&](std::size_t byte) {
      if (prompt || !f.measurer) return 0.0f;
      return shown_width(*input, *value, byte, *f.measurer, f.fonts, f.scale);
    };
    const bool focused = f.focus && f.focus->is(n.entity);
    if (focused && state.has_selection() && shows(input->selection_color)) {
      const auto [first, last] = state.selection();
      n.push(f,
             flat_box({{left + x_at(first), content.min.y}, {left + x_at(last), content.max.y}},
                      input->selection_color),
             inside);
    }
    // Only the glyphs need a face and some text; an empty field still gets its caret below.
    if (auto face = f.fonts.face(font); face && !shown.empty()) {
      // Laid out as far as the field's right edge can show, scroll included.
      const Size visible{f.visible.width + shift, f.visible.height};
      // `visible` includes the shift, so scrolling a field in a sized window lays its text out
      // again.
      const TextParams params{face->id(),
                              input->size * f.scale,
                              input->weight,
                              text::Justify::Left,
                              TextWrap::None,
                              true,
                              std::numeric_limits<float>::infinity(),
                              visible};
      const auto style = [&] {
        return engine_text_style(face, input->size, input->weight, TextWrap::None,
                                 text::Justify::Left, true, f.scale, visible);
      };
      n.push(f,
             UiGlyphRun{{left, content.min.y},
                        layout(n.entity, shown, params, style),
                        prompt ? input->prompt_color : input->color},
             inside);
    }
    // Only the caret asks for `enabled`: a focused field that is disabled still shows its
    // selection.
    if (focused && input->enabled && caret_on(*input, f.elapsed) && shows(input->caret_color)) {
      const float x = left + x_at(state.caret);
      // The caret is as wide as the scale factor but at least one pixel: 1.5 at scale 1.5, and 1
      // at scale 0.5.
      n.push(f,
             flat_box({{x, content.min.y}, {x + std::max(1.0f, f.scale), content.max.y}},
                      input->caret_color),
             inside);
    }
  }
};

UiDrawListSystem::UiDrawListSystem() : state_(std::make_unique<State>()) {}
// Defaulted here, after the definition of `State`, because deleting it needs the complete type.
UiDrawListSystem::~UiDrawListSystem() = default;
// The moved-from system is left without a state and must not be run again unless another is
// assigned to it.
UiDrawListSystem::UiDrawListSystem(UiDrawListSystem&&) noexcept = default;
UiDrawListSystem& UiDrawListSystem::operator=(UiDrawListSystem&&) noexcept = default;

void UiDrawListSystem::operator()(World& w) {
  State& s = *state_;
  ++s.frame;
  if (!w.has_resource<UiDrawList>()) w.insert_resource(UiDrawList{});
  std::vector<UiDrawItem>& items = w.res_mut<UiDrawList>().edit().items;
  // Done before the stack is looked up, so a world without `UiStack` ends with an empty list and
  // not with the previous run's items.
  items.clear();
  const auto* stack = w.resource<UiStack>();
  if (!stack) return;
  DrawFrame f = frame_of(w, items);
  for (Entity e : stack->order) s.push_node(f, e);
  // Drops layouts of entities that drew no text in this run, such as removed, hidden or
  // scrolled-out ones; they are laid out afresh when they return.
  std::erase_if(s.texts, [&s](const auto& entry) { return entry.second.frame != s.frame; });
}

}  // namespace engine::ui
