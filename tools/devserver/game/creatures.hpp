// The creatures that show off how the client plays creatures, besides the
// patrolling wolves: wolves of different speeds on grounds of different
// speeds, one turning on the spot, one teleporting to and fro, two stacked on
// one tile, one resting under the shelter's roof (hidden by the roof from
// outside, in sight once the player steps under it), a wolf whose health
// changes, and one that walks out of the window, is removed there, and comes
// back. All of it is a fixed round, one beat per second.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/devserver/protocol/server_messages.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::game::creatures {

/// The agent ids of the show's creatures (the patrols use lower ones, the
/// players' own creatures higher ones).
inline constexpr std::uint16_t kFirstId = 200;
inline constexpr std::uint16_t kLastId = 299;

/// A creature entering the world facing south, with a wolf's health and,
/// unless `outfit` says otherwise, a wolf's look.
protocol::server::SpawnAgent spawn(std::uint16_t id, std::string_view name, protocol::Position at,
                                   std::uint16_t speed, std::uint8_t stack = 0,
                                   std::optional<protocol::Outfit> outfit = std::nullopt);

/// A creature of the show where it stands now.
struct Standing {
  std::uint16_t id;
  std::string_view name;
  protocol::Position position;
};

class Show {
 public:
  Show() = default;

  /// The show's creatures as they enter the world.
  std::vector<protocol::ServerMessage> start();
  /// One beat: steps, turns, teleports and life. A walker never steps onto
  /// `player`.
  std::vector<protocol::ServerMessage> beat(protocol::Position player);
  /// Whether a show creature stands on `p`.
  bool occupies(protocol::Position p) const;
  /// The creatures in the world now, lowest of a stack first.
  std::vector<Standing> standing() const;

 private:
  struct Walker {
    std::uint16_t id;
    protocol::Position position;
    std::size_t next = 0;
  };
  std::uint32_t beats_ = 0;
  std::vector<Walker> walkers_;
  protocol::Position blinker_;
  bool roamer_here_ = true;
};

}  // namespace devserver::game::creatures
