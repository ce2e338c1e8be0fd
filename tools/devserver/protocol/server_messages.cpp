/*
 * Turns a server message into the bytes of a frame, and also gives its name, its text or a default
 * instance by name. encode_frame calls encode_body, which writes the opcode and then visits the
 * held kind. That kind's static field list hands each member to Encode, where the member's type
 * and optional form tag choose a write overload, and nested values recurse the same way. An
 * overlong count doesn't stop the writing; the writer remembers it and encode_body checks once at
 * the end.
 */
#include "tools/devserver/protocol/server_messages.hpp"

#include <type_traits>

#include <fmt/format.h>

#include "tools/devserver/protocol/bytes.hpp"

namespace devserver::protocol {

namespace {

// Writes a kind's fields in wire order, the visitor of its field list. A text or a list too
// long for its count leaves the writer not ok.
class Encode {
 public:
  explicit Encode(ByteWriter& w) : w_(w) {}

  // The field name is dropped because the wire carries only values; a form tag, when given, picks
  // the overload that knows the list's or text's layout.
  template <class T, class... Form>
  void operator()(std::string_view, const T& value, Form... form) {
    write(value, form...);
  }

 private:
  void write(bool v) { w_.u8(v ? 1 : 0); }
  void write(std::uint8_t v) { w_.u8(v); }
  void write(std::int8_t v) { w_.i8(v); }
  void write(std::uint16_t v) { w_.u16(v); }
  void write(std::uint32_t v) { w_.u32(v); }
  void write(std::uint64_t v) { w_.u64(v); }
  template <class E>
  requires std::is_enum_v<E>
  void write(E v) { w_.u8(static_cast<std::uint8_t>(v)); }
  void write(const Position& p) { w_.position(p); }
  void write(const std::string& text) { w_.string(text); }
  void write(const std::string& text, as::ShortString) { w_.short_string(text); }
  /// The item entries of a tile or a container, then the end marker.
  void write(const std::vector<ItemEntry>& entries) { w_.items(entries); }
  void write(const OptionalItem& item) { w_.optional_item(item); }
  /// A presence byte, then the value when there is one.
  template <class T>
  void write(const std::optional<T>& value) {
    w_.u8(value ? 1 : 0);
    if (value) write(*value);
  }
  template <class A, class B>
  void write(const std::pair<A, B>& pair) {
    write(pair.first);
    write(pair.second);
  }
  // Takes types that have their own field list, so a FloorTiles writes its floor, then a one-byte
  // count, then its tiles.
  template <class T>
  requires requires { &T::template fields<const T, Encode&>; }
  void write(const T& value) { T::fields(value, *this); }

  template <class N, class T>
  void write(const std::vector<T>& list, as::Counted<N>) {
    if constexpr (sizeof(N) == 1) {
      w_.count8(list.size());
    } else {
      w_.count16(list.size());
    }
    // Entries are written even when the count overflowed, since encode_body discards the whole
    // buffer in that case.
    for (const T& entry : list) write(entry);
  }
  template <std::size_t N, class T>
  void write(const std::vector<T>& list, as::Fixed<N>) {
    for (const T& entry : list) write(entry);
  }
  // Writes neither count nor end marker, so only the end of the body ends the list and no field
  // can follow it.
  template <class T>
  void write(const std::vector<T>& list, as::ToEnd) {
    for (const T& entry : list) write(entry);
  }
  // Each group starts with its floor byte, so 0xFF in that place ends the list and can't serve as
  // a floor number. An empty list is just the 0xFF.
  void write(const std::vector<FloorTiles>& groups, as::FloorGroups) {
    for (const FloorTiles& group : groups) write(group);
    w_.u8(0xFF);
  }

  ByteWriter& w_;
};

}  // namespace

namespace {

// The variant's order is the opcode order; checked here once for every kind.
template <std::size_t... I>
constexpr bool opcodes_match_positions(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, ServerMessage>::kOpcode == I) && ...);
}
static_assert(
    opcodes_match_positions(std::make_index_sequence<std::variant_size_v<ServerMessage>>()));

// The fold stops at the first kind whose name matches and default-constructs that alternative;
// with no match the result stays empty.
template <std::size_t... I>
std::optional<ServerMessage> make_by_name(std::string_view name, std::index_sequence<I...>) {
  std::optional<ServerMessage> found;
  ((std::variant_alternative_t<I, ServerMessage>::kName == name
        ? (found.emplace(std::in_place_index<I>), true)
        : false) ||
   ...);
  return found;
}

}  // namespace

std::string_view message(EncodeError error) {
  switch (error) {
    case EncodeError::CountOverflow: return "a text or a list is too long for its count";
    case EncodeError::FrameOverflow: return "the message is longer than a frame can carry";
  }
  return "?";
}

std::expected<std::vector<std::uint8_t>, EncodeError> encode_body(const ServerMessage& message) {
  ByteWriter w;
  // The index serves as the opcode, which the static_assert above keeps equal to each kind's
  // kOpcode.
  w.u8(static_cast<std::uint8_t>(message.index()));
  Encode encode(w);
  std::visit([&](const auto& m) { std::decay_t<decltype(m)>::fields(m, encode); }, message);
  if (!w.ok()) return std::unexpected(EncodeError::CountOverflow);
  return w.take();
}

std::expected<std::vector<std::uint8_t>, EncodeError> encode_frame(const ServerMessage& message) {
  auto body = encode_body(message);
  if (!body) return std::unexpected(body.error());
  // The length field has 16 bits and counts the opcode but not itself, so a body of 65535 bytes is
  // the largest that fits.
  if (body->size() > 0xFFFF) return std::unexpected(EncodeError::FrameOverflow);
  std::vector<std::uint8_t> frame;
  frame.reserve(body->size() + 2);
  // Low byte first: a body of 300 bytes (0x012C) starts its frame with 0x2C, 0x01.
  frame.push_back(static_cast<std::uint8_t>(body->size()));
  frame.push_back(static_cast<std::uint8_t>(body->size() >> 8));
  frame.insert(frame.end(), body->begin(), body->end());
  return frame;
}

std::string_view kind_name(const ServerMessage& message) {
  return std::visit([](const auto& m) { return std::string_view(m.kName); }, message);
}

std::string describe(const ServerMessage& message) {
  // The inner call gets the concrete kind, so the describe template matches exactly and wins over
  // converting back to ServerMessage, which would recurse.
  return std::visit([](const auto& m) { return describe(m); }, message);
}

std::optional<ServerMessage> make_server_message(std::string_view name) {
  return make_by_name(name, std::make_index_sequence<std::variant_size_v<ServerMessage>>());
}

}  // namespace devserver::protocol
