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
  float size = 0;
  text::FontWeight weight = text::FontWeight::Normal;
  text::Justify justify = text::Justify::Left;
  TextWrap wrap = TextWrap::Word;
  bool antialias = true;
  float width = 0;
  Size visible{};
  friend bool operator==(const TextParams&, const TextParams&) = default;
};

struct CachedText {
  std::string text;
  TextParams params;
  std::shared_ptr<const text::TextLayout> layout;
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

Rect grown(const Rect& r, float by) {
  return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}};
}

}  // namespace

Corners resolve_corners(const BorderRadius& radius, Size size, float scale) {
  const float shorter = std::max(0.0f, std::min(size.width, size.height));
  const auto one = [&](Length l) {
    float v = 0;
    if (l.kind == Length::Kind::Px) v = l.value * scale;
    if (l.kind == Length::Kind::Percent) v = l.value / 100.0f * shorter;
    return std::isfinite(v) ? std::clamp(v, 0.0f, shorter / 2) : 0.0f;
  };
  return {one(radius.top_left), one(radius.top_right), one(radius.bottom_right),
          one(radius.bottom_left)};
}

struct UiDrawListSystem::State {
  std::unordered_map<Entity, CachedText> texts;
  std::uint64_t frame = 0;

  // The layout of `e`'s text, kept while text and parameters stay the same
  // (compared in place: an unchanged text costs no copy).
  template <class MakeStyle>
  std::shared_ptr<const text::TextLayout> layout(Entity e, std::string_view text,
                                                 const TextParams& params, MakeStyle&& make_style) {
    CachedText& slot = texts[e];
    slot.frame = frame;
    if (!slot.layout || slot.params != params || slot.text != text) {
      slot.text.assign(text);
      slot.params = params;
      slot.layout = std::make_shared<const text::TextLayout>(
          text::layout_text(text, make_style(), params.width));
    }
    return slot.layout;
  }
};

UiDrawListSystem::UiDrawListSystem() : state_(std::make_unique<State>()) {}
UiDrawListSystem::~UiDrawListSystem() = default;
UiDrawListSystem::UiDrawListSystem(UiDrawListSystem&&) noexcept = default;
UiDrawListSystem& UiDrawListSystem::operator=(UiDrawListSystem&&) noexcept = default;

void UiDrawListSystem::operator()(World& w) {
  State& s = *state_;
  ++s.frame;
  if (!w.has_resource<UiDrawList>()) w.insert_resource(UiDrawList{});
  std::vector<UiDrawItem>& items = w.res_mut<UiDrawList>().edit().items;
  items.clear();
  const auto* stack = w.resource<UiStack>();
  if (!stack) return;
  const auto* viewport = w.resource<UiViewport>();
  const float scale = viewport ? viewport->scale_factor : 1.0f;
  // No text shows more than fits the window: the layout measured no more.
  const Size visible =
      viewport && viewport->physical().width > 0 && viewport->physical().height > 0
          ? viewport->physical()
          : Size{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  UiFonts& fonts = w.init_resource<UiFonts>();
  const auto* server = w.resource<assets::AssetServer>();
  const auto* focus = w.resource<InputFocus>();
  const auto* time = w.resource<Time>();
  const double elapsed = time ? std::chrono::duration<double>(time->elapsed()).count() : 0.0;
  auto* measurer_res = w.resource<UiTextMeasurer>();
  const auto* hooks = w.resource<UiTextHooks>();
  TextMeasurer* measurer = measurer_res ? measurer_res->measurer.get() : nullptr;

  for (Entity e : stack->order) {
    const auto* c = w.get<ComputedNode>(e);
    if (!c || !c->visible) continue;
    const Rect box = c->rect();
    if (!(box.width() > 0 && box.height() > 0)) continue;
    if (c->clip) {
      // A node wholly cut off (a chat line scrolled out of view) gives
      // nothing; its outline, drawn outside the box, counts.
      const auto* o = w.get<Outline>(e);
      const float reach = o ? std::max(0.0f, (o->offset + o->width) * scale) : 0.0f;
      const Rect seen = c->clip->intersect(grown(box, reach));
      if (!(seen.width() > 0 && seen.height() > 0)) continue;
    }
    const auto push = [&](UiPrimitive p, const std::optional<Rect>& clip) {
      items.push_back(UiDrawItem{e, c->render_layer, clip, std::move(p)});
    };

    const auto* radius_c = w.get<BorderRadius>(e);
    const Corners radius = radius_c ? resolve_corners(*radius_c, c->size, scale) : Corners{};
    const auto* bg = w.get<BackgroundColor>(e);
    const Color fill = bg ? bg->color : Color::transparent();
    const auto* bc = w.get<BorderColor>(e);
    const bool border = bc && c->border != Sides{} && any_shows(*bc);
    const auto* gradients = w.get<BackgroundGradient>(e);
    const auto* image = w.get<UiImage>(e);

    std::optional<UiImageQuad> quad;
    if (image && server) {
      if (const assets::Image* pixels = server->get(image->image)) {
        if (const auto shown = shown_rect(*image, pixels->width(), pixels->height())) {
          const auto fw = static_cast<float>(pixels->width());
          const auto fh = static_cast<float>(pixels->height());
          quad = UiImageQuad{
              c->padding_rect(),
              image->image,
              UvRect::from_pixels(static_cast<float>(shown->x), static_cast<float>(shown->y),
                                  static_cast<float>(shown->width),
                                  static_cast<float>(shown->height), fw, fh),
              image->tint,
              image->mode == ImageMode::Tile,
              Size{static_cast<float>(shown->width) * image->tile_scale * scale,
                   static_cast<float>(shown->height) * image->tile_scale * scale}};
        }
      }
    }

    // Background, gradients and image lie under the border; without the
    // middle two, one box draws fill and border together.
    const bool layered = quad || (gradients && !gradients->gradients.empty());
    if (!layered) {
      if (shows(fill) || border)
        push(UiBox{box, fill, border ? c->border : Sides{}, bc ? *bc : BorderColor{}, radius},
             c->clip);
    } else {
      if (shows(fill)) push(UiBox{box, fill, {}, {}, radius}, c->clip);
      if (gradients)
        for (const Gradient& g : gradients->gradients)
          push(UiGradientFill{box, radius, g}, c->clip);
      if (quad) push(*quad, c->clip);
      if (border) push(UiBox{box, Color::transparent(), c->border, *bc, radius}, c->clip);
    }

    const Rect content = c->content_rect();
    if (const auto* t = w.get<UiText>(e)) {
      if (auto face = fonts.face(fonts.id(t->font))) {
        // Lines that would start below the box are not drawn: a text never
        // spills out under its box, however long.
        const Size shown{visible.width, std::min(visible.height, std::max(0.0f, content.height()))};
        // One pixel of slack: edges are rounded to whole pixels, which can
        // make the box a fraction narrower than the measured text.
        const TextParams params{face->id(),
                                t->size * scale,
                                t->weight,
                                t->justify,
                                t->wrap,
                                t->antialias,
                                std::max(0.0f, content.width()) + 1.0f,
                                shown};
        const auto style = [&] {
          return engine_text_style(face, t->size, t->weight, t->wrap, t->justify, t->antialias,
                                   scale, shown);
        };
        auto layout = s.layout(e, t->text, params, style);
        if (hooks) {
          const UiTextView view{e, *c, *layout, content.min, t->color, scale};
          for (const UiTextHook& hook : hooks->hooks) hook(w, view, items);
        }
        push(UiGlyphRun{content.min, std::move(layout), t->color}, c->clip);
      }
    }

    if (const auto* input = w.get<TextInput>(e)) {
      const auto* value = w.get<TextInputValue>(e);
      const auto* cursor = w.get<TextInputCursor>(e);
      if (value && cursor) {
        const Rect pad = c->padding_rect();
        const std::optional<Rect> inside = c->clip ? c->clip->intersect(pad) : pad;
        const FontId font = fonts.id(input->font);
        EditState state{value->text, cursor->caret, cursor->anchor};
        sanitize(state);
        bool prompt = false;
        const std::string shown = shown_text(*input, *value, &prompt);
        // Offsets into what is shown: the same text, or one bullet per character.
        const auto shown_prefix = [&](std::size_t byte) {
          const std::string_view before = std::string_view(state.text).substr(0, byte);
          return input->masked ? bullets(code_point_count(before)) : std::string(before);
        };
        const auto x_at = [&](std::size_t byte) {
          if (prompt || byte == 0 || !measurer) return 0.0f;
          const TextStyle style{font, input->size, static_cast<std::uint16_t>(input->weight),
                                TextWrap::None, visible};
          return measurer
              ->measure(shown_prefix(byte), style, std::numeric_limits<float>::infinity(), scale)
              .width;
        };
        const bool focused = focus && focus->is(e);
        if (focused && state.has_selection() && shows(input->selection_color)) {
          const auto [first, last] = state.selection();
          push(flat_box({{content.min.x + x_at(first), content.min.y},
                         {content.min.x + x_at(last), content.max.y}},
                        input->selection_color),
               inside);
        }
        if (auto face = fonts.face(font); face && !shown.empty()) {
          const TextParams params{face->id(),
                                  input->size * scale,
                                  input->weight,
                                  text::Justify::Left,
                                  TextWrap::None,
                                  true,
                                  std::numeric_limits<float>::infinity(),
                                  visible};
          const auto style = [&] {
            return engine_text_style(face, input->size, input->weight, TextWrap::None,
                                     text::Justify::Left, true, scale, visible);
          };
          push(UiGlyphRun{content.min, s.layout(e, shown, params, style),
                          prompt ? input->prompt_color : input->color},
               inside);
        }
        if (focused && input->enabled && caret_on(*input, elapsed) && shows(input->caret_color)) {
          const float x = content.min.x + x_at(state.caret);
          push(flat_box({{x, content.min.y}, {x + std::max(1.0f, scale), content.max.y}},
                        input->caret_color),
               inside);
        }
      }
    }

    if (const auto* o = w.get<Outline>(e); o && o->width > 0 && shows(o->color)) {
      const float width = o->width * scale;
      const float out = o->offset * scale + width;
      const auto round_out = [out](float r) { return r > 0 ? r + out : 0.0f; };
      push(UiBox{grown(box, out), Color::transparent(), Sides{width, width, width, width},
                 BorderColor::all(o->color),
                 Corners{round_out(radius.top_left), round_out(radius.top_right),
                         round_out(radius.bottom_right), round_out(radius.bottom_left)}},
           c->clip);
    }
  }

  std::erase_if(s.texts, [&s](const auto& entry) { return entry.second.frame != s.frame; });
}

}  // namespace engine::ui
