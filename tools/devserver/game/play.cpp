/*
 * Answers turns, item uses, target choices and spell casts, keeping between requests the current
 * target and the times at which spells and spell groups are ready again. The caller passes in a
 * Scene with the player's position, the creatures and the clock, so the judgements here rest on
 * that snapshot. Replies are appended to the Output, and a later step that costs the player his
 * target ends in the same drop_target as a refused choice.
 */
#include "tools/devserver/game/play.hpp"

#include <algorithm>

#include "tools/devserver/game/item_use.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/game/world.hpp"

namespace devserver::game::play {

namespace {

using namespace protocol;

void tell(Output& out, std::string text, TextType type) {
  send(out, server::TextMessage{std::move(text), type});
}

}  // namespace

const std::vector<SpellRule>& spell_rules() {
  using std::chrono::milliseconds;
  // The first time is the spell's own cooldown, the second its group's: after spell 1 is cast, it
  // waits 2000 ms itself, while another healing spell would wait 1000 ms.
  static const std::vector<SpellRule> rules = {
      {1, SpellGroup::Healing, milliseconds{2000}, milliseconds{1000}},
      {2, SpellGroup::Attack, milliseconds{4000}, milliseconds{2000}},
      {3, SpellGroup::Support, milliseconds{6000}, milliseconds{1500}},
  };
  return rules;
}

// The window's edges count as inside, and a tile on another floor is out of view whatever the
// window for that floor covers.
bool in_view(const Position& player, const Position& p) {
  const world::Window w = world::window(player, p.z);
  return p.z == player.z && p.x >= w.x_start && p.x <= w.x_end && p.y >= w.y_start &&
         p.y <= w.y_end;
}

PlayerActions::PlayerActions(bool deny_steps)
    : deny_steps_(deny_steps), random_(std::random_device{}()) {}

bool PlayerActions::deny_step() {
  if (!deny_steps_) return false;
  return std::uniform_int_distribution<int>(0, 3)(random_) == 0;
}

bool PlayerActions::answer(const ClientMessage& request, const Scene& scene, Output& out) {
  if (const auto* turn = std::get_if<client::ChangeDirection>(&request)) {
    send(out, server::AgentChangedDirection{scene.player_id, turn->direction});
  } else if (std::holds_alternative<client::UseItem>(request) ||
             std::holds_alternative<client::UseItemWith>(request)) {
    // A use that has no effect still counts as answered, so the caller does not look for another
    // handler.
    if (!item_use::answer(request, scene, out))
      tell(out, "Nothing happens.", TextType::ServerMessage);
  } else if (const auto* target = std::get_if<client::SetTarget>(&request)) {
    set_target(*target, scene, out);
  } else {
    return false;
  }
  return true;
}

void PlayerActions::set_target(const client::SetTarget& request, const Scene& scene, Output& out) {
  // Stored before the checks, because drop_target sends this number: a refused target is reported
  // lost under the very request that chose it. A request without an agent id just clears the
  // target, with no message.
  target_seq_ = request.seq;
  target_ = request.agent_id;
  if (target_) {
    const auto it = std::ranges::find(scene.creatures, *target_, &Creature::agent_id);
    if (it != scene.creatures.end() && !it->attackable) {
      tell(out,
           it->kind == AgentKind::Creature ? "You may not attack this creature."
                                           : "You may not attack this person.",
           TextType::ActionDenied);
      return drop_target(out);
    }
  }
  // A target already out of view is lost at once, as one that walks away later is.
  after_creatures_moved(scene, out);
}

// Without a target this does nothing, so a second call sends no second TargetLost.
void PlayerActions::drop_target(Output& out) {
  if (!target_) return;
  target_.reset();
  send(out, server::TargetLost{target_seq_});
}

// A creature absent from the scene counts as lost, just like one out of view. That also covers
// dead wolves, which Session::scene leaves out, and ids that never existed.
void PlayerActions::after_creatures_moved(const Scene& scene, Output& out) {
  if (!target_) return;
  const auto it = std::ranges::find(scene.creatures, *target_, &Creature::agent_id);
  if (it != scene.creatures.end() && in_view(scene.player, it->position)) return;
  drop_target(out);
}

bool PlayerActions::cast(const client::CastSpell& request, const Scene& scene, Output& out) {
  const auto& rules = spell_rules();
  const auto rule = std::ranges::find(rules, request.spell_id, &SpellRule::id);
  if (rule == rules.end()) {
    tell(out, "You do not know this spell.", TextType::ActionDenied);
    return false;
  }
  const auto group = static_cast<std::uint8_t>(rule->group);
  const auto spell_at = spell_ready_.find(rule->id);
  const auto group_at = group_ready_.find(group);
  // Both clocks must have run out, and a cast at the exact ready time passes. A refused cast
  // leaves the times untouched, so repeated tries do not lengthen the wait.
  if ((spell_at != spell_ready_.end() && scene.now < spell_at->second) ||
      (group_at != group_ready_.end() && scene.now < group_at->second)) {
    tell(out, "You are exhausted.", TextType::ActionDenied);
    return false;
  }
  spell_ready_[rule->id] = scene.now + rule->cooldown;
  group_ready_[group] = scene.now + rule->group_cooldown;
  send(out, server::SpellCast{rule->id, static_cast<std::uint32_t>(rule->cooldown.count()),
                              static_cast<std::uint32_t>(rule->group_cooldown.count())});
  return true;
}

}  // namespace devserver::game::play
