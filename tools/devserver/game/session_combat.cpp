// The session's fights: on every other beat the player strikes the wolf he
// attacks when it stands next to him, and on the beats between every wolf
// that hunts him and stands next to him bites; his spells and runes strike
// from afar, for mana. Every blow, bite, bolt and rune bursts where it
// lands. A wolf killed leaves gold on its tile and experience to the player,
// and he is told of both and of a level he reached; a player killed dies.
#include <algorithm>

#include <fmt/format.h>

#include "tools/devserver/game/session.hpp"
#include "tools/devserver/game/things.hpp"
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

/// What each spell costs.
std::uint32_t mana_cost(std::uint16_t spell) {
  // The costs are only read in cast_for_mana, which compares them with the player's mana and
  // spends them; an id without a case costs 0 and is left to actions_.cast to judge.
  switch (spell) {
    case kMendWounds: return 20;
    case kEmberBolt: return 25;
    case kSwiftFeet: return 30;
    default: return 0;
  }
}

void say_no(Output& out, std::string text) {
  send(out, server::TextMessage{std::move(text), TextType::ActionDenied});
}

}  // namespace

void Session::fight(Output& out) {
  // Runs on both kinds of beat, ahead of the split below, so poison hurts and statuses count down
  // every beat. Poison can kill, and a dead player must neither strike nor be bitten again.
  if (const std::uint32_t poison = vitals_.beat(); poison > 0) {
    send(out, combat::number(poison, position_));
    tell_health(out);
    if (dead_) return;
  }
  // Even beats are the player's, odd ones the wolves': he strikes on beat 4, they bite on beat 5.
  if (beats_ % 2 == 0) {
    if (const auto target = actions_.target()) {
      wolves::Wolf* wolf = pack_.find(*target);
      // The next blow is drawn only when it lands, so a beat spent out of reach does not use one
      // up.
      if (wolf && wolves::adjacent(wolf->position, position_)) strike(*wolf, blows_.next(), out);
    }
    return;
  }
  for (const wolves::Wolf& wolf : pack_.wolves()) {
    if (wolf.alive() && wolf.hunting && wolves::adjacent(wolf.position, position_)) {
      bitten(wolf, bites_.next(), out);
      // Without this return a second wolf would bite the dead player and tell_health would send
      // PlayerDied again.
      if (dead_) return;
    }
  }
}

// The wolf must be alive. Wounding one with 0 health would count as another kill, with its gold
// and experience handed out again.
void Session::strike(wolves::Wolf& wolf, std::uint32_t damage, Output& out, bool burst) {
  vitals_.fought();
  const Position at = wolf.position;
  if (burst) send(out, combat::effect(ids::effects::hit_burst, at));
  std::vector<ServerMessage> messages;
  const std::uint32_t lost = pack_.wound(wolf, damage, messages);
  // Shows what was really lost, not what was dealt: a blow of 12 on a wolf with 5 points left
  // shows 5.
  send(out, combat::number(lost, at));
  for (const auto& m : messages) send(out, m);
  if (wolf.alive()) return;
  logger("devserver::game")
      ->info("session #{}: {} killed wolf {}", number_, character_->name, wolf.id());
  const protocol::ItemEntry gold{ids::items::gold_coin, static_cast<std::uint8_t>(loot_.next())};
  // The tile may refuse the gold. Then nobody is told of a change there and the loot line below
  // reads "nothing".
  const bool left = ground_.put(at, gold);
  if (left && play::in_view(position_, at)) ground_.tell(at, out);
  // A bolt or rune may kill a wolf other than the one attacked; the attack on that other one then
  // goes on.
  if (actions_.target() == wolf.id()) actions_.drop_target(out);
  // Read before on_kill adds the experience, to be compared with the level afterwards.
  const std::uint16_t level = progress_.level().level;
  record_progress(progress_.on_kill(), out);
  const auto& name = world::patrols()[wolf.patrol].name;
  notify(fmt::format("Loot of {}: {}.", things::creature_name(name, AgentKind::Creature),
                     left ? things::name(gold) : "nothing"),
         out);
  notify(fmt::format("You gained {} experience.", Progress::kKillExperience), out);
  if (progress_.level().level > level)
    notify(fmt::format("You advanced from Level {} to Level {}.", level, progress_.level().level),
           out);
}

// A kill that brings a level queues three lines at once. At most one goes out now, and the others
// wait for later beats.
void Session::notify(std::string text, Output& out) {
  notices_.push_back(std::move(text));
  post_notice(out);
}

void Session::post_notice(Output& out) {
  // noticed_at_ is empty until a first line is posted, and an empty optional equals no beat, so
  // that line can go out even in beat 0.
  if (notices_.empty() || noticed_at_ == beats_) return;
  noticed_at_ = beats_;
  send(out, server::TextMessage{std::move(notices_.front()), TextType::ServerMessage});
  notices_.pop_front();
}

void Session::bitten(const wolves::Wolf& wolf, std::uint32_t damage, Output& out) {
  vitals_.bitten();
  const std::uint32_t lost = vitals_.hurt(damage);
  send(out, server::DamagedBy{wolf.id()});
  send(out, combat::effect(ids::effects::hit_burst, position_));
  send(out, combat::number(lost, position_));
  // Comes last, since it may declare the player dead: the bite that killed him is shown before
  // PlayerDied.
  tell_health(out);
}

void Session::tell_health(Output& out) {
  send(out, server::AgentLifeUpdated{player_agent_id(character_->id), vitals_.health(),
                                     combat::kPlayerHitPoints});
  // Life at 0 is sent first, then the death. Callers look at dead_ afterwards to learn whether to
  // stop.
  if (!vitals_.dead()) return;
  logger("devserver::game")->info("session #{}: {} died", number_, character_->name);
  dead_ = true;
  trading_ = false;
  send(out, server::PlayerDied{});
}

void Session::heal_player(std::uint32_t points, Output& out) {
  // Heal returns the points actually gained, so at full health no number and no life update are
  // sent.
  if (const std::uint32_t gained = vitals_.heal(points); gained > 0) {
    send(out, combat::number(gained, position_, true));
    send(out, server::AgentLifeUpdated{player_agent_id(character_->id), vitals_.health(),
                                       combat::kPlayerHitPoints});
  }
}

wolves::Wolf* Session::wolf_aimed_at(std::optional<std::uint16_t> agent, Position tile) {
  wolves::Wolf* wolf = nullptr;
  // A named agent decides alone: if it is no living wolf the result is null, even when a wolf
  // stands on the tile.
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
    // wolf_aimed_at looks at the tile only when no agent is given. Without the reset, the wolf
    // under attack would draw a bolt aimed at the ground.
    if (aim.kind == SpellTarget::Kind::Tile) agent.reset();
    wolves::Wolf* wolf = wolf_aimed_at(agent, aim.position);
    const bool tile = aim.kind == SpellTarget::Kind::Tile && play::in_view(position_, aim.position);
    // A tile in view is target enough, with or without a wolf on it. The refusal comes before
    // cast_for_mana, so a bolt without a target costs nothing.
    if (!wolf && !tile) {
      const auto scene_now = scene();
      // Picks the wording: a visible creature that is no wolf may not be attacked, while no
      // creature at all, or the player himself, means a target is needed.
      const bool other = agent && agent != self &&
                         std::ranges::any_of(scene_now.creatures,
                                             [&](const auto& c) { return c.agent_id == *agent; });
      return say_no(out, other ? "You may not attack this creature." : "You need a target.");
    }
    if (!cast_for_mana(request, out)) return;
    const Position at = wolf ? wolf->position : aim.position;
    vitals_.fought();
    send(out, server::LaunchMissile{position_, at, ids::missiles::fire_ball});
    // strike sends its own burst, so the one below is for a bolt that met bare ground.
    if (wolf) return strike(*wolf, bolts_.next(), out);
    send(out, combat::effect(ids::effects::hit_burst, at));
    return;
  }
  if (!cast_for_mana(request, out)) return;
  if (request.spell_id == kMendWounds) {
    send(out, combat::effect(ids::effects::heal_glow, position_));
    heal_player(combat::kHealing, out);
  } else if (request.spell_id == kSwiftFeet) {
    vitals_.haste();
    send(out, combat::effect(ids::effects::spark, position_));
  }
}

// Mana is checked first but spent last, so a cast that actions_.cast refuses costs none. With 20
// mana, spell 1 (cost 20) goes through and leaves 0, while spell 2 (cost 25) is denied.
bool Session::cast_for_mana(const client::CastSpell& request, Output& out) {
  const std::uint32_t cost = mana_cost(request.spell_id);
  if (cost > vitals_.mana()) {
    say_no(out, "You do not have enough mana.");
    return false;
  }
  if (!actions_.cast(request, scene(), out)) return false;
  vitals_.spend(cost);
  if (cost > 0) tell_mana(out);
  return true;
}

void Session::tell_mana(Output& out) {
  send(out, server::AgentManaUpdated{player_agent_id(character_->id), vitals_.mana(),
                                     combat::kPlayerMana});
}

void Session::after_rune(const client::UseItemWith& use, Output& out) {
  if (!play::in_view(position_, use.target)) return;
  // A named agent outweighs the tile: a rune used on a wolf is not on the player, whatever tile
  // came with it.
  const bool on_self = use.target_agent ? *use.target_agent == player_agent_id(character_->id)
                                        : use.target == position_;
  if (use.source_item_id == ids::items::healing_rune && on_self) {
    heal_player(combat::kHealing, out);
  } else if (use.source_item_id == ids::items::fire_rune && !on_self) {
    if (wolves::Wolf* wolf = wolf_aimed_at(use.target_agent, use.target)) {
      vitals_.fought();
      // The rune's own burst shows where it landed.
      strike(*wolf, combat::kRuneDamage, out, false);
    }
  }
}

// Compares with what the client was last told, so calling it again without a change sends nothing.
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

// Call it after progress_ has moved on: the level and experience stored in the account are read
// from there, not from the messages. The character's own copy of the level is kept in step.
void Session::record_progress(const std::vector<ServerMessage>& messages, Output& out) {
  for (const auto& m : messages) send(out, m);
  const SkillProgress level = progress_.level();
  accounts_.record_progress(character_->id, level.level, level.percent_bp, progress_.experience());
  character_->level = level.level;
}

}  // namespace devserver::game
