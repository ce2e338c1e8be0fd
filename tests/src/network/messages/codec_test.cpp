// Framing: frames split across reads, several frames in one read, and errors
// that consume exactly their own frame.
#include "network/messages/codec.hpp"

#include <gtest/gtest.h>

#include "wire.hpp"

namespace {

using namespace network::messages;
using wire::Bytes;
using wire::op;

// Joins frames back to back, as they would arrive in a single read.
std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// gtest builds a new fixture for each test, so every test starts with an empty buffer.
class Framing : public ::testing::Test {
 protected:
  GameMessageCodec codec;
  FrameBuffer buffer;
  const std::vector<std::uint8_t> remove_agent = op(15).u16(9).frame();
  const std::vector<std::uint8_t> target_lost = op(23).u32(42).frame();
};

TEST_F(Framing, PartialFramesWaitAndKeepEveryByte) {
  // Cuts inside the length field, right after it, and one byte before the end of the frame.
  for (std::size_t have : {std::size_t{1}, std::size_t{2}, remove_agent.size() - 1}) {
    SCOPED_TRACE(have);
    FrameBuffer partial;
    partial.append(std::span(remove_agent).first(have));
    auto decoded = codec.decode(partial);
    ASSERT_TRUE(decoded.has_value());
    // decode() has three outcomes: an error, a message, or a success holding nothing, which means
    // more bytes are needed. Waiting must not count as an error.
    EXPECT_FALSE(decoded->has_value());
    EXPECT_EQ(partial.size(), have);
  }
}

TEST_F(Framing, TwoFramesInOneReadDecodeInOrder) {
  buffer.append(concat({remove_agent, target_lost}));
  auto first = codec.decode(buffer);
  auto second = codec.decode(buffer);
  auto third = codec.decode(buffer);
  // The third result is only checked for not being an error; that it holds no message is checked
  // below.
  ASSERT_TRUE(first && *first && second && *second && third);
  EXPECT_EQ(**first, ServerMessage{server::RemoveAgent{server::AgentId{9}}});
  EXPECT_EQ(**second, ServerMessage{server::TargetLost{42}});
  EXPECT_FALSE(third->has_value());
  EXPECT_TRUE(buffer.empty());
}

TEST_F(Framing, FrameFedByteByByteDecodesOnItsLastByte) {
  const auto bytes = concat({target_lost, remove_agent});
  std::vector<ServerMessage> seen;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    buffer.append(std::span(bytes).subspan(i, 1));
    // Decodes until nothing is complete, so a message is noted at the very byte that finishes it.
    for (;;) {
      auto decoded = codec.decode(buffer);
      ASSERT_TRUE(decoded.has_value());
      if (!decoded->has_value()) break;
      seen.push_back(std::move(**decoded));
      // Counts bytes fed so far, so the first frame must appear at its own size and the second at
      // the full total.
      at.push_back(i + 1);
    }
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(at, (std::vector<std::size_t>{target_lost.size(), bytes.size()}));
  EXPECT_EQ(seen[1], ServerMessage{server::RemoveAgent{server::AgentId{9}}});
}

TEST_F(Framing, AFailedFrameIsConsumedWholeAndNothingMore) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> frame;
    const char* text;
  };
  // The short body has two of the four bytes TargetLost needs; the missing ones must not be
  // borrowed from the frame behind it. The long body is a valid RemoveAgent with two bytes too
  // many.
  const Case cases[] = {
      {"length 0", {0x00, 0x00}, "Payload ended mid-field"},
      {"opcode 39", op(39).u8(1).u8(2).frame(), "Wrong sequence"},
      {"short body", op(23).u16(1).frame(), "Payload ended mid-field"},
      {"long body", op(15).u16(9).u8(0).u8(0).frame(), "2 unread byte(s) left in the payload"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameBuffer frames;
    frames.append(concat({c.frame, remove_agent}));
    auto failed = codec.decode(frames);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), c.text);
    // Exactly the good frame is left, so the reader is still in step after the error.
    EXPECT_EQ(frames.size(), remove_agent.size());
    auto next = codec.decode(frames);
    ASSERT_TRUE(next && *next);
    EXPECT_EQ(**next, ServerMessage{server::RemoveAgent{server::AgentId{9}}});
  }
}

TEST_F(Framing, BufferKeepsUnreadBytesAcrossManyReads) {
  // Many frames arriving in reads that cut them at odd places: the buffer reclaims consumed
  // space as it goes and never loses or repeats a byte.
  std::vector<std::uint8_t> stream;
  for (std::uint16_t i = 0; i < 500; ++i) {
    auto frame = op(15).u16(i).frame();
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  // Both the number of messages decoded and the id the next one must carry, so a lost, repeated or
  // reordered frame fails at once.
  std::uint16_t expected = 0;
  for (std::size_t pos = 0; pos < stream.size(); pos += 7) {
    // The last read may be shorter than 7; asking subspan for more than is left would be
    // undefined.
    buffer.append(std::span(stream).subspan(pos, std::min<std::size_t>(7, stream.size() - pos)));
    while (true) {
      auto decoded = codec.decode(buffer);
      ASSERT_TRUE(decoded.has_value());
      if (!decoded->has_value()) break;
      ASSERT_EQ(**decoded, ServerMessage{server::RemoveAgent{server::AgentId{expected}}});
      ++expected;
    }
  }
  // Catches frames missing at the end, which the comparison in the loop would never reach.
  EXPECT_EQ(expected, 500);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
