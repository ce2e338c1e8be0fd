// The development server's encoder against the client's own decoder: every
// kind the server can send, framed by the server, must come out of the
// client's codec as the value the server meant. The two were written apart,
// so a byte order, field order or table that differs shows up here.
#include "tools/devserver/protocol/server_messages.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/messages/codec.hpp"

namespace {

namespace ds = devserver::protocol;
namespace cl = network::messages;

using agent::components::AgentId;
using agent::components::AgentKind;
using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using items::container::ContainerId;
using items::item::InventorySlot;
using items::item::ItemId;

// Decodes one frame through a fresh buffer, so no bytes carry over between cases. The result has
// two layers: the outer one fails on a decoding error, the inner one is empty when the codec
// produced no message. Both are checked before the double dereference at the end. The function
// returns a value, so it cannot use the ASSERT macros, which return nothing; it records the
// failure and hands back a Pong to let the caller go on.
cl::ServerMessage decode_with_client(const std::vector<std::uint8_t>& frame) {
  cl::FrameBuffer buffer;
  buffer.append(frame);
  auto decoded = cl::GameMessageCodec().decode(buffer);
  EXPECT_TRUE(decoded.has_value()) << decoded.error().message();
  // A decoder that stops short of the length in the header, or a header that counts too few bytes,
  // can still yield a plausible message. Bytes left in the buffer are what give it away.
  EXPECT_TRUE(buffer.empty()) << "the frame's length disagrees with its body";
  if (!decoded || !*decoded) {
    ADD_FAILURE() << "no message";
    return cl::server::Pong{};
  }
  return **decoded;
}

map::position::Position pos(std::uint16_t x, std::uint16_t y, std::uint8_t z) { return {x, y, z}; }

// The client's tile: the first ten entries, the rest empty.
cl::Tile tile(const std::vector<ds::ItemEntry>& entries) {
  cl::Tile t{};
  // Stops at the shorter of the two lists: kGround fills slots 0 and 1 and leaves the others
  // empty, while kTwelve loses {11, 11} and {12, 12}.
  for (std::size_t i = 0; i < entries.size() && i < t.size(); ++i) {
    t[i] = cl::ItemEntry{ItemId{entries[i].id}, entries[i].count};
  }
  return t;
}

// Unlike tile(), this has no limit: container messages are expected to carry the whole list, so
// kTwelve comes out with all twelve entries.
std::vector<cl::ItemEntry> items(const std::vector<ds::ItemEntry>& entries) {
  std::vector<cl::ItemEntry> out;
  for (const auto& e : entries) out.emplace_back(ItemId{e.id}, e.count);
  return out;
}

// The id 3031 is 0x0BD7 and needs both of its bytes; read in the wrong order it would come out as
// 55051. The first entry pairs an id with a count of 0, which must survive as an entry and not be
// taken for an empty slot.
const std::vector<ds::ItemEntry> kGround{{100, 0}, {3031, 25}};
// Ids and counts rise with the position, so an entry that is dropped, repeated or out of order
// changes the comparison.
const std::vector<ds::ItemEntry> kTwelve{{1, 1}, {2, 2}, {3, 3}, {4, 4},   {5, 5},   {6, 6},
                                         {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12}};

// One row of the table. Both messages are written out by hand, so the expected value never depends
// on what the encoder did.
struct Case {
  std::string name;
  ds::ServerMessage sent;
  cl::ServerMessage expected;
};

// Builds the table for the round trip. Each alternative of the server's variant needs at least one
// row, or the check at the end of the test fails; a kind may have several rows, as TileUpdated
// does for a full and an empty tile.
std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"Pong", ds::server::Pong{}, cl::server::Pong{}});
  c.push_back({"LoginError", ds::server::LoginError{}, cl::server::LoginError{}});
  {
    ds::server::DescribeMap sent;
    sent.center = {100, 100, 7};
    sent.floor = 6;
    // Only the first and last tiles are filled. A tile too many or too few, or a shift anywhere in
    // the empty run between them, moves the last one out of place.
    sent.tiles.front() = kGround;
    sent.tiles.back() = kTwelve;
    cl::server::DescribeMap expected;
    expected.center = pos(100, 100, 7);
    expected.floor = 6;
    // The client's list has to be given its size before front() and back() are used, since both
    // need a list that is not empty.
    expected.tiles.assign(cl::kMapTiles, cl::Tile{});
    expected.tiles.front() = tile(kGround);
    expected.tiles.back() = tile(kTwelve);
    c.push_back({"DescribeMap", sent, expected});
  }
  c.push_back({"TileUpdated keeps the first ten of twelve",
               ds::server::TileUpdated{{1, 2, 7}, kTwelve},
               cl::server::TileUpdated{pos(1, 2, 7), tile(kTwelve)}});
  c.push_back({"TileUpdated empty", ds::server::TileUpdated{{1, 2, 7}, {}},
               cl::server::TileUpdated{pos(1, 2, 7), {}}});
  // The groups differ in length, two tiles and one, and the first ends in an empty tile. That tile
  // must still take its place in the frame, or group 7 would be read from the wrong byte.
  c.push_back({"PlayerWalkAck",
               ds::server::PlayerWalkAck{{101, 100, 7}, {{6, {kGround, {}}}, {7, {kTwelve}}}},
               cl::server::PlayerWalkAck{
                   pos(101, 100, 7), {{6, {tile(kGround), cl::Tile{}}}, {7, {tile(kTwelve)}}}}});
  c.push_back({"PlayerWalkAck without groups", ds::server::PlayerWalkAck{{5, 6, 7}, {}},
               cl::server::PlayerWalkAck{pos(5, 6, 7), {}}});
  // The largest x beside the smallest y: swapped coordinates or an x cut to one byte would both
  // show.
  c.push_back({"PlayerPosition", ds::server::PlayerPosition{{65535, 0, 15}},
               cl::server::PlayerPosition{pos(65535, 0, 15)}});
  {
    ds::server::DescribePlayer sent;
    sent.agent_id = 1001;
    sent.position = {100, 100, 7};
    sent.facing = ds::Facing::West;
    sent.name = "Aldric";
    sent.level = 8;
    sent.health = {185, 200};
    sent.mana = {90, 95};
    // The server holds the outfit as five numbers in a row; the client splits them into an id, 1,
    // and four colours, 78, 69, 58 and 76.
    sent.outfit = {1, 78, 69, 58, 76};
    sent.speed = 220;
    sent.capacity = 400;
    sent.inventory_head = 171;
    sent.inventory_backpack = 160;
    sent.inventory_trinket = 179;
    cl::server::DescribePlayer expected;
    expected.agent_id = AgentId{1001};
    expected.position = pos(100, 100, 7);
    expected.facing = FacingDirection::West;
    expected.name = "Aldric";
    expected.level = 8;
    expected.health = {185, 200};
    expected.mana = {90, 95};
    expected.outfit = {core::sprite::OutfitId{1}, core::sprite::OutfitColors{78, 69, 58, 76}};
    expected.speed = 220;
    expected.capacity = 400;
    expected.inventory_head = ItemId{171};
    expected.inventory_backpack = ItemId{160};
    expected.inventory_trinket = ItemId{179};
    c.push_back({"DescribePlayer", sent, expected});
  }
  c.push_back({"TextMessage", ds::server::TextMessage{"Welcome", ds::TextType::Look},
               cl::server::TextMessage{"Welcome", core::text::TextMessageType::Look}});
  c.push_back({"OpenContainer", ds::server::OpenContainer{7, "Backpack", kGround, 20, true},
               cl::server::OpenContainer{ContainerId{7}, "Backpack", items(kGround), 20, true}});
  c.push_back({"UpdateContainer keeps every entry", ds::server::UpdateContainer{7, kTwelve},
               cl::server::UpdateContainer{ContainerId{7}, items(kTwelve)}});
  c.push_back({"ContainerClosed", ds::server::ContainerClosed{9},
               cl::server::ContainerClosed{ContainerId{9}}});
  c.push_back({"PlayerWalkDenied", ds::server::PlayerWalkDenied{}, cl::server::PlayerWalkDenied{}});
  c.push_back({"IventorySlotUpdated", ds::server::IventorySlotUpdated{ds::Slot::LeftHand, 175},
               cl::server::IventorySlotUpdated{InventorySlot::LeftHand, ItemId{175}}});
  // An emptied slot must come back as no item at all, not as an item with some id.
  c.push_back({"IventorySlotUpdated emptied",
               ds::server::IventorySlotUpdated{ds::Slot::BothHands, std::nullopt},
               cl::server::IventorySlotUpdated{InventorySlot::BothHands, std::nullopt}});
  c.push_back({"PlayerCapacityUpdated", ds::server::PlayerCapacityUpdated{0xFFFFFFFF},
               cl::server::PlayerCapacityUpdated{0xFFFFFFFF}});
  c.push_back({"AgentChangedDirection", ds::server::AgentChangedDirection{101, ds::Facing::East},
               cl::server::AgentChangedDirection{AgentId{101}, FacingDirection::East}});
  c.push_back({"RemoveAgent", ds::server::RemoveAgent{102}, cl::server::RemoveAgent{AgentId{102}}});
  c.push_back(
      {"MoveAgent", ds::server::MoveAgent{101, ds::WalkDirection::SouthWest, {96, 97, 7}, 1},
       cl::server::MoveAgent{AgentId{101}, WalkingDirection::SouthWest, pos(96, 97, 7), 1}});
  {
    const ds::server::SpawnAgent sent{
        101, {2, 1, 2, 3, 4}, {96, 97, 7}, ds::Facing::North, "Wolf", 80, 200, ds::AgentKind::Npc,
        2};
    const cl::server::SpawnAgent expected{
        AgentId{101},
        {core::sprite::OutfitId{2}, core::sprite::OutfitColors{1, 2, 3, 4}},
        pos(96, 97, 7),
        FacingDirection::North,
        "Wolf",
        80,
        200,
        AgentKind::Npc,
        2};
    c.push_back({"SpawnAgent", sent, expected});
  }
  c.push_back({"TeleportAgent", ds::server::TeleportAgent{5, {1, 1, 8}, 3},
               cl::server::TeleportAgent{AgentId{5}, pos(1, 1, 8), 3}});
  // This row and the next cover both states of the optional position: local speech carries one,
  // channel speech does not, and the text after it must be found either way.
  c.push_back(
      {"ChatMessage local",
       ds::server::ChatMessage{"Aldric", ds::ChatType::Local, 0, ds::Position{100, 100, 7}, "hi"},
       cl::server::ChatMessage{"Aldric", core::text::ChatMessageType::Local, 0, pos(100, 100, 7),
                               "hi"}});
  c.push_back({"ChatMessage channel",
               ds::server::ChatMessage{"Mirela", ds::ChatType::Channel, 5, std::nullopt, "all"},
               cl::server::ChatMessage{"Mirela", core::text::ChatMessageType::Channel, 5,
                                       std::nullopt, "all"}});
  c.push_back({"ChannelList", ds::server::ChannelList{{{1, "Trade"}, {5, "Help"}}},
               cl::server::ChannelList{{{1, "Trade"}, {5, "Help"}}}});
  c.push_back({"PrivateChatOpened", ds::server::PrivateChatOpened{"Mirela"},
               cl::server::PrivateChatOpened{"Mirela"}});
  // The three colour parts differ, so a changed order shows. The row after it leaves the colour
  // out.
  c.push_back(
      {"FloatingText",
       ds::server::FloatingText{"-12", {3, 4, 7}, ds::FloatingType::HitPoints, ds::Rgb{255, 0, 1}},
       cl::server::FloatingText{"-12", pos(3, 4, 7),
                                core::floating_text::FloatingTextType::HitPoints,
                                cl::Rgb{255, 0, 1}}});
  c.push_back(
      {"FloatingText without colour",
       ds::server::FloatingText{"Hail", {3, 4, 7}, ds::FloatingType::CreatureSay, std::nullopt},
       cl::server::FloatingText{"Hail", pos(3, 4, 7),
                                core::floating_text::FloatingTextType::CreatureSay, std::nullopt}});
  // The number is the sequence number of the client's SetTarget, not an agent, so no AgentId wraps
  // it.
  c.push_back({"TargetLost", ds::server::TargetLost{77}, cl::server::TargetLost{77}});
  c.push_back({"AgentLifeUpdated", ds::server::AgentLifeUpdated{101, 40, 100},
               cl::server::AgentLifeUpdated{AgentId{101}, 40, 100}});
  // The offsets are signed bytes, here at both ends of their range. Read as unsigned, -1 would
  // become 255 and -128 would become 128.
  c.push_back(
      {"ShowEffect", ds::server::ShowEffect{3, {10, 10, 7}, {{-1, 2}, {127, -128}}},
       cl::server::ShowEffect{core::sprite::EffectId{3}, pos(10, 10, 7), {{-1, 2}, {127, -128}}}});
  c.push_back({"LaunchMissile", ds::server::LaunchMissile{{1, 2, 7}, {3, 4, 7}, 9},
               cl::server::LaunchMissile{pos(1, 2, 7), pos(3, 4, 7), core::sprite::MissileId{9}}});
  c.push_back({"AgentManaUpdated", ds::server::AgentManaUpdated{1001, 10, 95},
               cl::server::AgentManaUpdated{AgentId{1001}, 10, 95}});
  {
    using game_ui::skills::types::SkillType;
    // The experience is beyond 4294967295, the most that 32 bits hold, so it survives only if both
    // ends use the wider field.
    c.push_back(
        {"PlayerSkills",
         ds::server::PlayerSkills{1234567890123,
                                  {{ds::Skill::Level, {8, 5000}}, {ds::Skill::Shielding, {12, 1}}}},
         cl::server::PlayerSkills{
             1234567890123, {{SkillType::Level, {8, 5000}}, {SkillType::Shielding, {12, 1}}}}});
    c.push_back({"SkillUpdated", ds::server::SkillUpdated{ds::Skill::Distance, {30, 9999}},
                 cl::server::SkillUpdated{SkillType::Distance, {30, 9999}}});
  }
  c.push_back({"ExperienceUpdated", ds::server::ExperienceUpdated{0xFFFFFFFFFFFFFFFF},
               cl::server::ExperienceUpdated{0xFFFFFFFFFFFFFFFF}});
  c.push_back(
      {"SpellCast", ds::server::SpellCast{3, 2000, 1000}, cl::server::SpellCast{3, 2000, 1000}});
  {
    using core::spells::SpellGroup;
    // The second spell has the other flag and another group, and starts right after the first
    // one's fields, so a wrong width or text length in the first garbles the second.
    c.push_back({"SpellList",
                 ds::server::SpellList{
                     {{1, "Light Healing", "exura", 9, 2, false, ds::SpellGroup::Healing},
                      {3, "Fire Wave", "exevo flam hur", 18, 5, true, ds::SpellGroup::Support}}},
                 cl::server::SpellList{
                     {{1, "Light Healing", "exura", 9, 2, false, SpellGroup::Healing},
                      {3, "Fire Wave", "exevo flam hur", 18, 5, true, SpellGroup::Support}}}});
  }
  c.push_back({"AgentSpeedUpdated", ds::server::AgentSpeedUpdated{101, 300},
               cl::server::AgentSpeedUpdated{AgentId{101}, 300}});
  c.push_back({"PlayerStatus", ds::server::PlayerStatus{0x81}, cl::server::PlayerStatus{0x81}});
  c.push_back({"DamagedBy", ds::server::DamagedBy{103}, cl::server::DamagedBy{AgentId{103}}});
  c.push_back({"PlayerDied", ds::server::PlayerDied{}, cl::server::PlayerDied{}});
  // Two lists of different shape and length follow each other; a miscounted first list would spoil
  // the second.
  c.push_back(
      {"Shop",
       ds::server::Shop{"Ulf", 1000, {{175, 0, 350, 400, 100}}, {{3031, 0, 25}, {150, 5, 1}}},
       cl::server::Shop{
           "Ulf", 1000, {{ItemId{175}, 0, 350, 400, 100}}, {{3031, 0, 25}, {150, 5, 1}}}});
  c.push_back({"Shop without wares", ds::server::Shop{"Ulf", 0, {}, {}},
               cl::server::Shop{"Ulf", 0, {}, {}}});
  c.push_back({"ShopClosed", ds::server::ShopClosed{}, cl::server::ShopClosed{}});
  return c;
}

TEST(ServerMessages, EveryKindDecodesInTheClientAsSent) {
  std::vector<bool> kinds_seen(std::variant_size_v<ds::ServerMessage>);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Marked by the variant's index before encoding; the loop after the cases reports that same
    // index as the opcode.
    kinds_seen[c.sent.index()] = true;
    const auto frame = ds::encode_frame(c.sent);
    // Stops the whole test, later cases included, because the frame is dereferenced next.
    ASSERT_TRUE(frame.has_value()) << ds::message(frame.error());
    const cl::ServerMessage got = decode_with_client(*frame);
    // Compares the kind as well as the fields, since variants holding different alternatives are
    // unequal.
    EXPECT_EQ(got, c.expected) << "client decoded: " << got.debug_form();
  }
  for (std::size_t opcode = 0; opcode < kinds_seen.size(); ++opcode) {
    EXPECT_TRUE(kinds_seen[opcode]) << "no case for opcode " << opcode;
  }
}

// A frame the server would send with a count or a length that lies is refused instead.
TEST(ServerMessages, TextsAndListsTooLongForTheirCountsAreRefused) {
  struct Refusal {
    std::string name;
    ds::ServerMessage message;
    ds::EncodeError error;
  };
  // The count and text rows sit one past their limit, 256 for a one-byte count and 65536 for a
  // two-byte length. In the last row 40000 offsets of two bytes make 80000 bytes, so the body
  // itself is too large and the error is a different one.
  const std::vector<Refusal> refusals{
      {"container title over 255 bytes",
       ds::server::OpenContainer{1, std::string(256, 't'), {}, 0, false},
       ds::EncodeError::CountOverflow},
      {"text over 65535 bytes",
       ds::server::TextMessage{std::string(65536, 't'), ds::TextType::Look},
       ds::EncodeError::CountOverflow},
      {"more than 255 skills", ds::server::PlayerSkills{0, std::vector<ds::SkillEntry>(256)},
       ds::EncodeError::CountOverflow},
      {"more than 255 tiles in a step's group",
       ds::server::PlayerWalkAck{{}, {{7, std::vector<ds::Tile>(256)}}},
       ds::EncodeError::CountOverflow},
      {"body over 65535 bytes", ds::server::ShowEffect{1, {}, std::vector<ds::Delta>(40000)},
       ds::EncodeError::FrameOverflow},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto frame = ds::encode_frame(r.message);
    // Must stop here on a frame that was encoded after all, as error() may be read only when there
    // is no value.
    ASSERT_FALSE(frame.has_value());
    EXPECT_EQ(frame.error(), r.error);
  }
  // The largest bodies that still fit go out.
  EXPECT_TRUE(ds::encode_frame(ds::server::OpenContainer{1, std::string(255, 't'), {}, 0, false})
                  .has_value());
  // With 8 bytes ahead of the offsets, (65535 - 8) / 2 gives 32763 of them: 65526 bytes, 65534
  // with the 8. One more offset would make 65536 and no longer fit.
  EXPECT_TRUE(
      ds::encode_frame(ds::server::ShowEffect{1, {}, std::vector<ds::Delta>((65535 - 8) / 2)})
          .has_value());
}

}  // namespace
