#include "tools/devserver/protocol/client_messages.hpp"

#include <fmt/format.h>

#include "tools/devserver/protocol/bytes.hpp"

namespace devserver::protocol {

void append_value(std::string& out, const SayTarget& target) {
  switch (target.kind) {
    case ChatType::Local: out += "Local"; return;
    case ChatType::Channel: out += fmt::format("Channel({})", target.channel); return;
    case ChatType::Private:
      out += "Player(";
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

// Readers of each kind's fields in wire order; the caller checks the reader's fault.
void read(ByteReader&, Ping&) {}
void read(ByteReader& r, Login& m) { m.auth_token = r.rest(); }
void read(ByteReader& r, MovePlayer& m) { m.direction = r.enumerated<WalkDirection>(); }
void read(ByteReader&, GetPlayerPosition&) {}
void read(ByteReader& r, MoveItem& m) {
  m.from = r.position();
  m.item_id = r.u16();
  m.amount = r.u8();
  m.stack_index = r.u8();
  m.to = r.position();
}
void read(ByteReader& r, UseItem& m) {
  m.position = r.position();
  m.item_id = r.u16();
  m.stack_index = r.u8();
}
void read(ByteReader& r, CloseContainer& m) { m.container_id = r.u16(); }
void read(ByteReader& r, OpenParentContainer& m) { m.container_id = r.u16(); }
void read(ByteReader& r, ChangeDirection& m) { m.direction = r.enumerated<Facing>(); }
void read(ByteReader&, Logout&) {}
void read(ByteReader& r, UseItemWith& m) {
  m.source = r.position();
  m.source_item_id = r.u16();
  m.source_index = r.u8();
  m.target = r.position();
  m.target_item_id = r.u16();
  m.target_index = r.u8();
  m.target_agent = optional_id(r.u16());
}
void read(ByteReader& r, Look& m) { m.position = r.position(); }
void read(ByteReader& r, Say& m) {
  m.target.kind = r.enumerated<ChatType>();
  if (m.target.kind == ChatType::Channel) m.target.channel = r.u16();
  if (m.target.kind == ChatType::Private) m.target.name = r.string();
  m.message = r.rest();
}
void read(ByteReader&, RequestChannels&) {}
void read(ByteReader& r, OpenChannel& m) { m.channel = r.u16(); }
void read(ByteReader& r, CloseChannel& m) { m.channel = r.u16(); }
void read(ByteReader& r, OpenPmChat& m) { m.name = r.rest(); }
void read(ByteReader& r, SetTarget& m) {
  m.agent_id = optional_id(r.u16());
  m.seq = r.u32();
}
void read(ByteReader& r, CastSpell& m) {
  m.spell_id = r.u16();
  switch (r.u8()) {
    case 0: m.target.kind = SpellTarget::Kind::None; break;
    case 1:
      m.target.kind = SpellTarget::Kind::Agent;
      m.target.agent_id = r.u16();
      break;
    case 2:
      m.target.kind = SpellTarget::Kind::Tile;
      m.target.position = r.position();
      break;
    default: r.fail(ReadFault::BadValue);
  }
  m.param = r.string();
}
template <class Trade>
void read_trade(ByteReader& r, Trade& m) {
  m.item_id = r.u16();
  m.subtype = r.u8();
  m.amount = r.u8();
}
void read(ByteReader& r, ShopBuy& m) { read_trade(r, m); }
void read(ByteReader& r, ShopSell& m) { read_trade(r, m); }
void read(ByteReader&, CloseShop&) {}

template <std::size_t... I>
ClientMessage make_by_opcode(std::uint8_t opcode, std::index_sequence<I...>) {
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
  if (opcode >= kinds) return std::unexpected(DecodeError{Kind::UnknownOpcode, opcode});

  ClientMessage message = make_by_opcode(opcode, std::make_index_sequence<kinds>());
  ByteReader reader(body.subspan(1));
  std::visit([&](auto& m) { read(reader, m); }, message);
  switch (reader.fault()) {
    case ReadFault::Truncated: return std::unexpected(DecodeError{Kind::Truncated});
    case ReadFault::BadValue: return std::unexpected(DecodeError{Kind::BadValue});
    case ReadFault::None: break;
  }
  if (reader.left() > 0) return std::unexpected(DecodeError{Kind::TrailingBytes, reader.left()});
  return message;
}

std::string_view kind_name(const ClientMessage& message) {
  return std::visit([](const auto& m) { return std::string_view(m.kName); }, message);
}

bool is_client_kind(std::string_view name) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return ((std::variant_alternative_t<I, ClientMessage>::kName == name) || ...);
  }
  (std::make_index_sequence<std::variant_size_v<ClientMessage>>());
}

std::string describe(const ClientMessage& message) {
  return std::visit([](const auto& m) { return describe(m); }, message);
}

}  // namespace devserver::protocol
