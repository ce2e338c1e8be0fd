// The session's fights: on every other beat the player strikes the wolf he
// attacks when it stands next to him, and on the beats between every wolf
// that hunts him and stands next to him bites; his spells and runes strike
// from afar. A wolf killed leaves gold on its tile and experience to the
// player; a player killed dies.
#include <algorithm>

#include "tools/devserver/game/session.hpp"
#include "tools/devserver/log.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game {

namespace {

using namespace protocol;
namespace ids = make_assets::catalog;

/// The spells of the demo's spell book, by id.
constexpr std::uint16_t kMendWounds = 1;
constexpr std::uint16_t kEmberBolt = 2;
constexpr std::uint16_t kSwiftFeet = 3;

void say_no(Output& out, std::string text) {
  send(out, server::TextMessage{std::move(text), TextType::ActionDenied});
}

}  // namespace

void Session::fight(Output& out) {
  if (const std::uint32_t poison = vitals_.beat(); poison > 0) {
    send(out, combat::number(poison, position_));
    tell_health(out);
    if (dead_) return;
  }
  if (beats_ % 2 == 0) {
    if (const auto target = actions_.target()) {
      wolves::Wolf* wolf = pack_.find(*target);
      if (wolf && wolves::adjacent(wolf->position, position_)) strike(*wolf, blows_.next(), out);
    }
    return;
  }
  for (const wolves::Wolf& wolf : pack_.wolves()) {
    if (wolf.alive() && wolf.hunting && wolves::adjacent(wolf.position, position_)) {
      bitten(wolf, bites_.next(), out);
      if (dead_) return;
    }
  }
}

void Session::strike(wolves::Wolf& wolf, std::uint32_t damage, Output& out) {
  vitals_.fought();
  const Position at = wolf.position;
  std::vector<ServerMessage> messages;
  const std::uint32_t lost = pack_.wound(wolf, damage, messages);
  send(out, combat::number(lost, at));
  for (const auto& m : messages) send(out, m);
  if (wolf.alive()) return;
  logger("devserver::game")
      ->info("session #{}: {} killed wolf {}", number_, character_->name, wolf.id());
  if (ground_.put(at, {ids::items::gold_coin, static_cast<std::uint8_t>(loot_.next())}) &&
      play::in_view(position_, at))
    ground_.tell(at, out);
  if (actions_.target() == wolf.id()) actions_.drop_target(out);
  record_progress(progress_.on_kill(), out);
}

void Session::bitten(const wolves::Wolf& wolf, std::uint32_t damage, Output& out) {
  vitals_.bitten();
  const std::uint32_t lost = vitals_.hurt(damage);
  send(out, server::DamagedBy{wolf.id()});
  send(out, combat::number(lost, position_));
  tell_health(out);
}

void Session::tell_health(Output& out) {
  send(out, server::AgentLifeUpdated{player_agent_id(character_->id), vitals_.health(),
                                     combat::kPlayerHitPoints});
  if (!vitals_.dead()) return;
  logger("devserver::game")->info("session #{}: {} died", number_, character_->name);
  dead_ = true;
  trading_ = false;
  send(out, server::PlayerDied{});
}

void Session::heal_player(std::uint32_t points, Output& out) {
  if (const std::uint32_t gained = vitals_.heal(points); gained > 0) {
    send(out, combat::number(gained, position_, true));
    send(out, server::AgentLifeUpdated{player_agent_id(character_->id), vitals_.health(),
                                       combat::kPlayerHitPoints});
  }
}

wolves::Wolf* Session::wolf_aimed_at(std::optional<std::uint16_t> agent, Position tile) {
  wolves::Wolf* wolf = nullptr;
  if (agent) {
    wolf = pack_.find(*agent);
  } else {
    for (const wolves::Wolf& w : pack_.wolves())
      if (w.alive() && w.position == tile) wolf = pack_.find(w.id());
  }
  return wolf && play::in_view(position_, wolf->position) ? wolf : nullptr;
}

void Session::cast(const client::CastSpell& request, Output& out) {
  const std::uint16_t self = player_agent_id(character_->id);
  const auto& aim = request.target;
  if (request.spell_id == kEmberBolt) {
    // Aimed at a creature or a tile, else at the creature attacked.
    std::optional<std::uint16_t> agent = actions_.target();
    if (aim.kind == SpellTarget::Kind::Agent) agent = aim.agent_id;
    if (aim.kind == SpellTarget::Kind::Tile) agent.reset();
    wolves::Wolf* wolf = wolf_aimed_at(agent, aim.position);
    const bool tile = aim.kind == SpellTarget::Kind::Tile && play::in_view(position_, aim.position);
    if (!wolf && !tile) {
      const auto scene_now = scene();
      const bool other = agent && agent != self &&
                         std::ranges::any_of(scene_now.creatures,
                                             [&](const auto& c) { return c.agent_id == *agent; });
      return say_no(out, other ? "You may not attack this creature." : "You need a target.");
    }
    if (!actions_.cast(request, scene(), out)) return;
    const Position at = wolf ? wolf->position : aim.position;
    vitals_.fought();
    send(out, server::LaunchMissile{position_, at, ids::missiles::fire_ball});
    send(out, server::ShowEffect{ids::effects::hit_burst, at, {}});
    if (wolf) strike(*wolf, bolts_.next(), out);
    return;
  }
  if (!actions_.cast(request, scene(), out)) return;
  if (request.spell_id == kMendWounds) {
    send(out, server::ShowEffect{ids::effects::heal_glow, position_, {}});
    heal_player(combat::kHealing, out);
  } else if (request.spell_id == kSwiftFeet) {
    vitals_.haste();
    send(out, server::ShowEffect{ids::effects::spark, position_, {}});
  }
}

void Session::after_rune(const client::UseItemWith& use, Output& out) {
  if (!play::in_view(position_, use.target)) return;
  const bool on_self = use.target_agent ? *use.target_agent == player_agent_id(character_->id)
                                        : use.target == position_;
  if (use.source_item_id == ids::items::healing_rune && on_self) {
    heal_player(combat::kHealing, out);
  } else if (use.source_item_id == ids::items::fire_rune && !on_self) {
    if (wolves::Wolf* wolf = wolf_aimed_at(use.target_agent, use.target)) {
      vitals_.fought();
      strike(*wolf, combat::kRuneDamage, out);
    }
  }
}

void Session::tell_condition(Output& out) {
  if (vitals_.status() != told_status_) {
    told_status_ = vitals_.status();
    send(out, server::PlayerStatus{told_status_});
  }
  if (vitals_.speed() != told_speed_) {
    told_speed_ = vitals_.speed();
    send(out, server::AgentSpeedUpdated{player_agent_id(character_->id), told_speed_});
  }
}

void Session::record_progress(const std::vector<ServerMessage>& messages, Output& out) {
  for (const auto& m : messages) send(out, m);
  const SkillProgress level = progress_.level();
  accounts_.record_progress(character_->id, level.level, level.percent_bp, progress_.experience());
  character_->level = level.level;
}

}  // namespace devserver::game
