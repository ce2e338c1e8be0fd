/*
 * Turns integers, positions, texts and item lists into little-endian bytes and back. Wider
 * integers are built from two halves, low half first. A text or count too large for its field
 * clears ok_ while the writing goes on, so a sender has to ask ok() before using the bytes. Sized
 * reads pass through take(), which refuses everything once a fault is set.
 */
#include "tools/devserver/protocol/bytes.hpp"

namespace devserver::protocol {

void ByteWriter::u16(std::uint16_t v) {
  u8(static_cast<std::uint8_t>(v));
  u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
  u16(static_cast<std::uint16_t>(v));
  u16(static_cast<std::uint16_t>(v >> 16));
}

void ByteWriter::u64(std::uint64_t v) {
  u32(static_cast<std::uint32_t>(v));
  u32(static_cast<std::uint32_t>(v >> 32));
}

void ByteWriter::position(const Position& p) {
  u16(p.x);
  u16(p.y);
  u8(p.z);
}

void ByteWriter::string(std::string_view text) {
  // The cast below keeps the low 16 bits, so a 65536-byte text would be announced as 0 bytes.
  if (text.size() > 0xFFFF) ok_ = false;
  u16(static_cast<std::uint16_t>(text.size()));
  raw(text);
}

void ByteWriter::short_string(std::string_view text) {
  if (text.size() > 0xFF) ok_ = false;
  u8(static_cast<std::uint8_t>(text.size()));
  raw(text);
}

void ByteWriter::count8(std::size_t n) {
  if (n > 0xFF) ok_ = false;
  u8(static_cast<std::uint8_t>(n));
}

void ByteWriter::count16(std::size_t n) {
  if (n > 0xFFFF) ok_ = false;
  u16(static_cast<std::uint16_t>(n));
}

void ByteWriter::raw(std::string_view text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void ByteWriter::items(const std::vector<ItemEntry>& entries) {
  for (const ItemEntry& e : entries) {
    u16(e.id);
    u8(e.count);
  }
  // Written for an empty list too, as the list carries no count.
  u16(kNoItem);
}

bool ByteReader::take(std::size_t n) {
  if (fault_ != ReadFault::None) return false;
  // On a shortfall pos_ stays where it was.
  if (left() < n) {
    fail(ReadFault::Truncated);
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8() {
  if (!take(1)) return 0;
  return body_[pos_++];
}

std::uint16_t ByteReader::u16() {
  if (!take(2)) return 0;
  const auto v = static_cast<std::uint16_t>(body_[pos_] | body_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

std::uint32_t ByteReader::u32() {
  // Claims all four bytes first, so three leftover bytes fault without two of them being consumed.
  if (!take(4)) return 0;
  const std::uint32_t lo = u16();
  const std::uint32_t hi = u16();
  return lo | hi << 16;
}

Position ByteReader::position() {
  Position p;
  p.x = u16();
  p.y = u16();
  p.z = u8();
  return p;
}

std::string ByteReader::string() {
  const std::size_t n = u16();
  if (!take(n)) return {};
  std::string text(reinterpret_cast<const char*>(body_.data() + pos_), n);
  pos_ += n;
  return text;
}

std::string ByteReader::rest() {
  if (fault_ != ReadFault::None) return {};
  std::string text(reinterpret_cast<const char*>(body_.data() + pos_), left());
  pos_ = body_.size();
  return text;
}

}  // namespace devserver::protocol
