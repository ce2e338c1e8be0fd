// The top panel's health and mana bars: the builder of one bar (a sunken
// frame holding a fill and a "current/max" text), the resource naming the
// parts to update, and the system that keeps them in step with the player's
// health and mana. The fills' widths and the health fill's colour follow
// their `HudBar` through the creatures' bar systems.
#pragma once

#include <utility>

#include <engine/ecs/world.hpp>

#include "game_ui/assets.hpp"

namespace game_ui::toppanel {

/// Marks the top panel of the in-game screen.
struct TopPanel {};

/// The bars' fills and texts, health first. Present while the in-game screen is.
struct BarEntities {
  engine::Entity health_fill;
  engine::Entity health_text;
  engine::Entity mana_fill;
  engine::Entity mana_text;
};

/// Builds one bar under `parent` and gives its (fill, text). The health bar
/// takes its colour from the health band, the mana bar is blue; the overlay
/// picture is tinted white with `overlay_alpha`.
std::pair<engine::Entity, engine::Entity> spawn_ui_bar(engine::Entity parent,
                                                       engine::Commands& commands, bool is_health,
                                                       float overlay_alpha,
                                                       const assets::GameUiAssets& ui);

/// Update system: when the player's health or mana changed, both bars get
/// their ratio and their "current/max" text again.
void update_bar(engine::World& world);

}  // namespace game_ui::toppanel
