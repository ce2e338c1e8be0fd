// Every server message kind: wire bytes to the decoded value and its log text.
#include <gtest/gtest.h>

#include "network/messages/codec.hpp"
#include "wire.hpp"

namespace {

using namespace network::messages;
using namespace network::messages::server;
using agent::components::AgentKind;
using core::floating_text::FloatingTextType;
using core::sprite::OutfitColors;
using core::sprite::OutfitId;
using core::text::ChatMessageType;
using core::text::TextMessageType;
using game_ui::skills::types::SkillProgress;
using game_ui::skills::types::SkillType;
using items::item::InventorySlot;
using wire::Bytes;
using wire::op;

// `name` is both the failure label and the expected kind_name(), so it must match the kind
// exactly. `body` has no frame around it; the test adds one. `compact` is the text that plain `{}`
// formatting gives.
struct ServerCase {
  std::string name;
  Bytes body;
  ServerMessage expected;
  std::string compact;
};

// Fills the slots from the front and leaves the rest value-initialised, which is how a decoded
// tile with fewer entries must compare. The index is not checked, so pass at most kTileSlots
// entries.
Tile tile_of(std::initializer_list<ItemEntry> entries) {
  Tile tile{};
  std::size_t i = 0;
  for (const auto& e : entries) tile[i++] = e;
  return tile;
}

// Mirrors one item on the wire: `.u16(10).u8(1)` in a body corresponds to entry(10, 1) in the
// expected value.
ItemEntry entry(std::uint16_t id, std::uint8_t byte) { return {ItemId{id}, byte}; }

// Only the first and last tiles hold items, with kMapTiles - 2 empty ones between them. A decoder
// that skips, merges or miscounts empty tiles would put item 12 in the wrong place or fail to
// finish the body.
ServerCase describe_map_case() {
  Bytes body = op(2).pos(100, 200, 7).u8(7);
  body.u16(10).u8(1).u16(11).u8(2).end_of_items();     // first tile: two items
  body.repeat(kMapTiles - 2, Bytes{}.end_of_items());  // empty tiles
  body.u16(12).u8(3).end_of_items();                   // last tile: one item
  DescribeMap expected{.center = {100, 200, 7}, .floor = 7, .tiles = {}};
  // The list starts empty, so it must get its full size before front() and back() may be used.
  expected.tiles.assign(kMapTiles, Tile{});
  expected.tiles.front() = tile_of({entry(10, 1), entry(11, 2)});
  expected.tiles.back() = tile_of({entry(12, 3)});
  // The compact text shows only the center and floor, so wrong tiles are caught by comparing
  // `expected`, not by the log text.
  return {"DescribeMap", body, expected, "DescribeMap { center: Tile(100, 200, 7), floor: 7 }"};
}

// The decoded form of wire::describe_player({}), used by the "ten empty equipment slots" case. Its
// values must follow the defaults of wire::PlayerDescription; the name and inventory stay at their
// own defaults because that description leaves them empty.
DescribePlayer plain_player() {
  DescribePlayer p;
  p.agent_id = AgentId{1};
  p.position = {1, 1, 7};
  p.facing = FacingDirection::North;
  p.level = 1;
  p.health = {1, 1};
  p.mana = {1, 1};
  p.outfit = {OutfitId{1}, OutfitColors{}};
  p.speed = 1;
  p.capacity = 1;
  return p;
}

// The decoded counterpart of hero_on_the_wire(), so the two must change together. Current and
// maximum values differ (50 of 60, 10 of 20) and the four outfit colours are distinct, so swapped
// fields show up as a mismatch.
DescribePlayer hero() {
  DescribePlayer p;
  p.agent_id = AgentId{7};
  p.position = {100, 101, 7};
  p.facing = FacingDirection::South;
  p.name = "Hero";
  p.level = 12;
  p.health = {50, 60};
  p.mana = {10, 20};
  p.outfit = {OutfitId{128}, OutfitColors{1, 2, 3, 4}};
  p.speed = 220;
  p.capacity = 4000;
  p.inventory_head = ItemId{257};
  p.inventory_backpack = ItemId{300};
  p.inventory_trinket = ItemId{999};
  return p;
}

// The fields of `hero()` as the server writes them.
wire::PlayerDescription hero_on_the_wire() {
  wire::PlayerDescription p = wire::hero_description("Hero");
  // The position in this list selects the slot: index 0 is the head, 2 the backpack and 9 the
  // trinket. Filling the first and last entries with gaps between them shows that an empty slot
  // still takes its place on the wire.
  p.equipment = {257,          std::nullopt, 300,          std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, 999};
  return p;
}

// One case per opcode, in order from 0 to 38. A new kind needs a case here and a new count in the
// test below. If it takes opcode 39, the refused "opcode 39" case in the decode error tests must
// change too.
std::vector<ServerCase> server_cases() {
  std::vector<ServerCase> cases;
  cases.push_back({"Pong", op(0), Pong{}, "Pong"});
  cases.push_back({"LoginError", op(1), LoginError{}, "LoginError"});
  cases.push_back(describe_map_case());
  cases.push_back({"TileUpdated", op(3).pos(5, 6, 7).u16(20).u8(0).end_of_items(),
                   TileUpdated{.position = {5, 6, 7}, .items = tile_of({entry(20, 0)})},
                   "TileUpdated { position: Tile(5, 6, 7) }"});
  // Each group is a floor byte, a tile count and that many tiles, and 0xFF in place of a floor
  // ends the list. Here floor 7 has two tiles, the second empty. Floor 6 has a count of 0 and must
  // still be kept as a group, as the floors [7, 6] in the text show.
  cases.push_back(
      {"PlayerWalkAck",
       op(4).pos(1, 2, 7).u8(7).u8(2).u16(1).u8(1).end_of_items().end_of_items().u8(6).u8(0).u8(
           0xFF),
       PlayerWalkAck{.position = {1, 2, 7},
                     .tiles = {{7, {tile_of({entry(1, 1)}), Tile{}}}, {6, {}}}},
       "PlayerWalkAck { position: Tile(1, 2, 7), floors: [7, 6] }"});
  cases.push_back({"PlayerPosition", op(5).pos(3, 4, 5), PlayerPosition{{3, 4, 5}},
                   "PlayerPosition { position: Position { x: 3, y: 4, z: 5 } }"});
  cases.push_back(
      {"DescribePlayer", wire::describe_player(hero_on_the_wire()), hero(),
       "DescribePlayer { agent_id: AgentId(7), position: Position { x: 100, y: 101, z: 7 }, "
       "facing: South, name: \"Hero\", level: 12, health: Health { current: 50, max: 60 }, "
       "mana: Mana { current: 10, max: 20 }, outfit: (OutfitId(128), OutfitColors { head: 1, "
       "body: 2, legs: 3, feet: 4 }), speed: 220, capacity: 4000, inventory_head: "
       "Some(ItemId(257)), inventory_amulet: None, inventory_backpack: Some(ItemId(300)), "
       "inventory_chest: None, inventory_right_hand: None, inventory_left_hand: None, "
       "inventory_legs: None, inventory_feet: None, inventory_ring: None, inventory_trinket: "
       "Some(ItemId(999)) }"});
  cases.push_back({"TextMessage", op(7).str("You see a sword.").u8(2),
                   TextMessage{"You see a sword.", TextMessageType::Look},
                   "TextMessage { text: \"You see a sword.\", message_type: Look }"});
  // The wire order is id, capacity, parent flag, title, items, which differs from the order of the
  // struct's fields. The flag byte is 5 to show that it need not be 1 to mean true.
  cases.push_back(
      {"OpenContainer",
       op(8).u16(3).u8(20).u8(5).short_str("Bag").u16(40).u8(1).u16(41).u8(9).end_of_items(),
       OpenContainer{.container_id = ContainerId{3},
                     .title = "Bag",
                     .items = {entry(40, 1), entry(41, 9)},
                     .capacity = 20,
                     .has_parent = true},
       "OpenContainer { container_id: ContainerId(3) }"});
  cases.push_back({"UpdateContainer", op(9).u16(3).u16(42).u8(7).end_of_items(),
                   UpdateContainer{ContainerId{3}, {entry(42, 7)}},
                   "UpdateContainer { container_id: ContainerId(3) }"});
  cases.push_back({"ContainerClosed", op(10).u16(3), ContainerClosed{ContainerId{3}},
                   "ContainerClosed { container_id: ContainerId(3) }"});
  cases.push_back({"PlayerWalkDenied", op(11), PlayerWalkDenied{}, "PlayerWalkDenied"});
  // Slot numbers here are not indexes into the equipment list of DescribePlayer: 0 means BothHands
  // and the trinket is 10, while in that list the head is at 0 and the trinket at 9.
  cases.push_back({"IventorySlotUpdated", op(12).u8(0).u16(55),
                   IventorySlotUpdated{InventorySlot::BothHands, ItemId{55}},
                   "IventorySlotUpdated { slot: BothHands, item_id: Some(ItemId(55)) }"});
  // 70000 does not fit in 16 bits, so a decoder that kept only two bytes of the capacity would
  // fail here.
  cases.push_back({"PlayerCapacityUpdated", op(13).u32(70000), PlayerCapacityUpdated{70000},
                   "PlayerCapacityUpdated { capacity: 70000 }"});
  cases.push_back({"AgentChangedDirection", op(14).u16(9).u8(4),
                   AgentChangedDirection{AgentId{9}, FacingDirection::West},
                   "AgentChangedDirection { agent_id: AgentId(9), facing: West }"});
  cases.push_back({"RemoveAgent", op(15).u16(9), RemoveAgent{AgentId{9}},
                   "RemoveAgent { agent_id: AgentId(9) }"});
  // Walking directions use a different numbering from facings: a wire value of 2 is West here but
  // South for a facing, and only walking values start at 0.
  cases.push_back({"MoveAgent", op(16).u16(9).u8(2).pos(10, 11, 7).u8(1),
                   MoveAgent{AgentId{9}, WalkingDirection::West, {10, 11, 7}, 1},
                   "MoveAgent { agent_id: AgentId(9), direction: West, from: Position { x: 10, "
                   "y: 11, z: 7 }, stack: 1 }"});
  // On the wire the outfit comes after the health, while the struct and the log text put it right
  // after the id. The colours 5 to 8 are distinct so that their order of head, body, legs and feet
  // is checked.
  cases.push_back(
      {"SpawnAgent",
       op(17)
           .u16(9)
           .pos(10, 11, 7)
           .u8(1)
           .str("Rat")
           .u32(30)
           .u16(21)
           .u8(5)
           .u8(6)
           .u8(7)
           .u8(8)
           .u16(110)
           .u8(1)
           .u8(2),
       SpawnAgent{.agent_id = AgentId{9},
                  .outfit = {OutfitId{21}, OutfitColors{5, 6, 7, 8}},
                  .position = {10, 11, 7},
                  .facing = FacingDirection::North,
                  .name = "Rat",
                  .health = 30,
                  .speed = 110,
                  .kind = AgentKind::Creature,
                  .stack = 2},
       "SpawnAgent { agent_id: AgentId(9), outfit: (OutfitId(21), OutfitColors { head: 5, body: "
       "6, legs: 7, feet: 8 }), position: Position { x: 10, y: 11, z: 7 }, facing: North, name: "
       "\"Rat\", health: 30, speed: 110, kind: Creature, stack: 2 }"});
  cases.push_back({"TeleportAgent", op(18).u16(9).pos(1, 1, 6).u8(0),
                   TeleportAgent{AgentId{9}, {1, 1, 6}, 0},
                   "TeleportAgent { agent_id: AgentId(9), position: Position { x: 1, y: 1, z: 6 "
                   "}, stack: 0 }"});
  // A local line still carries a channel number and the presence byte of a position.
  cases.push_back({"ChatMessage", op(19).str("Bob").u8(1).u16(0).u8(1).pos(5, 5, 7).str("hi"),
                   ChatMessage{"Bob", ChatMessageType::Local, 0, Position{5, 5, 7}, "hi"},
                   "ChatMessage { author: \"Bob\", message_type: Local, channel: 0, position: "
                   "Some(Position { x: 5, y: 5, z: 7 }), text: \"hi\" }"});
  cases.push_back({"ChannelList", op(20).u16(2).u16(1).str("Trade").u16(4).str("Help"),
                   ChannelList{{{1, "Trade"}, {4, "Help"}}},
                   "ChannelList { channels: [(1, \"Trade\"), (4, \"Help\")] }"});
  cases.push_back({"PrivateChatOpened", op(21).str("Alice"), PrivateChatOpened{"Alice"},
                   "PrivateChatOpened { name: \"Alice\" }"});
  // The byte after the text type tells whether a colour follows. It is 1 here, so three more bytes
  // are read as red, green and blue; with 0 the body would end there.
  cases.push_back({"FloatingText", op(22).str("-15").pos(3, 3, 7).u8(1).u8(1).u8(255).u8(0).u8(0),
                   FloatingText{"-15", {3, 3, 7}, FloatingTextType::HitPoints, Rgb{255, 0, 0}},
                   "FloatingText { text: \"-15\", position: Position { x: 3, y: 3, z: 7 }, "
                   "text_type: HitPoints, color: Some((255, 0, 0)) }"});
  cases.push_back({"TargetLost", op(23).u32(42), TargetLost{42}, "TargetLost { seq: 42 }"});
  cases.push_back({"AgentLifeUpdated", op(24).u16(9).u32(5).u32(30),
                   AgentLifeUpdated{AgentId{9}, 5, 30},
                   "AgentLifeUpdated { agent_id: AgentId(9), current: 5, max: 30 }"});
  // No count is sent: pairs of signed bytes are read until the body ends. The -1 checks the sign,
  // since the same byte read as unsigned would give 255.
  cases.push_back({"ShowEffect", op(25).u16(3).pos(8, 8, 7).i8(1).i8(-1).i8(0).i8(2),
                   ShowEffect{core::sprite::EffectId{3}, {8, 8, 7}, {{1, -1}, {0, 2}}},
                   "ShowEffect { effect_id: EffectId(3), position: Position { x: 8, y: 8, z: 7 "
                   "}, delta: [(1, -1), (0, 2)] }"});
  cases.push_back({"LaunchMissile", op(26).pos(1, 2, 7).pos(3, 4, 7).u16(5),
                   LaunchMissile{{1, 2, 7}, {3, 4, 7}, core::sprite::MissileId{5}},
                   "LaunchMissile { from: Position { x: 1, y: 2, z: 7 }, to: Position { x: 3, y: "
                   "4, z: 7 }, missile_id: MissileId(5) }"});
  cases.push_back({"AgentManaUpdated", op(27).u16(7).u32(10).u32(20),
                   AgentManaUpdated{AgentId{7}, 10, 20},
                   "AgentManaUpdated { agent_id: AgentId(7), current: 10, max: 20 }"});
  // The experience is above the 32-bit limit of 4294967295, so all eight bytes matter. The next
  // byte counts the skills, each sent as an id, a level and a percent value. Ids 0 and 6 are Level
  // and Shielding, and an id the decoder does not know is dropped from this list.
  cases.push_back({"PlayerSkills",
                   op(28).u64(123456789012).u8(2).u8(0).u16(8).u16(2500).u8(6).u16(20).u16(9999),
                   PlayerSkills{123456789012,
                                {{SkillType::Level, SkillProgress{8, 2500}},
                                 {SkillType::Shielding, SkillProgress{20, 9999}}}},
                   "PlayerSkills { experience: 123456789012, skills: [(Level, SkillProgress { "
                   "level: 8, percent_bp: 2500 }), (Shielding, SkillProgress { level: 20, "
                   "percent_bp: 9999 })] }"});
  // A single update is stricter than the list in PlayerSkills: an unknown skill id here, such as
  // 7, makes the decoder refuse the whole message.
  cases.push_back({"SkillUpdated", op(29).u8(3).u16(15).u16(100),
                   SkillUpdated{SkillType::Sword, SkillProgress{15, 100}},
                   "SkillUpdated { skill: Sword, progress: SkillProgress { level: 15, "
                   "percent_bp: 100 } }"});
  // The ULL suffix is needed because shifting a 32-bit int by 40 is undefined. The value also
  // needs more than four bytes on the wire.
  cases.push_back({"ExperienceUpdated", op(30).u64(1ULL << 40), ExperienceUpdated{1ULL << 40},
                   "ExperienceUpdated { experience: 1099511627776 }"});
  cases.push_back({"SpellCast", op(31).u16(3).u32(2000).u32(1000), SpellCast{3, 2000, 1000},
                   "SpellCast { spell_id: 3, spell_cooldown_ms: 2000, group_cooldown_ms: 1000 }"});
  // The two spells differ in both trailing bytes, covering true with Healing (1, 1) and false with
  // Attack (0, 0). Having a second spell also checks that the first one is read to its exact end.
  cases.push_back(
      {"SpellList",
       op(32)
           .u16(2)
           .u16(3)
           .str("Heal")
           .str("exura")
           .u16(8)
           .u16(2)
           .u8(1)
           .u8(1)
           .u16(4)
           .str("Strike")
           .str("exori")
           .u16(1)
           .u16(5)
           .u8(0)
           .u8(0),
       SpellList{{{3, "Heal", "exura", 8, 2, true, core::spells::SpellGroup::Healing},
                  {4, "Strike", "exori", 1, 5, false, core::spells::SpellGroup::Attack}}},
       "SpellList { spells: [SpellInfo { id: 3, name: \"Heal\", words: \"exura\", level: 8, "
       "icon: 2, aimable: true, group: Healing }, SpellInfo { id: 4, name: \"Strike\", words: "
       "\"exori\", level: 1, icon: 5, aimable: false, group: Attack }] }"});
  cases.push_back({"AgentSpeedUpdated", op(33).u16(7).u16(240), AgentSpeedUpdated{AgentId{7}, 240},
                   "AgentSpeedUpdated { agent_id: AgentId(7), speed: 240 }"});
  cases.push_back({"PlayerStatus", op(34).u32(5), PlayerStatus{5}, "PlayerStatus { status: 5 }"});
  cases.push_back(
      {"DamagedBy", op(35).u16(9), DamagedBy{AgentId{9}}, "DamagedBy { agent_id: AgentId(9) }"});
  cases.push_back({"PlayerDied", op(36), PlayerDied{}, "PlayerDied"});
  // Two counted lists follow each other, so the goods count is found only if each offer is read in
  // full: id, subtype, then weight, buy and sell as 32-bit values. A goods entry is shorter, with
  // one 16-bit number after the subtype.
  cases.push_back(
      {"Shop",
       op(37)
           .str("Tom")
           .u64(500)
           .u16(1)
           .u16(40)
           .u8(0)
           .u32(1000)
           .u32(25)
           .u32(10)
           .u16(1)
           .u16(40)
           .u8(0)
           .u16(3),
       Shop{"Tom", 500, {{ItemId{40}, 0, 1000, 25, 10}}, {{40, 0, 3}}},
       "Shop { npc_name: \"Tom\", money: 500, offers: [ShopOffer { item_id: ItemId(40), "
       "subtype: 0, weight: 1000, buy: 25, sell: 10 }], goods: [(40, 0, 3)] }"});
  cases.push_back({"ShopClosed", op(38), ShopClosed{}, "ShopClosed"});
  return cases;
}

// Takes the whole path through a frame, FrameBuffer and the codec, while the other tests in this
// file call decode_message on the bare body.
TEST(ServerMessages, EveryKindDecodesWithItsLogText) {
  const auto cases = server_cases();
  // Catches a case lost from the list, which the loop alone would not notice.
  ASSERT_EQ(cases.size(), 39u);
  // One codec serves all the cases while each gets a fresh buffer, so anything the codec wrongly
  // carried over from one message could upset the next.
  GameMessageCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameBuffer buffer;
    buffer.append(c.body.frame());
    auto decoded = codec.decode(buffer);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    // There are two layers: the outer result tells whether decoding failed, and the inner one
    // whether a message came out. Both must hold before the double dereference below.
    ASSERT_TRUE(decoded->has_value());
    const ServerMessage& message = **decoded;
    EXPECT_EQ(message, c.expected);
    EXPECT_EQ(message.kind_name(), c.name);
    // The prefix stands on both sides, so only the formatted message can make this fail.
    EXPECT_EQ(fmt::format("receiveing msg: {}", message), "receiveing msg: " + c.compact);
    // The decoder must have taken the whole frame out of the buffer, leaving nothing to be read as
    // the start of another message.
    EXPECT_TRUE(buffer.empty());
  }
}

// Plain `{}` formatting of this kind prints only the container id. The `{:?}` form must list the
// items as well.
TEST(ServerMessages, BulkyKindsKeepTheirContentInTheFullDebugForm) {
  auto decoded = decode_message(op(9).u16(3).u16(42).u8(7).end_of_items().v);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(fmt::format("{:?}", *decoded),
            "UpdateContainer { container_id: ContainerId(3), items: [(ItemId(42), 7)] }");
}

TEST(ServerMessages, StringsAreDecodedLossily) {
  // The length and raw bytes are written separately to send four bytes that are not valid UTF-8.
  // The literal is split because B is a hex digit and would otherwise become part of the \xC3
  // escape.
  auto decoded = decode_message(op(21)
                                    .u16(4)
                                    .raw("A\xFF\xC3"
                                         "B")
                                    .v);
  ASSERT_TRUE(decoded);
  // FF can never start a sequence, and C3 needs a continuation byte that B is not. Each becomes
  // one U+FFFD (EF BF BD) and B is kept, so 4 bytes turn into 8.
  EXPECT_EQ(std::get<PrivateChatOpened>(*decoded).name,
            "A\xEF\xBF\xBD\xEF\xBF\xBD"
            "B");
}

TEST(ServerMessages, UnknownSkillsAreDroppedWithAWarning) {
  // The capture must exist before the decode call, since the warning is logged during it.
  wire::LogCapture log;
  // Three skills are sent with ids 1, 9 and 2. The unknown 9 stands in the middle, so its level
  // and percent must still be read past, or the last skill would start at the wrong byte.
  auto decoded = decode_message(
      op(28).u64(1).u8(3).u8(1).u16(10).u16(0).u8(9).u16(11).u16(0).u8(2).u16(12).u16(0).v);
  ASSERT_TRUE(decoded);
  const auto& skills = std::get<PlayerSkills>(*decoded).skills;
  ASSERT_EQ(skills.size(), 2u);
  EXPECT_EQ(skills[0].first, SkillType::Axe);
  EXPECT_EQ(skills[1].first, SkillType::Club);
  // The text is compared in full, so exactly one warning is expected, and it must name the dropped
  // id.
  EXPECT_EQ(log.text(),
            "warning network::messages: ignoring a skill id this build does not know: 9\n");
}

// Optional and counted encodings at their edges: what each decodes to.
TEST(ServerMessages, OptionalAndCountedEncodings) {
  struct Case {
    std::string name;
    Bytes body;
    ServerMessage expected;
  };
  Tile ten{};
  for (std::uint16_t i = 0; i < kTileSlots; ++i) ten[i] = entry(i, 0);
  Bytes twelve = op(3).pos(1, 1, 7);
  // Two entries more than a tile has slots. Ids 10 and 11 must be read and discarded, because the
  // end marker comes after them and stopping at the tenth would leave bytes unread.
  for (std::uint16_t i = 0; i < 12; ++i) twelve.u16(i).u8(0);
  twelve.end_of_items();
  const Bytes all_empty = wire::describe_player({});
  const std::vector<Case> cases = {
      {"colour absent", op(22).str("").pos(1, 1, 7).u8(2).u8(0),
       FloatingText{"", {1, 1, 7}, FloatingTextType::CreatureSay, std::nullopt}},
      {"colour present with any non-zero byte",
       op(22).str("").pos(1, 1, 7).u8(2).u8(7).u8(1).u8(2).u8(3),
       FloatingText{"", {1, 1, 7}, FloatingTextType::CreatureSay, Rgb{1, 2, 3}}},
      {"position absent", op(19).str("").u8(3).u16(8).u8(0).str("x"),
       ChatMessage{"", ChatMessageType::Channel, 8, std::nullopt, "x"}},
      {"position present with any non-zero byte",
       op(19).str("").u8(2).u16(0).u8(9).pos(4, 5, 6).str(""),
       ChatMessage{"", ChatMessageType::Private, 0, Position{4, 5, 6}, ""}},
      {"item id 0xFFFF is none", op(12).u8(10).end_of_items(),
       IventorySlotUpdated{InventorySlot::Trinket, std::nullopt}},
      {"flag 0 is false", op(8).u16(1).u8(4).u8(0).short_str("").end_of_items(),
       OpenContainer{ContainerId{1}, "", {}, 4, false}},
      {"flag 255 is true", op(8).u16(1).u8(4).u8(255).short_str("").end_of_items(),
       OpenContainer{ContainerId{1}, "", {}, 4, true}},
      {"no deltas", op(25).u16(1).pos(1, 1, 7),
       ShowEffect{core::sprite::EffectId{1}, {1, 1, 7}, {}}},
      {"tile keeps its first ten entries", twelve, TileUpdated{{1, 1, 7}, ten}},
      {"walk ack without groups", op(4).pos(1, 2, 7).u8(0xFF), PlayerWalkAck{{1, 2, 7}, {}}},
      {"ten empty equipment slots", all_empty, plain_player()},
      {"shop without offers or goods", op(37).str("Tom").u64(9).u16(0).u16(0),
       Shop{"Tom", 9, {}, {}}},
      {"empty channel list", op(20).u16(0), ChannelList{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_message(c.body.v);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(*decoded, c.expected);
  }
}

TEST(ServerMessages, WireDirectionsMapThroughTheirTables) {
  // The index is the wire value, so the order matters: West is 2 and South is 3, which is not
  // clockwise, and the diagonals follow from 4.
  const std::array<WalkingDirection, 8> walking{
      WalkingDirection::North,     WalkingDirection::East,      WalkingDirection::West,
      WalkingDirection::South,     WalkingDirection::NorthEast, WalkingDirection::NorthWest,
      WalkingDirection::SouthEast, WalkingDirection::SouthWest};
  for (std::uint8_t wire = 0; wire < walking.size(); ++wire) {
    auto decoded = decode_message(op(16).u16(1).u8(wire).pos(1, 1, 7).u8(0).v);
    ASSERT_TRUE(decoded);
    // The cast makes a failure print a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(std::get<MoveAgent>(*decoded).direction, walking[wire]) << int{wire};
  }
  const std::array<FacingDirection, 4> facing{FacingDirection::North, FacingDirection::East,
                                              FacingDirection::South, FacingDirection::West};
  // Facings start at 1 on the wire, hence the `wire - 1` index: wire value 4 reads facing[3],
  // West. The values 0 and 5 on either side are refused.
  for (std::uint8_t wire = 1; wire <= 4; ++wire) {
    auto decoded = decode_message(op(14).u16(1).u8(wire).v);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<AgentChangedDirection>(*decoded).facing, facing[wire - 1]) << int{wire};
  }
}

}  // namespace
