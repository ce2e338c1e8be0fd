/*
 * Answers uses of bread and runes purely with effects, missiles and text; the scene is only read
 * and no item is used up. A request passes through answer, which handles bread itself and hands a
 * targeted rune to use_rune, where the landing tile is settled before anything is sent.
 */
#include "tools/devserver/game/item_use.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "tools/devserver/game/combat.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::item_use {

namespace {

using namespace protocol;
namespace ids = make_assets::catalog;

bool is_rune(std::uint16_t id) {
  return id == ids::items::fire_rune || id == ids::items::healing_rune;
}

void tell(Output& out, std::string text, TextType type) {
  send(out, server::TextMessage{std::move(text), type});
}

void effect(Output& out, std::uint16_t id, const Position& at) {
  send(out, combat::effect(id, at));
}

// Where a rune lands: on the creature it names, where the server last saw
// it, else on the tile the request names.
Position landing(const client::UseItemWith& use, const play::Scene& scene) {
  // The player is compared separately from the creature list. An agent no longer in the scene
  // falls back to the tile in the request.
  if (!use.target_agent) return use.target;
  if (*use.target_agent == scene.player_id) return scene.player;
  const auto it = std::ranges::find(scene.creatures, *use.target_agent, &play::Creature::agent_id);
  return it == scene.creatures.end() ? use.target : it->position;
}

void use_rune(const client::UseItemWith& use, const play::Scene& scene, Output& out) {
  const Position at = landing(use, scene);
  // The view is tested against the landing tile, so a creature that has moved is judged by where
  // it stands now.
  if (!play::in_view(scene.player, at))
    return tell(out, "You cannot throw there.", TextType::ActionDenied);
  if (use.source_item_id == ids::items::healing_rune)
    return effect(out, ids::effects::heal_glow, at);
  // A fire rune on the player's own tile has no distance to fly, so only the burst is shown.
  if (at != scene.player)
    send(out, server::LaunchMissile{scene.player, at, ids::missiles::fire_ball});
  effect(out, ids::effects::hit_burst, at);
}

}  // namespace

// False means nothing was sent, so the caller can still offer the request to another handler. A
// rune used without a target is refused but counts as answered.
bool answer(const ClientMessage& request, const play::Scene& scene, Output& out) {
  if (const auto* use = std::get_if<client::UseItem>(&request)) {
    if (use->item_id == ids::items::bread) {
      effect(out, ids::effects::heal_glow, scene.player);
      tell(out, "You eat the bread.", TextType::ServerMessage);
      return true;
    }
    if (is_rune(use->item_id)) {
      tell(out, "Use the rune on a creature or a tile.", TextType::ActionDenied);
      return true;
    }
    return false;
  }
  if (const auto* use = std::get_if<client::UseItemWith>(&request)) {
    if (!is_rune(use->source_item_id)) return false;
    use_rune(*use, scene, out);
    return true;
  }
  return false;
}

}  // namespace devserver::game::item_use
