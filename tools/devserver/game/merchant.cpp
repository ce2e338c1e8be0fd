#include "tools/devserver/game/merchant.hpp"

#include <algorithm>
#include <cstdlib>

#include "tools/make_assets/catalog.hpp"

namespace devserver::game::merchant {

namespace {
namespace ids = make_assets::catalog;
}

protocol::server::SpawnAgent spawn() {
  protocol::server::SpawnAgent s;
  s.agent_id = kAgentId;
  s.outfit = {ids::outfits::merchant, 0, 0, 0, 0};
  s.position = kPosition;
  s.facing = protocol::Facing::West;
  s.name = std::string(kName);
  s.health = 100;
  s.speed = 0;
  s.kind = protocol::AgentKind::Npc;
  return s;
}

bool asks_for_trade(std::string_view text, protocol::Position speaker) {
  const bool near = speaker.z == kPosition.z && std::abs(int{speaker.x} - int{kPosition.x}) <= 3 &&
                    std::abs(int{speaker.y} - int{kPosition.y}) <= 3;
  std::string word(text);
  std::ranges::transform(word, word.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return near && (word == "hi" || word == "trade");
}

protocol::server::Shop shop() {
  protocol::server::Shop s;
  s.npc_name = std::string(kName);
  s.money = kPlayerGold;
  s.offers = {
      {ids::items::flask, 1, 180, 5, 0},      // water: sold only
      {ids::items::flask, 2, 180, 60, 0},     // mana fluid: sold only
      {ids::items::arrow, 0, 70, 3, 1},       // bought and sold
      {ids::items::sword, 0, 3500, 400, 120},  // bought and sold
      {ids::items::shield, 0, 5400, 0, 90},   // bought only
  };
  s.goods = {{ids::items::sword, 0, 1}, {ids::items::shield, 0, 1}};
  return s;
}

}  // namespace devserver::game::merchant
