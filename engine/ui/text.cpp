#include <engine/ui/text.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <engine/assets/server.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/text/measurer.hpp>

namespace engine::ui {

namespace detail {

struct FontTable {
  struct Slot {
    assets::Handle<assets::FontData> handle;
    std::shared_ptr<const text::Font> face;
    bool failed = false;
  };
  // Slot i holds font id i + 1; id 0 is the default font.
  std::vector<Slot> slots;
  std::unordered_map<assets::AssetId, FontId> by_asset;
  // Makes faces for apps without a shared atlas; its glyph pages stay unused.
  text::FontAtlas own{16};

  std::shared_ptr<const text::Font> face(FontId id) const {
    if (id == 0) return text::default_font();
    if (id > slots.size()) return nullptr;
    return slots[id - 1].face;
  }
};

}  // namespace detail

UiFonts::UiFonts() : table_(std::make_shared<detail::FontTable>()) {}

FontId UiFonts::id(const assets::Handle<assets::FontData>& handle) {
  if (handle.id() == 0) return 0;
  auto [it, inserted] = table_->by_asset.try_emplace(handle.id(), 0);
  if (inserted) {
    table_->slots.push_back({handle, nullptr, false});
    it->second = static_cast<FontId>(table_->slots.size());
  }
  return it->second;
}

std::shared_ptr<const text::Font> UiFonts::face(FontId id) const { return table_->face(id); }

std::shared_ptr<const text::Font> UiFonts::measuring_face(FontId id) const {
  auto face = table_->face(id);
  return face ? face : text::default_font();
}

bool UiFonts::load_arrived(const assets::AssetServer* server, text::FontAtlas* atlas) {
  text::FontAtlas& fonts = atlas ? *atlas : table_->own;
  bool any = false;
  for (auto& slot : table_->slots) {
    if (slot.face || slot.failed) continue;
    // An unusable font was logged by the atlas; texts in it keep their
    // default-font size and draw nothing.
    const text::FontLookup found = fonts.font(server, slot.handle);
    if (found.status == text::FontStatus::Ready) {
      slot.face = found.font;
      any = true;
    } else if (found.status == text::FontStatus::Unusable) {
      slot.failed = true;
    }
  }
  return any;
}

text::TextStyle engine_text_style(std::shared_ptr<const text::Font> face, float size,
                                  text::FontWeight weight, TextWrap wrap, text::Justify justify,
                                  bool antialias, float scale, Size visible) {
  text::TextStyle style;
  style.font = std::move(face);
  style.size = size * scale;
  style.weight = weight;
  style.antialias = antialias;
  style.justify = justify;
  style.line_break = wrap == TextWrap::Word ? text::LineBreak::WordWrap : text::LineBreak::NoWrap;
  style.visible_width = visible.width;
  style.visible_height = visible.height;
  return style;
}

std::size_t FontMeasurer::KeyHash::operator()(const KeyView& k) const noexcept {
  std::size_t h = std::hash<std::string_view>{}(k.text);
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); };
  mix(k.params.font);
  mix(k.params.weight);
  mix(static_cast<std::size_t>(k.params.wrap));
  mix(std::hash<float>{}(k.params.size));
  mix(std::hash<float>{}(k.params.max_width));
  mix(std::hash<float>{}(k.params.scale));
  mix(std::hash<float>{}(k.params.visible.width));
  mix(std::hash<float>{}(k.params.visible.height));
  return h;
}

FontMeasurer::FontMeasurer(const UiFonts& fonts, std::size_t cache_limit)
    : table_(fonts.table()), limit_(cache_limit), next_sweep_(cache_limit) {}

Size FontMeasurer::measure(std::string_view text, const TextStyle& style, float max_width,
                           float scale) {
  // A width the text ignores must not split the cache; NaN keys never match,
  // so an unusable width counts as none.
  if (style.wrap == TextWrap::None || !std::isfinite(max_width)) {
    max_width = std::numeric_limits<float>::infinity();
  }
  // Keyed by the face actually used, so a text measured with the default
  // face while its own font was loading is measured again once it arrives.
  auto face = table_->face(style.font);
  if (!face) face = text::default_font();
  if (!face) return {};
  const Params params{face->id(), style.weight, style.wrap,   style.font_size,
                      max_width,  scale,        style.visible};
  if (auto it = cache_.find(KeyView{text, params}); it != cache_.end()) {
    it->second.used = sweep_;
    return it->second.size;
  }
  const text::TextStyle ts = engine_text_style(
      std::move(face), style.font_size, static_cast<text::FontWeight>(style.weight), style.wrap,
      text::Justify::Left, true, scale, style.visible);
  const std::optional<float> limit =
      std::isfinite(max_width) ? std::optional<float>(max_width) : std::nullopt;
  const text::Size measured = text::TextMeasurer{}.measure(text, ts, limit);
  const Size out{measured.width, measured.height};
  cache_.emplace(Key{std::string(text), params}, Entry{out, sweep_});
  if (cache_.size() > next_sweep_) {
    // Forget what was not asked for since the previous sweep. When the
    // working set itself is larger, wait until the cache doubles before the
    // next sweep so that sweeping never runs on every miss.
    std::erase_if(cache_, [this](const auto& e) { return e.second.used != sweep_; });
    ++sweep_;
    next_sweep_ = std::max(limit_, cache_.size() * 2);
  }
  return out;
}

}  // namespace engine::ui
