// The cursor that walks one message body. Every read first checks that the
// bytes it needs are left; on success it advances past them, on failure it
// reports PayloadEnded with the size of the field, and the message is given up.
// The body is borrowed: the reader never copies it, only the values it returns.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "map/position.hpp"
#include "network/messages/error.hpp"

namespace network::messages {

/// A cursor over one message body after its opcode byte.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> body) : body_(body) {}

  /// Bytes not read yet.
  std::size_t remaining() const { return body_.size() - pos_; }

  std::expected<std::uint8_t, MessageDecodeError> read_u8();
  std::expected<std::int8_t, MessageDecodeError> read_i8();
  /// Little-endian.
  std::expected<std::uint16_t, MessageDecodeError> read_u16();
  /// Little-endian.
  std::expected<std::uint32_t, MessageDecodeError> read_u32();
  /// Little-endian.
  std::expected<std::uint64_t, MessageDecodeError> read_u64();
  /// n bytes as text, bad UTF-8 replaced; fewer than n left: PayloadEnded with size n.
  /// The count itself is read by the caller.
  std::expected<std::string, MessageDecodeError> read_string(std::size_t n);
  /// x (u16), y (u16), z (byte); each part reports its own size when cut short.
  std::expected<map::position::Position, MessageDecodeError> read_position();

 private:
  /// The next n bytes, advancing past them, or PayloadEnded(n).
  std::expected<std::span<const std::uint8_t>, MessageDecodeError> take(std::size_t n);

  std::span<const std::uint8_t> body_;
  std::size_t pos_ = 0;
};

}  // namespace network::messages
