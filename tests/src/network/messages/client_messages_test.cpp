// Every request kind: the exact frame it encodes to and the debug form of its
// send log line; the frame-size limit; the login token kept out of every text.
#include <gtest/gtest.h>

#include "network/messages/codec.hpp"
#include "wire.hpp"

namespace {

using namespace network::messages;
using namespace network::messages::client;
using core::spells::SpellTarget;
using core::text::SayTarget;
using wire::Bytes;

// One row of the table below: a message, every byte it must become on the wire, and the text it
// must show in a log.
struct ClientCase {
  ClientMessage message;
  // The whole frame: a two-byte length with the low byte first, then the body, which is one kind
  // byte and the fields. The length counts the body but not itself, so a bare Ping is 01 00 00.
  std::vector<std::uint8_t> frame;
  // Must start with the kind's name, followed by a space if there are fields, because the test
  // cuts the expected kind_name() out of this text.
  std::string debug;
};

// Takes ints so that a row can mix hex numbers, decimals and characters; each one is cut down to a
// single byte.
std::vector<std::uint8_t> hex(std::initializer_list<int> bytes) {
  std::vector<std::uint8_t> out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Encodes into an empty buffer, so the result is exactly one frame. The check is an EXPECT because
// gtest's ASSERT macros need a function returning void; a refused message is reported and the
// caller still gets whatever is in the buffer.
std::vector<std::uint8_t> encoded(const ClientMessage& message) {
  std::vector<std::uint8_t> out;
  auto result = GameMessageCodec{}.encode(message, out);
  EXPECT_TRUE(result.has_value());
  return out;
}

TEST(ClientMessages, EveryKindEncodesWithItsDebugForm) {
  // Multi-byte numbers have unequal bytes where order matters: ItemId 0x0304 prints as 772 and is
  // sent as 04 03. The last text of a message has no count and runs to the end of the frame, while
  // a text before or beside other fields, such as a private name or a spell parameter, has a
  // two-byte count. An absent agent is sent as FF FF. An absent spell parameter and an empty one
  // give the same bytes and differ only in the debug form. The two direction enums number
  // differently: West is 2 when walking and 4 when facing.
  const std::vector<ClientCase> cases = {
      {Ping{}, hex({0x01, 0x00, 0x00}), "Ping"},
      {Login{""}, hex({0x01, 0x00, 0x01}), "Login { auth_token: <redacted> }"},
      {Login{"ab"}, hex({0x03, 0x00, 0x01, 'a', 'b'}), "Login { auth_token: <redacted> }"},
      {MovePlayer{WalkingDirection::North}, hex({0x02, 0x00, 0x02, 0x00}),
       "MovePlayer { direction: North }"},
      {MovePlayer{WalkingDirection::South}, hex({0x02, 0x00, 0x02, 0x03}),
       "MovePlayer { direction: South }"},
      {MovePlayer{WalkingDirection::West}, hex({0x02, 0x00, 0x02, 0x02}),
       "MovePlayer { direction: West }"},
      {MovePlayer{WalkingDirection::East}, hex({0x02, 0x00, 0x02, 0x01}),
       "MovePlayer { direction: East }"},
      {MovePlayer{WalkingDirection::NorthEast}, hex({0x02, 0x00, 0x02, 0x04}),
       "MovePlayer { direction: NorthEast }"},
      {MovePlayer{WalkingDirection::NorthWest}, hex({0x02, 0x00, 0x02, 0x05}),
       "MovePlayer { direction: NorthWest }"},
      {MovePlayer{WalkingDirection::SouthEast}, hex({0x02, 0x00, 0x02, 0x06}),
       "MovePlayer { direction: SouthEast }"},
      {MovePlayer{WalkingDirection::SouthWest}, hex({0x02, 0x00, 0x02, 0x07}),
       "MovePlayer { direction: SouthWest }"},
      {GetPlayerPosition{}, hex({0x01, 0x00, 0x03}), "GetPlayerPosition"},
      // amount before stack_index
      {MoveItem{{1, 2, 7}, ItemId{0x0304}, 5, 6, {0x0102, 9, 6}},
       hex({0x0F, 0x00, 0x04, 1, 0, 2, 0, 7, 0x04, 0x03, 5, 6, 0x02, 0x01, 9, 0, 6}),
       "MoveItem { from: Position { x: 1, y: 2, z: 7 }, item_id: ItemId(772), amount: 5, "
       "stack_index: 6, to: Position { x: 258, y: 9, z: 6 } }"},
      {UseItem{{1, 2, 7}, ItemId{40}, 3}, hex({0x09, 0x00, 0x05, 1, 0, 2, 0, 7, 40, 0, 3}),
       "UseItem { position: Position { x: 1, y: 2, z: 7 }, item_id: ItemId(40), stack_index: 3 }"},
      {CloseContainer{ContainerId{0x0102}}, hex({0x03, 0x00, 0x06, 0x02, 0x01}),
       "CloseContainer { container_id: ContainerId(258) }"},
      {OpenParentContainer{ContainerId{4}}, hex({0x03, 0x00, 0x07, 4, 0}),
       "OpenParentContainer { container_id: ContainerId(4) }"},
      {ChangeDirection{FacingDirection::West}, hex({0x02, 0x00, 0x08, 0x04}),
       "ChangeDirection { direction: West }"},
      {ChangeDirection{FacingDirection::North}, hex({0x02, 0x00, 0x08, 0x01}),
       "ChangeDirection { direction: North }"},
      {Logout{}, hex({0x01, 0x00, 0x09}), "Logout"},
      {UseItemWith{{1, 1, 7}, ItemId{2}, 0, {3, 3, 7}, ItemId{4}, 1, AgentId{9}},
       hex({0x13, 0x00, 0x0A, 1, 0, 1, 0, 7, 2, 0, 0, 3, 0, 3, 0, 7, 4, 0, 1, 9, 0}),
       "UseItemWith { source: Position { x: 1, y: 1, z: 7 }, source_item_id: ItemId(2), "
       "source_index: 0, target: Position { x: 3, y: 3, z: 7 }, target_item_id: ItemId(4), "
       "target_index: 1, target_agent: Some(AgentId(9)) }"},
      {UseItemWith{{1, 1, 7}, ItemId{2}, 0, {3, 3, 7}, ItemId{4}, 1, std::nullopt},
       hex({0x13, 0x00, 0x0A, 1, 0, 1, 0, 7, 2, 0, 0, 3, 0, 3, 0, 7, 4, 0, 1, 0xFF, 0xFF}),
       "UseItemWith { source: Position { x: 1, y: 1, z: 7 }, source_item_id: ItemId(2), "
       "source_index: 0, target: Position { x: 3, y: 3, z: 7 }, target_item_id: ItemId(4), "
       "target_index: 1, target_agent: None }"},
      {Look{{5, 6, 7}}, hex({0x06, 0x00, 0x0B, 5, 0, 6, 0, 7}),
       "Look { position: Position { x: 5, y: 6, z: 7 } }"},
      {Say{"hi", SayTarget{SayTarget::Local{}}}, hex({0x04, 0x00, 0x0C, 0x01, 'h', 'i'}),
       "Say { message: \"hi\", target: Local }"},
      {Say{"hi", SayTarget{SayTarget::Channel{5}}},
       hex({0x06, 0x00, 0x0C, 0x03, 0x05, 0x00, 'h', 'i'}),
       "Say { message: \"hi\", target: Channel(5) }"},
      {Say{"hi", SayTarget{SayTarget::Player{"Bo"}}},
       hex({0x08, 0x00, 0x0C, 0x02, 0x02, 0x00, 'B', 'o', 'h', 'i'}),
       "Say { message: \"hi\", target: Player(\"Bo\") }"},
      {RequestChannels{}, hex({0x01, 0x00, 0x0D}), "RequestChannels"},
      {OpenChannel{0x0201}, hex({0x03, 0x00, 0x0E, 0x01, 0x02}), "OpenChannel { channel: 513 }"},
      {CloseChannel{7}, hex({0x03, 0x00, 0x0F, 7, 0}), "CloseChannel { channel: 7 }"},
      {OpenPmChat{"Al"}, hex({0x03, 0x00, 0x10, 'A', 'l'}), "OpenPmChat { name: \"Al\" }"},
      {SetTarget{std::nullopt, 7}, hex({0x07, 0x00, 0x11, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00}),
       "SetTarget { agent_id: None, seq: 7 }"},
      {SetTarget{AgentId{9}, 0x01020304}, hex({0x07, 0x00, 0x11, 9, 0, 4, 3, 2, 1}),
       "SetTarget { agent_id: Some(AgentId(9)), seq: 16909060 }"},
      {CastSpell{3, SpellTarget{SpellTarget::None{}}, std::nullopt},
       hex({0x06, 0x00, 0x12, 0x03, 0x00, 0x00, 0x00, 0x00}),
       "CastSpell { spell_id: 3, target: None, param: None }"},
      {CastSpell{3, SpellTarget{SpellTarget::None{}}, std::string{}},
       hex({0x06, 0x00, 0x12, 0x03, 0x00, 0x00, 0x00, 0x00}),
       "CastSpell { spell_id: 3, target: None, param: Some(\"\") }"},
      {CastSpell{3, SpellTarget{SpellTarget::Agent{AgentId{9}}}, "x"},
       hex({0x09, 0x00, 0x12, 0x03, 0x00, 0x01, 9, 0, 0x01, 0x00, 'x'}),
       "CastSpell { spell_id: 3, target: Agent(AgentId(9)), param: Some(\"x\") }"},
      {CastSpell{3, SpellTarget{SpellTarget::Position{{1, 2, 7}}}, std::nullopt},
       hex({0x0B, 0x00, 0x12, 0x03, 0x00, 0x02, 1, 0, 2, 0, 7, 0x00, 0x00}),
       "CastSpell { spell_id: 3, target: Position(Position { x: 1, y: 2, z: 7 }), param: None }"},
      {ShopBuy{ItemId{40}, 1, 5}, hex({0x05, 0x00, 0x13, 40, 0, 1, 5}),
       "ShopBuy { item_id: ItemId(40), subtype: 1, amount: 5 }"},
      {ShopSell{ItemId{40}, 0, 2}, hex({0x05, 0x00, 0x14, 40, 0, 0, 2}),
       "ShopSell { item_id: ItemId(40), subtype: 0, amount: 2 }"},
      {CloseShop{}, hex({0x01, 0x00, 0x15}), "CloseShop"},
  };
  // One flag for each alternative of the variant, so several rows of the same kind, like the eight
  // MovePlayer ones, count once.
  std::vector<bool> kinds_seen(std::variant_size_v<ClientMessageVariant>);
  for (const auto& c : cases) {
    // Names the failing row by its debug text, as all rows share the same checks.
    SCOPED_TRACE(c.debug);
    kinds_seen[c.message.index()] = true;
    EXPECT_EQ(encoded(c.message), c.frame);
    EXPECT_EQ(fmt::format("sending msg: {:?}", c.message), "sending msg: " + c.debug);
    // For a kind without fields find() returns npos, and substr then yields the whole text, so
    // "Ping" is compared as it stands.
    EXPECT_EQ(c.message.kind_name(), c.debug.substr(0, c.debug.find(' ')));
  }
  // The rows cover 22 kinds, with kind bytes 0x00 to 0x15. A new kind needs its own row and a
  // higher number here.
  EXPECT_EQ(std::count(kinds_seen.begin(), kinds_seen.end(), true), 22);
}

// Several messages can be gathered in one buffer before it is sent. Each length must count only
// its own body: both frames here say 1, although the second starts when four bytes are already
// present.
TEST(ClientMessages, FramesAreAppendedAfterWhatTheBufferHolds) {
  std::vector<std::uint8_t> out{0xAA};
  GameMessageCodec codec;
  ASSERT_TRUE(codec.encode(Ping{}, out));
  ASSERT_TRUE(codec.encode(Logout{}, out));
  EXPECT_EQ(out, hex({0xAA, 0x01, 0x00, 0x00, 0x01, 0x00, 0x09}));
}

// A body over 65535 bytes cannot be counted by the length field: it is refused whole,
// never written with a wrapped length (which would desynchronise the server's reader).
TEST(ClientMessages, BodiesBeyondTheFrameLimitAreRefused) {
  struct Case {
    const char* name;
    ClientMessage message;
    // Size the error must report: the kind byte and the fields, without the two length bytes.
    std::size_t body;
  };
  // Each size is the text plus what stands before it. Say to Local adds a kind byte and a target
  // byte: 65534 + 2 = 65536, one over the limit. The private name adds a two-byte count as well:
  // 65536 + 4 = 65540. The spell adds its two-byte id, a target byte, and the count: 65536 + 6 =
  // 65542. The name and the parameter are also too long for their own counts, as 65536 would wrap
  // to 0.
  const Case cases[] = {
      {"say one byte too long", Say{std::string(65534, 'a'), SayTarget{SayTarget::Local{}}}, 65536},
      {"private name that cannot carry its count",
       Say{"", SayTarget{SayTarget::Player{std::string(65536, 'n')}}}, 65540},
      {"spell parameter that cannot carry its count",
       CastSpell{1, SpellTarget{SpellTarget::None{}}, std::string(65536, 'p')}, 65542},
      {"pm name", OpenPmChat{std::string(70000, 'x')}, 70001},
  };
  GameMessageCodec codec;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case, made before encode() runs, so the exact comparison below sees
    // one line and nothing from earlier cases.
    wire::LogCapture log;
    // Stands for frames already queued; a refusal must leave these two bytes and add nothing, not
    // even a length.
    std::vector<std::uint8_t> out{0x01, 0x02};
    auto result = codec.encode(c.message, out);
    // Has to stop the test on failure, since error() may only be read from a result that holds no
    // value.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().body_size, c.body);
    EXPECT_EQ(
        result.error().message(),
        fmt::format("message body of {} bytes does not fit in one frame (at most 65535)", c.body));
    EXPECT_EQ(out, hex({0x01, 0x02}));
    EXPECT_EQ(log.text(), fmt::format("error network::messages: refusing to send {}: {}\n",
                                      c.message.kind_name(), result.error().message()));
  }
}

// The largest body allowed: 65533 characters, the kind byte and the target byte make 65535, which
// fills the length field with FF FF. The frame itself is two bytes longer.
TEST(ClientMessages, ABodyOfExactly65535BytesFits) {
  auto frame = encoded(Say{std::string(65533, 'a'), SayTarget{SayTarget::Local{}}});
  ASSERT_EQ(frame.size(), 2u + 65535u);
  EXPECT_EQ(frame[0], 0xFF);
  EXPECT_EQ(frame[1], 0xFF);
  EXPECT_EQ(frame[2], 0x0C);
  EXPECT_EQ(frame.back(), 'a');
}

// The token must stay out of the debug form, both fmt styles, the encode error and the log line,
// since any of these may end up in a log.
TEST(ClientMessages, TheLoginTokenNeverReachesAText) {
  const std::string token = "tok-3f9a2c71-secret";
  const ClientMessage login = Login{token};
  EXPECT_EQ(login.debug_form().find(token), std::string::npos);
  EXPECT_EQ(fmt::format("{}", login).find(token), std::string::npos);
  EXPECT_EQ(fmt::format("{:?}", login).find(token), std::string::npos);

  // Refused for its size: neither the error nor the log line shows any of it.
  wire::LogCapture log;
  // The filler comes first, so a message that quoted only the start of the token would show a run
  // of k and be caught even if the real token at the end were cut off.
  const std::string huge = std::string(70000, 'k') + token;
  std::vector<std::uint8_t> out;
  auto result = GameMessageCodec{}.encode(Login{huge}, out);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message().find("kkk"), std::string::npos);
  EXPECT_EQ(log.text().find("kkk"), std::string::npos);
  EXPECT_EQ(log.text().find(token), std::string::npos);
  // Proves that the refusal was logged at all; without it, the searches above would also succeed
  // on an empty log.
  EXPECT_NE(log.text().find("refusing to send Login"), std::string::npos);
}

}  // namespace
