// One game session as the server plays it, apart from its connection: the
// first frame must be a login with a game token the web site issued, else a
// login error ends it. Then the player is described with the world around
// him, walks where the ground allows, moves things about, trades, has his
// pings answered and his local and channel chat echoed, while the wolves
// walk their rounds and fight whoever attacks them. A player whose hit
// points run out dies: he is told, and the session serves nothing but pings
// and the logout from then on (entering again starts a new one at the
// spawn). Each input returns the frames to send and whether, and how, the
// connection ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/devserver/accounts.hpp"
#include "tools/devserver/game/backpack.hpp"
#include "tools/devserver/game/chat.hpp"
#include "tools/devserver/game/combat.hpp"
#include "tools/devserver/game/creatures.hpp"
#include "tools/devserver/game/ground.hpp"
#include "tools/devserver/game/merchant.hpp"
#include "tools/devserver/game/play.hpp"
#include "tools/devserver/game/progress.hpp"
#include "tools/devserver/game/wolves.hpp"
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

/// How often the world beats: every wolf takes its next step, and the
/// fights and the statuses go on by one beat.
inline constexpr std::chrono::milliseconds kWolfStepInterval{1000};

class Session {
 public:
  /// `number` names the session in the transcript and the log.
  Session(int number, accounts::Accounts& accounts, const script::Script& script,
          Transcript& transcript);

  /// One frame's body as received (opcode and fields).
  Output on_frame(std::span<const std::uint8_t> body);
  /// One beat: every wolf takes its next step when the tile is free, the
  /// show goes on, blows and bites fall and the statuses count down.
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
  void log_in(const protocol::client::Login& login, Output& out);
  void answer(const protocol::ClientMessage& request, Output& out);
  void walk(protocol::WalkDirection direction, Output& out);
  void say(const protocol::client::Say& say, Output& out);
  void trade(const protocol::ClientMessage& request, Output& out);
  /// Whether a wolf, a character or a creature of the show stands on `p`.
  bool occupied(protocol::Position p) const;
  /// The same, wolves left out.
  bool taken_by_others(protocol::Position p) const;

  // The fights (session_combat.cpp).
  void fight(Output& out);
  /// Hurts the wolf, with a burst on its tile unless the blow showed its own.
  void strike(wolves::Wolf& wolf, std::uint32_t damage, Output& out, bool burst = true);
  void bitten(const wolves::Wolf& wolf, std::uint32_t damage, Output& out);
  /// Tells the player's hit points; at 0 he dies.
  void tell_health(Output& out);
  void heal_player(std::uint32_t points, Output& out);
  void cast(const protocol::client::CastSpell& request, Output& out);
  /// Casts when the player has the mana and the spell is ready; spends the mana.
  bool cast_for_mana(const protocol::client::CastSpell& request, Output& out);
  void after_rune(const protocol::client::UseItemWith& use, Output& out);
  /// The living wolf a spell or rune aimed at an agent or a tile hits, if in view.
  wolves::Wolf* wolf_aimed_at(std::optional<std::uint16_t> agent, protocol::Position tile);
  /// Tells the client the player's statuses and speed when they changed.
  void tell_condition(Output& out);
  void tell_mana(Output& out);
  /// Queues a line for the player; one is posted a beat, so each can be
  /// read before the next takes its place on the screen.
  void notify(std::string text, Output& out);
  void post_notice(Output& out);
  void record_progress(const std::vector<protocol::ServerMessage>& messages, Output& out);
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
  protocol::Position position_;
  wolves::Pack pack_;
  play::PlayerActions actions_;
  combat::Player vitals_;
  combat::Round blows_ = combat::blows();
  combat::Round bolts_ = combat::bolts();
  combat::Round bites_ = combat::bites();
  combat::Round loot_ = combat::loot();
  std::uint32_t beats_ = 0;
  bool dead_ = false;
  std::deque<std::string> notices_;
  /// The beat the last line was posted in.
  std::optional<std::uint32_t> noticed_at_;
  bool trading_ = false;
  std::uint32_t told_status_ = 0;
  std::uint16_t told_speed_ = combat::kPlayerSpeed;
  creatures::Show show_;
  backpack::Backpack backpack_;
  ground::Ground ground_;
  chat::Chatter chat_;
};

/// The agent id of a character's own creature.
std::uint16_t player_agent_id(std::uint32_t character_id);

/// Appends one encoded message to an output.
void send(Output& out, const protocol::ServerMessage& message);

}  // namespace devserver::game
