/*
 * Decodes a frame body into the variant alternative its opcode selects, and renders requests as
 * text. The first byte picks a default-built struct, whose own field list then drives a Decode
 * visitor over the remaining bytes. The visitor never stops early: after a fault the reader hands
 * out zeros and empty texts, and the fault is checked once at the end. A half-filled message is
 * therefore never returned.
 */
#include "tools/devserver/protocol/client_messages.hpp"

#include <type_traits>

#include <fmt/format.h>

#include "tools/devserver/protocol/bytes.hpp"

namespace devserver::protocol {

void append_value(std::string& out, const SayTarget& target) {
  switch (target.kind) {
    case ChatType::Local: out += "Local"; return;
    case ChatType::Channel: out += fmt::format("Channel({})", target.channel); return;
    case ChatType::Private:
      out += "Player(";
      // The string_view overload writes the name, quotes included.
      append_value(out, std::string_view(target.name));
      out += ')';
      return;
  }
}

void append_value(std::string& out, const SpellTarget& target) {
  switch (target.kind) {
    case SpellTarget::Kind::None: out += "None"; return;
    case SpellTarget::Kind::Agent: out += fmt::format("Agent({})", target.agent_id); return;
    case SpellTarget::Kind::Tile:
      out += "Position(";
      append_value(out, target.position);
      out += ')';
      return;
  }
}

namespace {

using namespace client;

std::optional<std::uint16_t> optional_id(std::uint16_t wire) {
  if (wire == kNoItem) return std::nullopt;
  return wire;
}

// Reads a kind's fields in wire order, the visitor of its field list; the caller checks the
// reader's fault.
class Decode {
 public:
  explicit Decode(ByteReader& r) : r_(r) {}

  // Called once per listed field; the optional form argument selects the read overload, so a text
  // without a form gets a u16 count and one with as::ToEnd gets none.
  template <class T, class... Form>
  void operator()(std::string_view, T& value, Form... form) {
    read(value, form...);
  }

 private:
  void read(std::uint8_t& v) { v = r_.u8(); }
  void read(std::uint16_t& v) { v = r_.u16(); }
  void read(std::uint32_t& v) { v = r_.u32(); }
  template <class E>
  requires std::is_enum_v<E>
  void read(E& v) { v = r_.enumerated<E>(); }
  void read(Position& p) { p = r_.position(); }
  void read(std::string& text) { text = r_.string(); }
  void read(std::string& text, as::ToEnd) { text = r_.rest(); }
  template <class Form>
  void read(std::string& text, as::Secret<Form>) {
    // Drops the wrapper and reads by the inner form: the login token, Secret<ToEnd>, takes the
    // rest of the body.
    read(text, Form{});
  }
  /// A creature id; 0xFFFF is none.
  void read(std::optional<std::uint16_t>& id) { id = optional_id(r_.u16()); }
  /// The kind of chat line, then the channel or the player's name it needs.
  void read(SayTarget& target) {
    target.kind = r_.enumerated<ChatType>();
    // After a bad kind byte the reader is already faulted, so neither of these reads consumes
    // anything.
    if (target.kind == ChatType::Channel) target.channel = r_.u16();
    if (target.kind == ChatType::Private) target.name = r_.string();
  }
  /// 0 none, 1 a creature (its id), 2 a tile (its position).
  void read(SpellTarget& target) {
    switch (r_.u8()) {
      case 0: target.kind = SpellTarget::Kind::None; break;
      case 1:
        target.kind = SpellTarget::Kind::Agent;
        target.agent_id = r_.u16();
        break;
      case 2:
        target.kind = SpellTarget::Kind::Tile;
        target.position = r_.position();
        break;
      // The target keeps its default kind here; the recorded fault is what rejects the frame.
      default: r_.fail(ReadFault::BadValue);
    }
  }

  ByteReader& r_;
};

template <std::size_t... I>
ClientMessage make_by_opcode(std::uint8_t opcode, std::index_sequence<I...>) {
  // One maker per alternative, in variant order, so makers[12] builds a Say. The index is not
  // checked here: the caller must pass an opcode below the number of alternatives.
  static constexpr ClientMessage (*makers[])() = {
      [] { return ClientMessage(std::in_place_index<I>); }...};
  return makers[opcode]();
}

}  // namespace

std::string DecodeError::message() const {
  switch (kind) {
    case Kind::EmptyFrame: return "empty frame";
    case Kind::UnknownOpcode: return fmt::format("unknown opcode {}", detail);
    case Kind::Truncated: return "a field runs past the end of the frame";
    case Kind::BadValue: return "a field holds a value it does not allow";
    case Kind::TrailingBytes: return fmt::format("{} byte(s) left after the last field", detail);
  }
  return "?";
}

std::expected<ClientMessage, DecodeError> decode_client_message(
    std::span<const std::uint8_t> body) {
  using Kind = DecodeError::Kind;
  constexpr std::size_t kinds = std::variant_size_v<ClientMessage>;
  if (body.empty()) return std::unexpected(DecodeError{Kind::EmptyFrame});
  const std::uint8_t opcode = body[0];
  // With 22 alternatives, opcode 21 passes and 22 is refused before it can index the maker table.
  if (opcode >= kinds) return std::unexpected(DecodeError{Kind::UnknownOpcode, opcode});

  ClientMessage message = make_by_opcode(opcode, std::make_index_sequence<kinds>());
  ByteReader reader(body.subspan(1));
  Decode decode(reader);
  // Fields are read in the order the struct lists them, which is why Say lists its target before
  // the message that takes the rest.
  std::visit([&](auto& m) { std::decay_t<decltype(m)>::fields(m, decode); }, message);
  switch (reader.fault()) {
    case ReadFault::Truncated: return std::unexpected(DecodeError{Kind::Truncated});
    case ReadFault::BadValue: return std::unexpected(DecodeError{Kind::BadValue});
    case ReadFault::None: break;
  }
  // Checked after the faults, because a faulted reader also leaves bytes unread and would be
  // reported as trailing.
  if (reader.left() > 0) return std::unexpected(DecodeError{Kind::TrailingBytes, reader.left()});
  return message;
}

std::string_view kind_name(const ClientMessage& message) {
  return std::visit([](const auto& m) { return std::string_view(m.kName); }, message);
}

bool is_client_kind(std::string_view name) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    // Exact, case-sensitive comparison against each alternative's kName; the fold stops at the
    // first match.
    return ((std::variant_alternative_t<I, ClientMessage>::kName == name) || ...);
  }
  (std::make_index_sequence<std::variant_size_v<ClientMessage>>());
}

std::string describe(const ClientMessage& message) {
  return std::visit([](const auto& m) { return describe(m); }, message);
}

}  // namespace devserver::protocol
