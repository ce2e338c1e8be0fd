// Bodies the decoder must refuse, and the error (kind, recorded size, text) it gives.
#include <gtest/gtest.h>

#include "network/messages/server.hpp"
#include "wire.hpp"

namespace {

using namespace network::messages;
using wire::Bytes;
using wire::op;
using Kind = MessageDecodeError::Kind;

// `body` starts at the opcode byte and goes to decode_message without a frame, and `name` only
// labels a failure.
struct ErrorCase {
  std::string name;
  Bytes body;
  MessageDecodeError expected;
};

const MessageDecodeError kWrong = MessageDecodeError::wrong_sequence();

// A list of one spell whose last two bytes are the ones under test. An `aimable` of 2 is refused,
// unlike the container's parent flag, where 255 counts as true. A `group` of 3 is one past the 2
// that the truncation test decodes.
Bytes spell_with(std::uint8_t aimable, std::uint8_t group) {
  return op(32).u16(1).u16(3).str("Heal").str("exura").u16(8).u16(2).u8(aimable).u8(group);
}

Bytes describe_player_facing(std::uint8_t facing) {
  return wire::describe_player({.facing = facing, .name = "Hero"});
}

// An empty tile is just the two-byte end marker, and no tile count is sent. One tile too few
// therefore fails on a two-byte read, and one too many leaves a marker behind as 2 unread bytes.
Bytes describe_map_with(std::size_t tiles) {
  return op(2).pos(1, 1, 7).u8(7).repeat(tiles, Bytes{}.end_of_items());
}

// The number in payload_ended is the size of the read that failed, not the shortfall: a string
// count of 300 followed by "abc" records 300, not 297. unread_bytes counts what is left after the
// layout: three delta bytes make one pair and leave 1.
TEST(DecodeErrors, RefusedBodies) {
  const std::vector<ErrorCase> cases = {
      {"empty body", Bytes{}, MessageDecodeError::payload_ended(1)},
      {"opcode 39", op(39), kWrong},
      {"opcode 255", op(255), kWrong},
      {"facing 0", describe_player_facing(0), kWrong},
      {"facing 5", describe_player_facing(5), kWrong},
      {"walking direction 8", op(16).u16(1).u8(8).pos(1, 1, 7).u8(0), kWrong},
      {"agent kind 3",
       op(17)
           .u16(9)
           .pos(1, 1, 7)
           .u8(1)
           .str("Rat")
           .u32(1)
           .u16(1)
           .u8(0)
           .u8(0)
           .u8(0)
           .u8(0)
           .u16(1)
           .u8(3)
           .u8(0),
       kWrong},
      {"text message type 0", op(7).str("x").u8(0), kWrong},
      {"text message type 4", op(7).str("x").u8(4), kWrong},
      {"chat message type 4", op(19).str("a").u8(4).u16(0).u8(0).str("x"), kWrong},
      {"floating text type 3", op(22).str("x").pos(1, 1, 7).u8(3).u8(0), kWrong},
      {"floating text type 0", op(22).str("x").pos(1, 1, 7).u8(0).u8(0), kWrong},
      {"skill type 7", op(29).u8(7).u16(1).u16(1), kWrong},
      {"strict boolean 2", spell_with(2, 0), kWrong},
      {"spell group 3", spell_with(1, 3), kWrong},
      {"equipment slot 11", op(12).u8(11).u16(1), kWrong},
      {"odd delta bytes", op(25).u16(1).pos(1, 1, 7).i8(1).i8(1).i8(1),
       MessageDecodeError::unread_bytes(1)},
      {"two bytes after the layout", op(15).u16(9).u8(0).u8(0),
       MessageDecodeError::unread_bytes(2)},
      {"map of 251 tiles", describe_map_with(kMapTiles - 1), MessageDecodeError::payload_ended(2)},
      {"map of 253 tiles", describe_map_with(kMapTiles + 1), MessageDecodeError::unread_bytes(2)},
      {"walk ack groups not ended", op(4).pos(1, 1, 7).u8(7).u8(0),
       MessageDecodeError::payload_ended(1)},
      {"tile entry without its byte", op(3).pos(1, 1, 7).u16(5).u8(1).u16(6),
       MessageDecodeError::payload_ended(1)},
      {"string count beyond the body", op(21).u16(300).raw("abc"),
       MessageDecodeError::payload_ended(300)},
      {"item list not ended", op(9).u16(1).u16(5).u8(1), MessageDecodeError::payload_ended(2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_message(c.body.v);
    ASSERT_FALSE(decoded.has_value()) << decoded->debug_form();
    EXPECT_EQ(decoded.error(), c.expected);
  }
}

// This holds only for kinds where every shorter prefix breaks off inside the layout. ShowEffect
// would not fit: its deltas run to the end of the body, so a cut right after the position is a
// complete message without deltas.
TEST(DecodeErrors, EveryTruncationEndsThePayloadMidField) {
  const std::vector<std::pair<std::string, Bytes>> messages = {
      {"DescribePlayer", describe_player_facing(2)},
      {"SpawnAgent", op(17)
                         .u16(9)
                         .pos(1, 1, 7)
                         .u8(1)
                         .str("Rat")
                         .u32(1)
                         .u16(2)
                         .u8(1)
                         .u8(2)
                         .u8(3)
                         .u8(4)
                         .u16(1)
                         .u8(2)
                         .u8(0)},
      {"ChatMessage", op(19).str("Bob").u8(1).u16(0).u8(1).pos(5, 5, 7).str("hi")},
      {"OpenContainer", op(8).u16(3).u8(20).u8(1).short_str("Bag").u16(40).u8(1).end_of_items()},
      {"SpellList", spell_with(1, 2)},
      {"Shop",
       op(37).str("Tom").u64(5).u16(1).u16(40).u8(0).u32(1).u32(2).u32(3).u16(1).u16(40).u8(0).u16(
           3)},
      {"PlayerWalkAck", op(4).pos(1, 2, 7).u8(7).u8(1).u16(1).u8(1).end_of_items().u8(0xFF)},
  };
  for (const auto& [name, body] : messages) {
    // The uncut body has to decode first, or the failures below could come from a malformed case
    // instead of the cut.
    ASSERT_TRUE(decode_message(body.v).has_value()) << name;
    for (std::size_t length = 1; length < body.v.size(); ++length) {
      SCOPED_TRACE(name + " cut to " + std::to_string(length) + " bytes");
      auto decoded = decode_message(std::span(body.v).first(length));
      ASSERT_FALSE(decoded.has_value());
      // The recorded size depends on which field the cut falls in, so only the kind is compared.
      EXPECT_EQ(decoded.error().kind, Kind::PayloadEnded);
    }
  }
}

// The payload_ended text leaves out its size, while unread_bytes prints it. The last check formats
// the error itself and expects the same text that message() gives.
TEST(DecodeErrors, Texts) {
  EXPECT_EQ(MessageDecodeError::read_error().message(), "Read error");
  EXPECT_EQ(MessageDecodeError::wrong_sequence().message(), "Wrong sequence");
  EXPECT_EQ(MessageDecodeError::payload_ended(300).message(), "Payload ended mid-field");
  EXPECT_EQ(MessageDecodeError::unread_bytes(1).message(), "1 unread byte(s) left in the payload");
  EXPECT_EQ(fmt::format("Error reading from server: {}", MessageDecodeError::unread_bytes(2)),
            "Error reading from server: 2 unread byte(s) left in the payload");
}

}  // namespace
