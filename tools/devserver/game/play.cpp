#include "tools/devserver/game/play.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tools/devserver/game/item_use.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/game/world.hpp"

namespace devserver::game::play {

namespace {

using namespace protocol;

void tell(Output& out, std::string text, TextType type) {
  send(out, server::TextMessage{std::move(text), type});
}

std::string describe_place(const Position& p, const Scene& scene) {
  if (p.x == kContainerPlace) return "You see an item in your container.";
  if (p.x == kEquipmentPlace) return "You see one of your own things.";
  const bool wolf =
      std::ranges::any_of(scene.creatures, [&](const Creature& c) { return c.position == p; });
  if (wolf) return "You see a wolf.";
  if (p == scene.player) return "You see yourself.";
  return world::walkable(p) ? fmt::format("You see the ground at {}, {}.", p.x, p.y)
                            : fmt::format("You see something in the way at {}, {}.", p.x, p.y);
}

}  // namespace

const std::vector<SpellRule>& spell_rules() {
  using std::chrono::milliseconds;
  static const std::vector<SpellRule> rules = {
      {1, SpellGroup::Healing, milliseconds{2000}, milliseconds{1000}},
      {2, SpellGroup::Attack, milliseconds{4000}, milliseconds{2000}},
      {3, SpellGroup::Support, milliseconds{6000}, milliseconds{1500}},
  };
  return rules;
}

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
  } else if (const auto* look = std::get_if<client::Look>(&request)) {
    tell(out, describe_place(look->position, scene), TextType::Look);
  } else if (std::holds_alternative<client::UseItem>(request) ||
             std::holds_alternative<client::UseItemWith>(request)) {
    if (!item_use::answer(request, scene, out))
      tell(out, "Nothing happens.", TextType::ServerMessage);
  } else if (const auto* target = std::get_if<client::SetTarget>(&request)) {
    set_target(*target, scene, out);
  } else if (const auto* spell = std::get_if<client::CastSpell>(&request)) {
    cast(*spell, scene, out);
  } else {
    return false;
  }
  return true;
}

void PlayerActions::set_target(const client::SetTarget& request, const Scene& scene, Output& out) {
  target_seq_ = request.seq;
  target_ = request.agent_id;
  // A target already out of view is lost at once, as one that walks away later is.
  after_creatures_moved(scene, out);
}

void PlayerActions::after_creatures_moved(const Scene& scene, Output& out) {
  if (!target_) return;
  const auto it = std::ranges::find(scene.creatures, *target_, &Creature::agent_id);
  if (it != scene.creatures.end() && in_view(scene.player, it->position)) return;
  target_.reset();
  send(out, server::TargetLost{target_seq_});
}

void PlayerActions::cast(const client::CastSpell& request, const Scene& scene, Output& out) {
  const auto& rules = spell_rules();
  const auto rule = std::ranges::find(rules, request.spell_id, &SpellRule::id);
  if (rule == rules.end()) return tell(out, "You do not know this spell.", TextType::ActionDenied);
  const auto group = static_cast<std::uint8_t>(rule->group);
  const auto spell_at = spell_ready_.find(rule->id);
  const auto group_at = group_ready_.find(group);
  if ((spell_at != spell_ready_.end() && scene.now < spell_at->second) ||
      (group_at != group_ready_.end() && scene.now < group_at->second)) {
    return tell(out, "You are exhausted.", TextType::ActionDenied);
  }
  spell_ready_[rule->id] = scene.now + rule->cooldown;
  group_ready_[group] = scene.now + rule->group_cooldown;
  send(out, server::SpellCast{rule->id, static_cast<std::uint32_t>(rule->cooldown.count()),
                              static_cast<std::uint32_t>(rule->group_cooldown.count())});
}

}  // namespace devserver::game::play
