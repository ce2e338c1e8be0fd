// One game session as the server plays it, apart from its connection: the
// first frame must be a login with a game token the web site issued, else a
// login error ends it. Then the player is described with the world around
// him, walks where the ground allows, moves things about, has his pings
// answered and his local and channel chat echoed, while the wolves walk
// their rounds. Each input returns the frames to send and whether, and how,
// the connection ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/devserver/accounts.hpp"
#include "tools/devserver/game/backpack.hpp"
#include "tools/devserver/game/chat.hpp"
#include "tools/devserver/game/creatures.hpp"
#include "tools/devserver/game/ground.hpp"
#include "tools/devserver/game/merchant.hpp"
#include "tools/devserver/game/play.hpp"
#include "tools/devserver/game/progress.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/devserver/protocol/client_messages.hpp"
#include "tools/devserver/protocol/server_messages.hpp"
#include "tools/devserver/script.hpp"
#include "tools/devserver/transcript.hpp"

namespace devserver::game {

/// How the connection ends after the frames of an output.
enum class Ending {
  /// It goes on.
  None,
  /// TLS close-notify, then the socket is closed.
  Close,
  /// The socket is closed without close-notify.
  Drop,
};

struct Output {
  /// Whole frames, in the order they go out.
  std::vector<std::vector<std::uint8_t>> frames;
  Ending ending = Ending::None;
  /// This input logged the player in: the wolves' and the script's clocks start now.
  bool logged_in = false;
};

/// How often every wolf takes its next step.
inline constexpr std::chrono::milliseconds kWolfStepInterval{1000};

class Session {
 public:
  /// `number` names the session in the transcript and the log.
  Session(int number, accounts::Accounts& accounts, const script::Script& script,
          Transcript& transcript);

  /// One frame's body as received (opcode and fields).
  Output on_frame(std::span<const std::uint8_t> body);
  /// Every wolf takes the next step of its round, when the tile is free.
  Output on_wolf_step();
  /// Tells a player who sees it that the landscape's coming-and-going tile changed.
  Output on_landscape_change();
  /// The next round of the chat's chatter.
  Output on_chatter();
  /// Runs the script's step `index` (one of its `after` steps).
  Output on_script_step(std::size_t index);

  bool logged_in() const { return character_.has_value(); }
  int number() const { return number_; }

 private:
  struct Wolf {
    std::size_t patrol;
    protocol::Position position;
    std::size_t next = 0;
  };

  void log_in(const protocol::client::Login& login, Output& out);
  void answer(const protocol::ClientMessage& request, Output& out);
  void walk(protocol::WalkDirection direction, Output& out);
  void say(const protocol::client::Say& say, Output& out);
  bool occupied(protocol::Position p) const;
  /// The tiles as this session's moves left them.
  world::TileSource tiles() const;
  play::Scene scene() const;
  void run_steps(script::Trigger::Kind kind, std::string_view request, Output& out) const;
  void run(const script::Step& step, Output& out) const;

  int number_;
  accounts::Accounts& accounts_;
  const script::Script& script_;
  Transcript& transcript_;
  std::optional<accounts::Character> character_;
  Progress progress_;
  merchant::Purse purse_;
  protocol::Position position_;
  std::vector<Wolf> wolves_;
  play::PlayerActions actions_;
  creatures::Show show_{0};
  backpack::Backpack backpack_;
  ground::Ground ground_;
  chat::Chatter chat_;
};

/// The agent id of a character's own creature.
std::uint16_t player_agent_id(std::uint32_t character_id);

/// Appends one encoded message to an output.
void send(Output& out, const protocol::ServerMessage& message);

}  // namespace devserver::game
