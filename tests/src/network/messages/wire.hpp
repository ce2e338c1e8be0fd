// Test helpers for the protocol tests: a builder of little-endian wire bytes,
// readable printing of decoded messages in failure output, and a capture of
// the codec's log lines.
#pragma once

#include "support/log_capture.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "network/messages/client.hpp"
#include "network/messages/server.hpp"

namespace network::messages {

inline void PrintTo(const ServerMessage& m, std::ostream* os) { *os << m.debug_form(); }
inline void PrintTo(const ClientMessage& m, std::ostream* os) { *os << m.debug_form(); }

}  // namespace network::messages

namespace wire {

/// Builds a message body (or any byte string) field by field.
struct Bytes {
  std::vector<std::uint8_t> v;

  Bytes& u8(std::uint8_t b) {
    v.push_back(b);
    return *this;
  }
  Bytes& i8(std::int8_t b) { return u8(static_cast<std::uint8_t>(b)); }
  Bytes& u16(std::uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  Bytes& u32(std::uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& u64(std::uint64_t x) {
    return u32(static_cast<std::uint32_t>(x)).u32(static_cast<std::uint32_t>(x >> 32));
  }
  Bytes& raw(std::string_view s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  /// u16 byte count, then the bytes.
  Bytes& str(std::string_view s) { return u16(static_cast<std::uint16_t>(s.size())).raw(s); }
  /// One-byte count, then the bytes.
  Bytes& short_str(std::string_view s) { return u8(static_cast<std::uint8_t>(s.size())).raw(s); }
  Bytes& pos(std::uint16_t x, std::uint16_t y, std::uint8_t z) { return u16(x).u16(y).u8(z); }
  Bytes& end_of_items() { return u16(0xFFFF); }
  Bytes& repeat(std::size_t n, const Bytes& part) {
    for (std::size_t i = 0; i < n; ++i) v.insert(v.end(), part.v.begin(), part.v.end());
    return *this;
  }

  /// The bytes behind a 16-bit little-endian length.
  std::vector<std::uint8_t> frame() const {
    Bytes f;
    f.u16(static_cast<std::uint16_t>(v.size()));
    f.v.insert(f.v.end(), v.begin(), v.end());
    return f.v;
  }
};

inline Bytes op(std::uint8_t opcode) { return Bytes{}.u8(opcode); }

/// Routes the codec's log lines into a string for the lifetime of the capture.
// Everything logged while the test runs, as "level target: text" lines.
class LogCapture {
 public:
  std::string text() const { return capture_.all(); }

 private:
  support::LogCapture capture_;
};

}  // namespace wire
