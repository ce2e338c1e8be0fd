/*
 * Shortens window titles to the width of their title node, ending a cut one with an ellipsis. Each
 * frame the system compares node width, scale and full-title width with the values stored in
 * WindowTitle, and searches for a new cut when one differs. Cuts are made from the stored full
 * title, not from the text on show, so letters come back when the window widens.
 */
#include "game_ui/window/title.hpp"

#include <cstddef>
#include <limits>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/text/utf8.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

namespace game_ui::window {

namespace {

using namespace engine::ui;

// The infinite limit keeps the available width from affecting the result, so this is the text's
// natural width.
float width_of(TextMeasurer& measurer, std::string_view text, const TextStyle& style, float scale) {
  return measurer.measure(text, style, std::numeric_limits<float>::infinity(), scale).width;
}

}  // namespace

std::string fit_title(std::string_view title, float width, TextMeasurer& measurer,
                      const TextStyle& style, float scale) {
  if (width_of(measurer, title, style, scale) <= width) return std::string(title);
  // The places a cut may fall: before each character after the first.
  std::vector<std::size_t> cuts;
  // Positions are byte offsets, and skipping continuation bytes keeps a multi-byte UTF-8 character
  // from being split.
  for (std::size_t i = 1; i < title.size(); ++i)
    if (!engine::text::is_continuation_byte(title[i])) cuts.push_back(i);
  const auto shown = [&](std::size_t cut) {
    // Drops spaces before the ellipsis, so a cut after a word and its space leaves no gap.
    std::string_view start = title.substr(0, cut);
    while (!start.empty() && start.back() == ' ') start.remove_suffix(1);
    return std::string(start) + std::string(kEllipsis);
  };
  // The longest start that fits: widths grow with the start, so halve.
  std::size_t fits = 0;  // how many cuts are known to fit
  std::size_t lo = 0, hi = cuts.size();
  // The first lo cuts fit and those beyond hi do not. Rounding mid up guarantees progress: with lo
  // 0 and hi 1 it tries 1, where rounding down would repeat 0 forever. If 3 of 5 cuts fit, it
  // tries 3, then 4, and stops at 3.
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (width_of(measurer, shown(cuts[mid - 1]), style, scale) <= width) {
      fits = mid;
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // The bare ellipsis is returned even when it is itself wider than the room.
  return fits == 0 ? std::string(kEllipsis) : shown(cuts[fits - 1]);
}

void fit_window_titles(engine::World& world) {
  const auto* text = world.resource<UiTextMeasurer>();
  if (!text || !text->measurer) return;
  TextMeasurer& measurer = *text->measurer;
  auto& fonts = world.init_resource<UiFonts>();
  for (auto [title, shown, node] : world.query<WindowTitle, UiText, const ComputedNode>()) {
    // Skipping a hidden node leaves its stored values alone, and a scale of zero would break the
    // division below.
    if (!node.displayed || node.inverse_scale_factor <= 0) continue;
    const float scale = 1.0f / node.inverse_scale_factor;
    const float width = node.content_rect().width();
    const TextStyle style{fonts.id(shown->font), shown->size,
                          static_cast<std::uint16_t>(shown->weight), TextWrap::None};
    // The whole title's width changes when the real font arrives.
    const float full_width = width_of(measurer, title->full, style, scale);
    if (title->width == width && title->scale == scale && title->full_width == full_width) continue;
    auto& fitted = title.edit();
    fitted.width = width;
    fitted.scale = scale;
    fitted.full_width = full_width;
    std::string cut = fit_title(fitted.full, width, measurer, style, scale);
    if (cut != shown->text) shown.edit().text = std::move(cut);
  }
}

}  // namespace game_ui::window
