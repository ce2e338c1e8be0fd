// The errors of the game protocol codec. Each kind has one fixed text; the
// decode error's size and count are kept for tests and diagnostics but only
// the unread-bytes count is shown. No error text ever carries message content,
// so a login token cannot leak through one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace network::messages {

/// Why a frame from the server could not be decoded.
struct MessageDecodeError {
  enum class Kind : std::uint8_t {
    /// The stream beneath the frames failed or ended inside a frame (raised by the reader of
    /// the stream, never by the decoder).
    ReadError,
    /// An opcode above the last one, or a byte outside the values its field allows.
    WrongSequence,
    /// A field needs more bytes than are left in the body.
    PayloadEnded,
    /// The layout is complete but bytes are left in the body.
    UnreadBytes,
  };

  Kind kind = Kind::ReadError;
  /// PayloadEnded: the size of the field being read. UnreadBytes: the bytes left. Else 0.
  std::size_t size = 0;

  static constexpr MessageDecodeError read_error() { return {Kind::ReadError, 0}; }
  static constexpr MessageDecodeError wrong_sequence() { return {Kind::WrongSequence, 0}; }
  static constexpr MessageDecodeError payload_ended(std::size_t field_size) {
    return {Kind::PayloadEnded, field_size};
  }
  static constexpr MessageDecodeError unread_bytes(std::size_t left) {
    return {Kind::UnreadBytes, left};
  }

  /// The error's text: "Read error", "Wrong sequence", "Payload ended mid-field" or
  /// "{n} unread byte(s) left in the payload".
  std::string message() const;

  friend constexpr bool operator==(const MessageDecodeError&, const MessageDecodeError&) = default;
};

/// Why a request could not be framed. Nothing of the request is written.
struct MessageEncodeError {
  /// The body (opcode and fields) would need more bytes than the 16-bit length can count.
  std::size_t body_size = 0;

  /// "message body of {n} bytes does not fit in one frame (at most 65535)".
  std::string message() const;

  friend constexpr bool operator==(const MessageEncodeError&, const MessageEncodeError&) = default;
};

}  // namespace network::messages

/// Display form: the error's text.
template <>
struct fmt::formatter<network::messages::MessageDecodeError> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const network::messages::MessageDecodeError& e, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", e.message());
  }
};

/// Display form: the error's text.
template <>
struct fmt::formatter<network::messages::MessageEncodeError> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const network::messages::MessageEncodeError& e, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", e.message());
  }
};
