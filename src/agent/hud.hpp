// The look and upkeep of creature names and bars: the five band colours,
// the bar fills' ratios and bands, the labels' bands and colours, and the
// name and bar options. The band and fill systems serve both the bars above
// creatures (sprites) and the top panel's bars (UI nodes); which applies is
// decided by what the entity carries. No ratio written here is ever NaN or
// infinite: a maximum of 0 gives an empty bar.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <engine/render/types.hpp>

namespace engine {
class World;
}

namespace agent::hud {

/// The colour of health band 0 (red) to 4 (green); a band past 4 is green.
engine::render::Color band_color(std::uint8_t band);

/// The mana fill's colour.
inline constexpr engine::render::Color kManaColor{0.0F, 0.0F, 0.7F, 1.0F};

/// A full fill's length and every fill's thickness.
inline constexpr float kFillLength = 29.0F;
inline constexpr float kFillThickness = 2.0F;

/// The most characters a name label shows; real names are far shorter.
inline constexpr std::size_t kNameLabelChars = 40;

/// The text of a creature's name label: one line (line breaks and other
/// control characters become spaces), cut after `kNameLabelChars` characters
/// with an ellipsis (logged once). Only the start of the name is ever
/// decoded, so a name of any length costs what a short one does.
std::string name_label_text(std::string_view name);

/// Writes every bar ratio of creatures whose health or mana changed.
void update_hud_bar_ratios(engine::World& world);
/// The band of every fill with a band whose ratio changed.
void update_hud_bar_health_state(engine::World& world);
/// The background colour of UI bar fills whose band changed.
void update_hud_bar_colors(engine::World& world);
/// The width (percent of the parent) of UI bar fills whose ratio changed.
void resize_hud_fill(engine::World& world);
/// The label's band from the creature's health, written when it differs.
void update_display_name_health_state(engine::World& world);
/// The label's text colour when its band changed.
void update_display_name_color(engine::World& world);
/// Shows or hides names and bars by the options, on a change of the options
/// or for a new heads-up set.
void apply_hud_settings(engine::World& world);
/// Shows a creature's heads-up root only on the player's floor inside the
/// visible window; nothing without exactly one player creature.
void update_hud_visibility(engine::World& world);

}  // namespace agent::hud
