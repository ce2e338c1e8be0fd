// A window's title in its title bar: always one line inside the bar. The
// title's node takes the room the buttons leave, whatever the text; a title
// too wide for that room is cut at a character and ends with an ellipsis.
// The fit is made from the node's last laid-out width, so a new or resized
// window shows its cut title from the frame after its first layout, and
// until then its text is clipped at the node's edge.
#pragma once

#include <string>
#include <string_view>

#include <engine/ecs/world.hpp>
#include <engine/ui/measure.hpp>

namespace game_ui::window {

/// On a window's title text: the whole title, and what the shown text was
/// fitted to.
struct WindowTitle {
  std::string full;
  /// The content width (physical pixels), scale and whole-title width the
  /// shown text was fitted for; negative before the first fit.
  float width = -1;
  float scale = 0;
  float full_width = -1;
};

/// The ellipsis a cut title ends with.
inline constexpr std::string_view kEllipsis = "\u2026";

/// `title` when it fits `width` physical pixels in `style` at `scale`; else
/// its longest start, cut between characters and without trailing spaces,
/// that fits with `kEllipsis` after it (the ellipsis alone when nothing does).
std::string fit_title(std::string_view title, float width, engine::ui::TextMeasurer& measurer,
                      const engine::ui::TextStyle& style, float scale);

/// PostUpdate, before the UI's content step: gives every title text whose
/// width, scale or font changed the text that fits it.
void fit_window_titles(engine::World& world);

}  // namespace game_ui::window
