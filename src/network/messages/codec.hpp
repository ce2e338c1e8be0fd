// Frames of the game protocol, both directions: a 16-bit little-endian length,
// then that many body bytes (an opcode and the fields). The decoder takes one
// whole frame off the front of the receive buffer or leaves the buffer alone;
// the encoder appends one whole frame or nothing at all, so the length field
// always matches the body that follows it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "network/messages/client.hpp"
#include "network/messages/error.hpp"
#include "network/messages/server.hpp"

namespace network::messages {

/// The largest body a frame can carry.
inline constexpr std::size_t kMaxFrameBody = 0xFFFF;

/// Bytes received from the server and not decoded yet. Decoding reads frames in place and
/// drops them from the front without copying what follows; the space of consumed bytes is
/// reclaimed once it outweighs what is left.
class FrameBuffer {
 public:
  /// Adds bytes read from the stream.
  void append(std::span<const std::uint8_t> bytes);
  /// The bytes not consumed yet.
  std::span<const std::uint8_t> unread() const {
    return std::span<const std::uint8_t>(bytes_).subspan(start_);
  }
  /// Number of bytes not consumed yet.
  std::size_t size() const { return bytes_.size() - start_; }
  bool empty() const { return size() == 0; }
  /// Drops the first n unread bytes (at most all of them).
  void consume(std::size_t n);

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;
};

/// Nothing yet (a partial frame waits for more bytes), or one decoded message, or the error
/// of one frame. After a message or an error the frame has left the buffer.
using DecodeResult = std::expected<std::optional<ServerMessage>, MessageDecodeError>;

/// The codec of the game link. It holds no state: results depend only on the bytes given.
class GameMessageCodec {
 public:
  /// Decodes the first frame of the buffer. Call again until it yields nothing: several
  /// frames may have arrived in one read.
  DecodeResult decode(FrameBuffer& buffer) const;

  /// Appends one frame for the request. A body longer than kMaxFrameBody cannot be framed:
  /// nothing is appended, the refusal is logged (kind and size only) and returned.
  std::expected<void, MessageEncodeError> encode(const ClientMessage& message,
                                                 std::vector<std::uint8_t>& out) const;
};

}  // namespace network::messages
