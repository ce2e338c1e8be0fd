// The types of a game session, the stretch of `GameState::InGame`: why it
// ended, the marker that input must stop while a death or lost-connection
// dialog waits, the character the player chose, and the set every
// subsystem's clean-up joins. Leaving `InGame` runs that set once; after it
// no state of the ended session survives.
#pragma once

#include <cstdint>

#include <fmt/format.h>

#include <engine/util/enum_format.hpp>

namespace engine {
class World;
}

namespace core::session {

enum class SessionEndReason : std::uint8_t { Logout, Disconnected, Died };

/// Triggered to end the running game session.
struct EndGameSession {
  SessionEndReason reason = SessionEndReason::Logout;
};

/// Present while a death or lost-connection dialog waits for its button.
struct SessionEnding {};

/// The id of the character chosen in the character list.
struct ActiveCharacter {
  std::uint32_t id = 0;
};

/// The set of the clean-up systems run on leaving `InGame`; its members have
/// no order among themselves.
struct SessionCleanup {};

/// The core's clean-up: the ping value back to 0 at once, then (deferred) a
/// fresh ping timer, an empty spell book, no cooldowns, no status flags and
/// no active character.
void cleanup_session(engine::World& world);

}  // namespace core::session

/// Debug form: the value's name.
template <>
struct fmt::formatter<core::session::SessionEndReason>
    : engine::EnumNameFormatter<core::session::SessionEndReason> {};
