// The creatures' plugin: the one place where the creature resources, systems
// and observers are registered with their schedules, order and conditions.
#pragma once

#include <engine/app/plugin.hpp>

namespace agent {

/// Registers creature spawning, steps, turns, teleports, drawing records and
/// heads-up upkeep.
class AgentPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace agent
