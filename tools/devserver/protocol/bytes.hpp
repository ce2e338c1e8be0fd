// Little-endian byte writing and reading for the game protocol. The writer
// remembers when a count could not hold its text, so a frame whose counts or
// length would lie is refused instead of sent. The reader's error is sticky:
// a decoder reads every field, then asks once whether all of them were there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devserver/protocol/types.hpp"

namespace devserver::protocol {

class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void i8(std::int8_t v) { u8(static_cast<std::uint8_t>(v)); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  void position(const Position& p);
  /// A u16 byte count, then the bytes.
  void string(std::string_view text);
  /// A one-byte count, then the bytes.
  void short_string(std::string_view text);
  /// The bytes with no count.
  void raw(std::string_view text);
  /// The item entries, then the end marker 0xFFFF.
  void items(const std::vector<ItemEntry>& entries);
  /// A u16 item id; absent is 0xFFFF.
  void optional_item(const OptionalItem& item) { u16(item.value_or(kNoItem)); }
  /// The number of entries of a list, in one byte or in a u16.
  void count8(std::size_t n);
  void count16(std::size_t n);

  /// False once a text or a list was too long for its count.
  bool ok() const { return ok_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  bool ok_ = true;
};

/// Why a reader stopped: nothing wrong, a field ran past the end of the body, or a byte
/// outside the values its field allows.
enum class ReadFault { None, Truncated, BadValue };

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> body) : body_(body) {}

  // Each read returns the value, or zero (empty) and records the fault when the body ends.
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  Position position();
  /// A u16 byte count, then that many bytes.
  std::string string();
  /// Every byte left, as text.
  std::string rest();
  /// A wire byte that must name a value of E; anything else records BadValue.
  template <class E>
  E enumerated() {
    const std::uint8_t byte = u8();
    if (auto value = from_wire<E>(byte)) return *value;
    fail(ReadFault::BadValue);
    return E{};
  }
  /// Records `fault` unless an earlier one is already recorded.
  void fail(ReadFault fault) {
    if (fault_ == ReadFault::None) fault_ = fault;
  }

  std::size_t left() const { return body_.size() - pos_; }
  ReadFault fault() const { return fault_; }

 private:
  bool take(std::size_t n);

  std::span<const std::uint8_t> body_;
  std::size_t pos_ = 0;
  ReadFault fault_ = ReadFault::None;
};

}  // namespace devserver::protocol
