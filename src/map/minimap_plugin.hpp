// The minimap window's plugin: the window is built on entering the game,
// after the in-game screen and before the equipment window, so it stands
// above it in the right-hand dock; its image follows the player every frame
// of the game.
#pragma once

#include <engine/app/plugin.hpp>

namespace map {

/// Registers the minimap window's two systems.
class MinimapPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace map
