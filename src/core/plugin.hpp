// The core's plugin: the one place where the core's resources, observers and
// systems are registered with their schedules, sets, orderings and run
// conditions, so the core's frame contract reads in one screen. Resources
// get their first values only when absent: one inserted earlier is kept.
#pragma once

#include <engine/app/plugin.hpp>

namespace core {

/// The core's systems that run only in the game; the plugin gates the set
/// with `in_state(GameState::InGame)` in every schedule it uses.
struct InGameSet {};

/// Registers the ping, the spell book and cooldowns, the status flags, the
/// sheet-eviction bookkeeping, the asset loading at start, sprite animation,
/// sheet eviction, the effect records and materials, the screen messages,
/// and the core's session clean-up.
class CorePlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace core
