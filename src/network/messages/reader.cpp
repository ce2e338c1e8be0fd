#include "network/messages/reader.hpp"

#include "network/messages/utf8.hpp"

namespace network::messages {

namespace {

template <class T>
T little_endian(std::span<const std::uint8_t> bytes) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{bytes[i]} << (8 * i));
  return value;
}

}  // namespace

std::expected<std::span<const std::uint8_t>, MessageDecodeError> Reader::take(std::size_t n) {
  if (remaining() < n) return std::unexpected(MessageDecodeError::payload_ended(n));
  auto bytes = body_.subspan(pos_, n);
  pos_ += n;
  return bytes;
}

std::expected<std::uint8_t, MessageDecodeError> Reader::read_u8() {
  auto b = take(1);
  if (!b) return std::unexpected(b.error());
  return (*b)[0];
}

std::expected<std::int8_t, MessageDecodeError> Reader::read_i8() {
  auto b = take(1);
  if (!b) return std::unexpected(b.error());
  return static_cast<std::int8_t>((*b)[0]);
}

std::expected<std::uint16_t, MessageDecodeError> Reader::read_u16() {
  auto b = take(2);
  if (!b) return std::unexpected(b.error());
  return little_endian<std::uint16_t>(*b);
}

std::expected<std::uint32_t, MessageDecodeError> Reader::read_u32() {
  auto b = take(4);
  if (!b) return std::unexpected(b.error());
  return little_endian<std::uint32_t>(*b);
}

std::expected<std::uint64_t, MessageDecodeError> Reader::read_u64() {
  auto b = take(8);
  if (!b) return std::unexpected(b.error());
  return little_endian<std::uint64_t>(*b);
}

std::expected<std::string, MessageDecodeError> Reader::read_string(std::size_t n) {
  auto b = take(n);
  if (!b) return std::unexpected(b.error());
  return utf8::decode_lossy(*b);
}

std::expected<map::position::Position, MessageDecodeError> Reader::read_position() {
  auto x = read_u16();
  if (!x) return std::unexpected(x.error());
  auto y = read_u16();
  if (!y) return std::unexpected(y.error());
  auto z = read_u8();
  if (!z) return std::unexpected(z.error());
  return map::position::Position{*x, *y, *z};
}

}  // namespace network::messages
