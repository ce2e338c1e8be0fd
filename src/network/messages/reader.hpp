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

/// A cursor over one message body after its opcode byte. The reads are
/// defined here so that the layouts' field-by-field reads compile down to a
/// bounds check and a load each.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> body) : body_(body) {}

  /// Bytes not read yet.
  std::size_t remaining() const { return body_.size() - pos_; }

  std::expected<std::uint8_t, MessageDecodeError> read_u8() {
    if (remaining() < 1) return std::unexpected(MessageDecodeError::payload_ended(1));
    return body_[pos_++];
  }
  std::expected<std::int8_t, MessageDecodeError> read_i8() {
    if (remaining() < 1) return std::unexpected(MessageDecodeError::payload_ended(1));
    return static_cast<std::int8_t>(body_[pos_++]);
  }
  /// Little-endian.
  std::expected<std::uint16_t, MessageDecodeError> read_u16() {
    return little_endian<std::uint16_t>();
  }
  /// Little-endian.
  std::expected<std::uint32_t, MessageDecodeError> read_u32() {
    return little_endian<std::uint32_t>();
  }
  /// Little-endian.
  std::expected<std::uint64_t, MessageDecodeError> read_u64() {
    return little_endian<std::uint64_t>();
  }
  /// n bytes as text, bad UTF-8 replaced; fewer than n left: PayloadEnded with size n.
  /// The count itself is read by the caller.
  std::expected<std::string, MessageDecodeError> read_string(std::size_t n);
  /// x (u16), y (u16), z (byte); each part reports its own size when cut short.
  std::expected<map::position::Position, MessageDecodeError> read_position() {
    auto x = read_u16();
    if (!x) return std::unexpected(x.error());
    auto y = read_u16();
    if (!y) return std::unexpected(y.error());
    auto z = read_u8();
    if (!z) return std::unexpected(z.error());
    return map::position::Position{*x, *y, *z};
  }

 private:
  template <class T>
  std::expected<T, MessageDecodeError> little_endian() {
    if (remaining() < sizeof(T))
      return std::unexpected(MessageDecodeError::payload_ended(sizeof(T)));
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      value |= static_cast<T>(T{body_[pos_ + i]} << (8 * i));
    pos_ += sizeof(T);
    return value;
  }

  std::span<const std::uint8_t> body_;
  std::size_t pos_ = 0;
};

}  // namespace network::messages
