#include "tools/devserver/game/combat.hpp"

#include <algorithm>
#include <string>

namespace devserver::game::combat {

std::uint32_t Round::next() {
  const std::uint32_t value = values_[at_];
  at_ = (at_ + 1) % values_.size();
  return value;
}

// Five blows fell a wolf, and it bites about half as hard: the player wins
// a fight he fights back in, and loses one he walks into unarmed.
Round blows() { return Round({18, 25, 14, 31, 22, 27}); }
Round bolts() { return Round({35, 42, 30}); }
Round bites() { return Round({9, 13, 6, 15, 11, 8}); }
Round loot() { return Round({6, 11, 4, 9}); }

std::uint32_t Player::status() const {
  return (poison_ > 0 ? kPoisoned : 0U) | (haste_ > 0 ? kHasted : 0U) |
         (battle_ > 0 ? kInBattle : 0U);
}

std::uint32_t Player::hurt(std::uint32_t damage) {
  const std::uint32_t lost = std::min(damage, health_);
  health_ -= lost;
  return lost;
}

std::uint32_t Player::heal(std::uint32_t points) {
  const std::uint32_t gained = std::min(points, kPlayerHitPoints - health_);
  health_ += gained;
  return gained;
}

void Player::bitten() {
  battle_ = kBattleBeats;
  if (++bites_ % kPoisonEvery == 0) poison_ = kPoisonBeats;
}

void Player::fought() { battle_ = kBattleBeats; }

void Player::haste() { haste_ = kHasteBeats; }

bool Player::spend(std::uint32_t cost) {
  if (cost > mana_) return false;
  mana_ -= cost;
  return true;
}

bool Player::regenerate() {
  if (mana_ == kPlayerMana) return false;
  mana_ = std::min(kPlayerMana, mana_ + kManaPerBeat);
  return true;
}

std::uint32_t Player::beat() {
  const std::uint32_t poison = poison_ > 0 ? hurt(kPoisonDamage) : 0;
  for (int* count : {&poison_, &haste_, &battle_}) *count = std::max(0, *count - 1);
  return poison;
}

protocol::server::ShowEffect effect(std::uint16_t id, protocol::Position at) {
  // The client draws one effect per offset from the position; none means nothing shows.
  return {id, at, {{0, 0}}};
}

protocol::server::FloatingText number(std::uint32_t points, protocol::Position at, bool healed) {
  return {std::to_string(points), at, protocol::FloatingType::HitPoints,
          healed ? kHealColour : kDamageColour};
}

}  // namespace devserver::game::combat
