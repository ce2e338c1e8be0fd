// What the game server answers to the player's own actions beyond walking:
// turns, uses (bread and runes as `item_use` says), the combat target (lost
// when its wolf walks out of the player's view or dies; refused with a word
// for a creature or character that cannot be fought) and spell casts with
// their cooldowns. Steps may also be refused at random, to exercise the
// client's recovery from a denial.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/devserver/protocol/client_messages.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::game {

struct Output;

namespace play {

/// A creature the player can see, where it stands.
struct Creature {
  std::uint16_t agent_id = 0;
  protocol::Position position;
  std::string_view name{};
  protocol::AgentKind kind = protocol::AgentKind::Creature;
  /// Whether the player may fight it.
  bool attackable = true;
};

/// What the answers need to know of the session.
struct Scene {
  std::uint16_t player_id = 0;
  protocol::Position player;
  std::vector<Creature> creatures;
  std::chrono::steady_clock::time_point now;
};

/// A spell the server grants, with its cooldowns.
struct SpellRule {
  std::uint16_t id = 0;
  protocol::SpellGroup group = protocol::SpellGroup::Attack;
  std::chrono::milliseconds cooldown{0};
  std::chrono::milliseconds group_cooldown{0};
};

/// The spells every character may cast here.
const std::vector<SpellRule>& spell_rules();

/// One session's state of the player's actions.
class PlayerActions {
 public:
  /// `deny_steps`: one step in four is refused at random.
  explicit PlayerActions(bool deny_steps);

  /// Answers a request of the player's actions; false for any other request.
  bool answer(const protocol::ClientMessage& request, const Scene& scene, Output& out);
  /// Casts a spell unless it is unknown or cooling down; true when cast.
  bool cast(const protocol::client::CastSpell& request, const Scene& scene, Output& out);

  /// The creature the player attacks, if any.
  std::optional<std::uint16_t> target() const { return target_; }
  /// Ends the attack (its creature died): the client is told.
  void drop_target(Output& out);

  /// Whether to refuse this step although the ground allows it.
  bool deny_step();

  /// After creatures moved: a target no longer in view is lost.
  void after_creatures_moved(const Scene& scene, Output& out);

 private:
  void set_target(const protocol::client::SetTarget& request, const Scene& scene, Output& out);

  bool deny_steps_;
  std::mt19937 random_;
  std::optional<std::uint16_t> target_;
  std::uint32_t target_seq_ = 0;
  std::unordered_map<std::uint16_t, std::chrono::steady_clock::time_point> spell_ready_;
  std::unordered_map<std::uint8_t, std::chrono::steady_clock::time_point> group_ready_;
};

/// Whether `p` lies in the window the player at `player` sees.
bool in_view(const protocol::Position& player, const protocol::Position& p);

}  // namespace play
}  // namespace devserver::game
