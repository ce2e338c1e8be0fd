// Player control's plugin: the one place where the subsystem's resources,
// systems and observers are registered with their schedules, order and run
// conditions. Keyboard and walking stop while a session is ending.
#pragma once

#include <engine/app/plugin.hpp>

namespace player {

/// Registers the own character, keys, walking, intents, targeting, the
/// combat target and spell casts.
class PlayerPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace player
