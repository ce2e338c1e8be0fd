// The rules of the demo's fights, apart from where anyone stands: how hard
// the player's blows, his spells and runes and the wolves' bites hit (fixed
// rounds of numbers, so a fight goes the same way every time), and the
// player's own side of it: his hit points, his mana (spent by his spells,
// regained a little every beat), his speed and the statuses the
// client shows as icons (poisoned now and then by a bite, hasted by Swift
// Feet, in battle while a fight goes on), each lasting a number of beats.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game::combat {

/// The hit points of a wolf; the share it enters the world with is all of them.
inline constexpr std::uint32_t kWolfHitPoints = 100;
inline constexpr std::uint32_t kPlayerHitPoints = 185;
inline constexpr std::uint32_t kPlayerMana = 90;
/// Mana regained every beat, up to the maximum.
inline constexpr std::uint32_t kManaPerBeat = 3;
inline constexpr std::uint16_t kPlayerSpeed = 220;
inline constexpr std::uint16_t kHastedSpeed = 330;

/// The player's status bits.
inline constexpr std::uint32_t kPoisoned = 1U << 0;
inline constexpr std::uint32_t kHasted = 1U << 1;
inline constexpr std::uint32_t kInBattle = 1U << 2;

/// How long each lasts, in beats (seconds).
inline constexpr int kPoisonBeats = 6;
inline constexpr int kHasteBeats = 10;
inline constexpr int kBattleBeats = 5;
/// Every this many bites one poisons.
inline constexpr int kPoisonEvery = 3;
inline constexpr std::uint32_t kPoisonDamage = 2;

/// The colours of the numbers: damage red, healing green.
inline constexpr protocol::Rgb kDamageColour{255, 40, 40};
inline constexpr protocol::Rgb kHealColour{60, 230, 60};

/// A fixed round of numbers that starts over at its end.
class Round {
 public:
  explicit Round(std::vector<std::uint32_t> values) : values_(std::move(values)) {}
  std::uint32_t next();

 private:
  std::vector<std::uint32_t> values_;
  std::size_t at_ = 0;
};

/// The rounds of the player's blows, Ember Bolt, the fire rune, the wolves'
/// bites and the player's healing.
Round blows();
Round bolts();
Round bites();
/// The gold coins a dead wolf leaves on its tile.
Round loot();
inline constexpr std::uint32_t kRuneDamage = 40;
inline constexpr std::uint32_t kHealing = 45;

/// The player's own side of the fights.
class Player {
 public:
  std::uint32_t health() const { return health_; }
  std::uint32_t mana() const { return mana_; }
  bool dead() const { return health_ == 0; }
  std::uint32_t status() const;
  std::uint16_t speed() const { return haste_ > 0 ? kHastedSpeed : kPlayerSpeed; }

  /// Loses up to `damage` hit points; returns how many were lost.
  std::uint32_t hurt(std::uint32_t damage);
  /// Gains up to `points`, never past the maximum; returns how many were gained.
  std::uint32_t heal(std::uint32_t points);
  /// A bite landed: the fight goes on, and every third one poisons.
  void bitten();
  /// The player struck or cast at a creature: the fight goes on.
  void fought();
  void haste();
  /// Spends `cost` mana; false, and nothing spent, when there is not enough.
  bool spend(std::uint32_t cost);
  /// Regains one beat's mana; true when it changed.
  bool regenerate();

  /// Counts every status down by one beat, the poison hurting first;
  /// returns the poison's damage.
  std::uint32_t beat();

 private:
  std::uint32_t health_ = kPlayerHitPoints;
  std::uint32_t mana_ = kPlayerMana;
  int bites_ = 0;
  int poison_ = 0;
  int haste_ = 0;
  int battle_ = 0;
};

/// An effect shown on the tile `at` itself.
protocol::server::ShowEffect effect(std::uint16_t id, protocol::Position at);

/// The number shown over a tile for `points` lost (or, `healed`, gained).
protocol::server::FloatingText number(std::uint32_t points, protocol::Position at,
                                      bool healed = false);

}  // namespace devserver::game::combat
