// The development server's answers to the demo's things to use: bread eaten
// by itself, runes used on a creature, on the player or on a tile (in view or
// not), and any other item, which does nothing. Each answer is compared with
// the frames of the expected messages and read back by the client's decoder.
#include "tools/devserver/game/item_use.hpp"

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/messages/server.hpp"
#include "tools/devserver/game/play.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/protocol/server_messages.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

using namespace devserver::protocol;
namespace ids = make_assets::catalog;
namespace play = devserver::game::play;

// The action bar names no place for the item it uses.
constexpr Position kNowhere{0xFFFE, 0xFFFF, 0};
constexpr Position kPlayer{100, 100, 7};
constexpr std::uint16_t kPlayerId = 1001;
constexpr std::uint16_t kWolf = 101;
constexpr Position kWolfAt{103, 101, 7};
// An effect is drawn once, on the tile it is shown at.
const std::vector<Delta> kOnTheTile{{0, 0}};

client::UseItemWith use_with(std::uint16_t item, Position target,
                             std::optional<std::uint16_t> agent) {
  return client::UseItemWith{kNowhere, item, 0, target, 0, 0, agent};
}

TEST(ItemUse, BreadIsEatenAndRunesLandOnTheirTarget) {
  struct Case {
    std::string name;
    ClientMessage request;
    std::vector<ServerMessage> answer;
  };
  const auto text = [](const char* t, TextType type) { return server::TextMessage{t, type}; };
  const std::vector<Case> cases = {
      {"bread",
       client::UseItem{kNowhere, ids::items::bread, 0},
       {server::ShowEffect{ids::effects::heal_glow, kPlayer, kOnTheTile},
        text("You eat the bread.", TextType::ServerMessage)}},
      {"bread from the bag",
       client::UseItem{{0xFFFF, 2, 2}, ids::items::bread, 0},
       {server::ShowEffect{ids::effects::heal_glow, kPlayer, kOnTheTile},
        text("You eat the bread.", TextType::ServerMessage)}},
      {"a rune by itself",
       client::UseItem{kNowhere, ids::items::fire_rune, 0},
       {text("Use the rune on a creature or a tile.", TextType::ActionDenied)}},
      // The wolf has moved on from the tile the client saw it on.
      {"fire rune on a wolf",
       use_with(ids::items::fire_rune, {102, 101, 7}, kWolf),
       {server::LaunchMissile{kPlayer, kWolfAt, ids::missiles::fire_ball},
        server::ShowEffect{ids::effects::hit_burst, kWolfAt, kOnTheTile}}},
      {"fire rune on a tile",
       use_with(ids::items::fire_rune, {104, 98, 7}, std::nullopt),
       {server::LaunchMissile{kPlayer, {104, 98, 7}, ids::missiles::fire_ball},
        server::ShowEffect{ids::effects::hit_burst, {104, 98, 7}, kOnTheTile}}},
      {"fire rune on the player",
       use_with(ids::items::fire_rune, kPlayer, kPlayerId),
       {server::ShowEffect{ids::effects::hit_burst, kPlayer, kOnTheTile}}},
      {"healing rune on a wolf",
       use_with(ids::items::healing_rune, kWolfAt, kWolf),
       {server::ShowEffect{ids::effects::heal_glow, kWolfAt, kOnTheTile}}},
      {"healing rune on a creature no longer known",
       use_with(ids::items::healing_rune, {101, 99, 7}, 250),
       {server::ShowEffect{ids::effects::heal_glow, {101, 99, 7}, kOnTheTile}}},
      {"a rune out of view",
       use_with(ids::items::healing_rune, {120, 100, 7}, std::nullopt),
       {text("You cannot throw there.", TextType::ActionDenied)}},
      {"a rune on another floor",
       use_with(ids::items::fire_rune, {100, 100, 6}, std::nullopt),
       {text("You cannot throw there.", TextType::ActionDenied)}},
      {"a sword on a tile",
       use_with(ids::items::sword, {101, 100, 7}, std::nullopt),
       {text("Nothing happens.", TextType::ServerMessage)}},
      {"a ring",
       client::UseItem{kNowhere, ids::items::ring, 0},
       {text("Nothing happens.", TextType::ServerMessage)}},
  };
  const play::Scene scene{kPlayerId, kPlayer, {{kWolf, kWolfAt}}, {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play::PlayerActions actions(false);
    devserver::game::Output out;
    EXPECT_TRUE(actions.answer(c.request, scene, out));
    std::vector<std::vector<std::uint8_t>> want;
    for (const auto& m : c.answer) want.push_back(encode_frame(m).value());
    EXPECT_EQ(out.frames, want);
    for (const auto& frame : out.frames)
      EXPECT_TRUE(network::messages::decode_message(std::span(frame).subspan(2)).has_value());
  }
}

TEST(ItemUse, LeavesOtherRequestsAndItemsToTheRest) {
  const play::Scene scene{kPlayerId, kPlayer, {}, {}};
  devserver::game::Output out;
  EXPECT_FALSE(devserver::game::item_use::answer(client::UseItem{kNowhere, ids::items::ring, 0},
                                                 scene, out));
  EXPECT_FALSE(devserver::game::item_use::answer(client::Look{kPlayer}, scene, out));
  EXPECT_TRUE(out.frames.empty());
}

}  // namespace
