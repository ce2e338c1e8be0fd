// The client's own encoder against the development server's decoder: every
// request the client can frame must decode on the server to the value the
// client meant, and what the server cannot decode it refuses with a reason.
#include "tools/devserver/protocol/client_messages.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/messages/codec.hpp"

namespace {

namespace ds = devserver::protocol;
namespace cl = network::messages;

using agent::components::AgentId;
using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using items::container::ContainerId;
using items::item::ItemId;

// The body of the client's frame for `message`, after checking its length field.
std::vector<std::uint8_t> client_body(const cl::ClientMessage& message) {
  std::vector<std::uint8_t> frame;
  const auto encoded = cl::GameMessageCodec().encode(message, frame);
  // These are EXPECTs because the function returns a value; the size check below then keeps a
  // failed encoding from being read out of bounds.
  EXPECT_TRUE(encoded.has_value());
  EXPECT_GE(frame.size(), 2u);
  if (frame.size() < 2) return {};
  // The length is little-endian and doesn't count its own two bytes. A Ping, whose body is the
  // single opcode byte 0, is framed as 1, 0, 0.
  EXPECT_EQ(frame[0] | frame[1] << 8, static_cast<int>(frame.size() - 2));
  // The server's decoder takes a body that starts at the opcode, so the length field is dropped.
  return {frame.begin() + 2, frame.end()};
}

// Builds the client's position type; the expected values spell the server's own type with plain
// braces.
map::position::Position pos(std::uint16_t x, std::uint16_t y, std::uint8_t z) { return {x, y, z}; }

// One request written twice, as the client's type and as the server's. `expected` is written by
// hand and not converted from `sent`, so a field swapped on either side shows up as a difference.
struct Case {
  std::string name;
  cl::ClientMessage sent;
  ds::ClientMessage expected;
};

std::vector<Case> cases() {
  using core::spells::SpellTarget;
  using core::text::SayTarget;
  using ds::WalkDirection;
  // Covers the extremes as well as plain values: empty strings, 65535 as a coordinate and as a
  // container id, and optional fields both set and missing. Where the server's struct has fields
  // that the chosen target doesn't use, they are expected as 0 or empty, as in
  // {ds::ChatType::Local, 0, ""}. A spell parameter that is missing on the client arrives as an
  // empty string, the same as one sent empty.
  std::vector<Case> c{
      {"Ping", cl::client::Ping{}, ds::client::Ping{}},
      {"Login", cl::client::Login{"3f9a-token"}, ds::client::Login{"3f9a-token"}},
      {"Login with an empty token", cl::client::Login{""}, ds::client::Login{""}},
      {"GetPlayerPosition", cl::client::GetPlayerPosition{}, ds::client::GetPlayerPosition{}},
      {"MoveItem", cl::client::MoveItem{pos(1, 2, 7), ItemId{3031}, 25, 1, pos(65535, 3, 6)},
       ds::client::MoveItem{{1, 2, 7}, 3031, 25, 1, {65535, 3, 6}}},
      {"UseItem", cl::client::UseItem{pos(9, 8, 7), ItemId{150}, 2},
       ds::client::UseItem{{9, 8, 7}, 150, 2}},
      {"CloseContainer", cl::client::CloseContainer{ContainerId{4}}, ds::client::CloseContainer{4}},
      {"OpenParentContainer", cl::client::OpenParentContainer{ContainerId{65535}},
       ds::client::OpenParentContainer{65535}},
      {"Logout", cl::client::Logout{}, ds::client::Logout{}},
      {"UseItemWith on a creature",
       cl::client::UseItemWith{pos(1, 1, 7), ItemId{2}, 3, pos(4, 4, 7), ItemId{5}, 6,
                               AgentId{101}},
       ds::client::UseItemWith{{1, 1, 7}, 2, 3, {4, 4, 7}, 5, 6, 101}},
      {"UseItemWith on a tile",
       cl::client::UseItemWith{pos(1, 1, 7), ItemId{2}, 3, pos(4, 4, 7), ItemId{5}, 6,
                               std::nullopt},
       ds::client::UseItemWith{{1, 1, 7}, 2, 3, {4, 4, 7}, 5, 6, std::nullopt}},
      {"Look", cl::client::Look{pos(100, 101, 7)}, ds::client::Look{{100, 101, 7}}},
      {"Say local", cl::client::Say{"hi there", SayTarget{SayTarget::Local{}}},
       ds::client::Say{"hi there", {ds::ChatType::Local, 0, ""}}},
      {"Say to a channel", cl::client::Say{"hi", SayTarget{SayTarget::Channel{5}}},
       ds::client::Say{"hi", {ds::ChatType::Channel, 5, ""}}},
      {"Say to a player", cl::client::Say{"psst", SayTarget{SayTarget::Player{"Mirela"}}},
       ds::client::Say{"psst", {ds::ChatType::Private, 0, "Mirela"}}},
      {"Say nothing", cl::client::Say{"", SayTarget{SayTarget::Local{}}},
       ds::client::Say{"", {ds::ChatType::Local, 0, ""}}},
      {"RequestChannels", cl::client::RequestChannels{}, ds::client::RequestChannels{}},
      {"OpenChannel", cl::client::OpenChannel{7}, ds::client::OpenChannel{7}},
      {"CloseChannel", cl::client::CloseChannel{7}, ds::client::CloseChannel{7}},
      {"OpenPmChat", cl::client::OpenPmChat{"Mirela"}, ds::client::OpenPmChat{"Mirela"}},
      {"SetTarget", cl::client::SetTarget{AgentId{101}, 9}, ds::client::SetTarget{101, 9}},
      {"SetTarget cleared", cl::client::SetTarget{std::nullopt, 7},
       ds::client::SetTarget{std::nullopt, 7}},
      {"CastSpell without target",
       cl::client::CastSpell{3, SpellTarget{SpellTarget::None{}}, std::nullopt},
       ds::client::CastSpell{3, {}, ""}},
      {"CastSpell on a creature",
       cl::client::CastSpell{4, SpellTarget{SpellTarget::Agent{AgentId{102}}}, "x"},
       ds::client::CastSpell{4, {ds::SpellTarget::Kind::Agent, 102, {}}, "x"}},
      {"CastSpell on a tile",
       cl::client::CastSpell{5, SpellTarget{SpellTarget::Position{pos(7, 8, 9)}}, ""},
       ds::client::CastSpell{5, {ds::SpellTarget::Kind::Tile, 0, {7, 8, 9}}, ""}},
      {"ShopBuy", cl::client::ShopBuy{ItemId{175}, 0, 2}, ds::client::ShopBuy{175, 0, 2}},
      {"ShopSell", cl::client::ShopSell{ItemId{150}, 5, 1}, ds::client::ShopSell{150, 5, 1}},
      {"CloseShop", cl::client::CloseShop{}, ds::client::CloseShop{}},
  };
  // Every direction: the wire numbers are not the order of either side's names.
  const std::pair<WalkingDirection, WalkDirection> walks[] = {
      {WalkingDirection::North, WalkDirection::North},
      {WalkingDirection::South, WalkDirection::South},
      {WalkingDirection::East, WalkDirection::East},
      {WalkingDirection::West, WalkDirection::West},
      {WalkingDirection::NorthEast, WalkDirection::NorthEast},
      {WalkingDirection::NorthWest, WalkDirection::NorthWest},
      {WalkingDirection::SouthEast, WalkDirection::SouthEast},
      {WalkingDirection::SouthWest, WalkDirection::SouthWest},
  };
  // The case name comes from the server's name for the direction, so a failure in the trace tells
  // which pair is wrong.
  for (const auto& [client, server] : walks) {
    c.push_back({"MovePlayer " + std::string(ds::name_of(server)), cl::client::MovePlayer{client},
                 ds::client::MovePlayer{server}});
  }
  // Kept apart from the steps because a facing has four values and a step has eight, each with its
  // own type on both sides.
  const std::pair<FacingDirection, ds::Facing> turns[] = {
      {FacingDirection::North, ds::Facing::North},
      {FacingDirection::East, ds::Facing::East},
      {FacingDirection::South, ds::Facing::South},
      {FacingDirection::West, ds::Facing::West}};
  for (const auto& [client, server] : turns) {
    c.push_back({"ChangeDirection " + std::string(ds::name_of(server)),
                 cl::client::ChangeDirection{client}, ds::client::ChangeDirection{server}});
  }
  return c;
}

TEST(ClientMessages, EveryRequestTheClientFramesDecodesOnTheServer) {
  // One flag for each alternative of the server's variant. A request kind added there without a
  // case in cases() therefore fails the loop at the end of this test.
  std::vector<bool> kinds_seen(std::variant_size_v<ds::ClientMessage>);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const auto decoded = ds::decode_client_message(client_body(c.sent));
    // Has to be an ASSERT, since the lines below dereference the result. The streamed error is
    // evaluated only on failure, when there is an error to read.
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    // Both variants must list their alternatives in the same order, which is the order of the
    // opcodes: Ping is 0, Login 1 and MovePlayer 2. Moving an alternative in one of them breaks
    // this check even if the fields still match.
    EXPECT_EQ(decoded->index(), c.sent.index()) << "opcode";
    EXPECT_EQ(*decoded, c.expected) << ds::describe(*decoded);
    // Marked by what the server decoded, not by what the client sent.
    kinds_seen[decoded->index()] = true;
  }
  // The index in the variant is the opcode, so the message names the opcode that has no case.
  for (std::size_t opcode = 0; opcode < kinds_seen.size(); ++opcode) {
    EXPECT_TRUE(kinds_seen[opcode]) << "no case for opcode " << opcode;
  }
}

TEST(ClientMessages, BodiesThatBreakTheLayoutAreRefused) {
  using Kind = ds::DecodeError::Kind;
  // `error` is the value that code can compare, and `message` is the text shown to people. Only an
  // unknown opcode and trailing bytes carry a number: the opcode itself, or how many bytes are
  // left.
  struct Bad {
    std::string name;
    std::vector<std::uint8_t> body;
    ds::DecodeError error;
    std::string message;
  };
  // Each body starts with its opcode, and numbers are little-endian. In {12, 2, 9, 0, 'B', 'o'},
  // 12 is Say, 2 a private target, and 9, 0 announces a name of nine bytes where two follow, so it
  // is truncated. In {11, 1, 0, 2, 0}, a Look, x is 1 and y is 2, but z is missing. Facings run
  // from 1 to 4, so 0 and 5 test both edges.
  const std::vector<Bad> bads{
      {"empty frame", {}, {Kind::EmptyFrame}, "empty frame"},
      {"opcode past the last kind", {22}, {Kind::UnknownOpcode, 22}, "unknown opcode 22"},
      {"step without its direction",
       {2},
       {Kind::Truncated},
       "a field runs past the end of the frame"},
      {"step direction 8", {2, 8}, {Kind::BadValue}, "a field holds a value it does not allow"},
      {"facing 0", {8, 0}, {Kind::BadValue}, "a field holds a value it does not allow"},
      {"facing 5", {8, 5}, {Kind::BadValue}, "a field holds a value it does not allow"},
      {"say to kind 4",
       {12, 4, 'h', 'i'},
       {Kind::BadValue},
       "a field holds a value it does not allow"},
      {"say to a name longer than the frame",
       {12, 2, 9, 0, 'B', 'o'},
       {Kind::Truncated},
       "a field runs past the end of the frame"},
      {"spell target tag 3",
       {18, 1, 0, 3, 0, 0},
       {Kind::BadValue},
       "a field holds a value it does not allow"},
      {"spell parameter count past the end",
       {18, 1, 0, 0, 5, 0, 'a'},
       {Kind::Truncated},
       "a field runs past the end of the frame"},
      {"position cut short",
       {11, 1, 0, 2, 0},
       {Kind::Truncated},
       "a field runs past the end of the frame"},
      {"ping with two extra bytes",
       {0, 1, 2},
       {Kind::TrailingBytes, 2},
       "2 byte(s) left after the last field"},
      {"target with an extra byte",
       {17, 0xFF, 0xFF, 7, 0, 0, 0, 1},
       {Kind::TrailingBytes, 1},
       "1 byte(s) left after the last field"},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.name);
    // Decoded from raw bytes, without the client's encoder, because these bodies are ones it isn't
    // meant to produce.
    const auto decoded = ds::decode_client_message(b.body);
    // Stops the test if the body was accepted, because error() on a result that holds a value is
    // undefined. The decoded request is then printed to show what the bytes were taken for.
    ASSERT_FALSE(decoded.has_value()) << ds::describe(*decoded);
    EXPECT_EQ(decoded.error(), b.error);
    EXPECT_EQ(decoded.error().message(), b.message);
  }
}

// The transcript's line for a request: tests read these, and secrets must not appear.
TEST(ClientMessages, TextFormNamesEveryFieldAndNeverTheToken) {
  // Pins the exact text. Quotes, newlines and control bytes are escaped, so a request stays on one
  // line: byte 1 is printed as the four characters \x01. A missing agent prints as None and a
  // present one as Some(101), and the Login line shows a fixed word in place of the token.
  const std::pair<ds::ClientMessage, std::string> forms[] = {
      {ds::client::Ping{}, "Ping"},
      {ds::client::Login{"s3cret-token"}, "Login { auth_token: <redacted> }"},
      {ds::client::MovePlayer{ds::WalkDirection::NorthWest}, "MovePlayer { direction: NorthWest }"},
      {ds::client::Say{"say \"hi\"\n\x01", {ds::ChatType::Private, 0, "Mirela"}},
       "Say { message: \"say \\\"hi\\\"\\n\\x01\", target: Player(\"Mirela\") }"},
      {ds::client::Say{"x", {ds::ChatType::Channel, 5, ""}},
       "Say { message: \"x\", target: Channel(5) }"},
      {ds::client::SetTarget{std::nullopt, 7}, "SetTarget { agent_id: None, seq: 7 }"},
      {ds::client::UseItemWith{{1, 2, 7}, 3, 4, {5, 6, 7}, 8, 9, 101},
       "UseItemWith { source: Position { x: 1, y: 2, z: 7 }, source_item_id: 3, source_index: 4, "
       "target: Position { x: 5, y: 6, z: 7 }, target_item_id: 8, target_index: 9, target_agent: "
       "Some(101) }"},
      {ds::client::CastSpell{3, {ds::SpellTarget::Kind::Tile, 0, {1, 2, 7}}, ""},
       "CastSpell { spell_id: 3, target: Position(Position { x: 1, y: 2, z: 7 }), param: \"\" }"},
  };
  for (const auto& [message, text] : forms) EXPECT_EQ(ds::describe(message), text);
}

}  // namespace
