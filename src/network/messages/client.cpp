#include "network/messages/client.hpp"

#include "network/messages/debug_form.hpp"
#include "network/messages/fields.hpp"

namespace network::messages {

void Writer::u16(std::uint16_t v) {
  out_.push_back(static_cast<std::uint8_t>(v));
  out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Writer::u32(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Writer::position(const map::position::Position& p) {
  u16(p.x);
  u16(p.y);
  u8(p.z);
}

void Writer::string(std::string_view text) {
  u16(static_cast<std::uint16_t>(text.size()));
  raw_text(text);
}

void Writer::raw_text(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

namespace client {

namespace {

constexpr std::uint16_t kNoAgent = 0xFFFF;

std::uint16_t agent_or_none(const std::optional<AgentId>& agent) {
  return agent ? agent->value : kNoAgent;
}

}  // namespace

void MovePlayer::encode(Writer& w) const { w.u8(walking_to_wire(direction)); }

void MoveItem::encode(Writer& w) const {
  w.position(from);
  w.u16(item_id.value);
  w.u8(amount);
  w.u8(stack_index);
  w.position(to);
}

void UseItem::encode(Writer& w) const {
  w.position(position);
  w.u16(item_id.value);
  w.u8(stack_index);
}

void ChangeDirection::encode(Writer& w) const { w.u8(facing_to_wire(direction)); }

void UseItemWith::encode(Writer& w) const {
  w.position(source);
  w.u16(source_item_id.value);
  w.u8(source_index);
  w.position(target);
  w.u16(target_item_id.value);
  w.u8(target_index);
  w.u16(agent_or_none(target_agent));
}

void Say::encode(Writer& w) const {
  using core::text::SayTarget;
  // The kind numbers are those of the server's chat types: 1 local, 2 private, 3 channel.
  struct Visitor {
    Writer& w;
    void operator()(const SayTarget::Local&) const { w.u8(1); }
    void operator()(const SayTarget::Channel& c) const {
      w.u8(3);
      w.u16(c.channel);
    }
    void operator()(const SayTarget::Player& p) const {
      w.u8(2);
      w.string(p.name);
    }
  };
  std::visit(Visitor{w}, target.value);
  w.raw_text(message);
}

void SetTarget::encode(Writer& w) const {
  w.u16(agent_or_none(agent_id));
  w.u32(seq);
}

void CastSpell::encode(Writer& w) const {
  using core::spells::SpellTarget;
  struct Visitor {
    Writer& w;
    void operator()(const SpellTarget::None&) const { w.u8(0); }
    void operator()(const SpellTarget::Agent& a) const {
      w.u8(1);
      w.u16(a.agent_id.value);
    }
    void operator()(const SpellTarget::Position& p) const {
      w.u8(2);
      w.position(p.position);
    }
  };
  w.u16(spell_id);
  std::visit(Visitor{w}, target.value);
  // An absent parameter is sent exactly like an empty one.
  w.string(param ? std::string_view{*param} : std::string_view{});
}

void ShopBuy::encode(Writer& w) const {
  w.u16(item_id.value);
  w.u8(subtype);
  w.u8(amount);
}

void ShopSell::encode(Writer& w) const {
  w.u16(item_id.value);
  w.u8(subtype);
  w.u8(amount);
}

}  // namespace client

std::string_view ClientMessage::kind_name() const {
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kName; },
                    static_cast<const ClientMessageVariant&>(*this));
}

std::string ClientMessage::debug_form() const {
  std::string out;
  std::visit([&](const auto& m) { debug::write_fields(out, m); },
             static_cast<const ClientMessageVariant&>(*this));
  return out;
}

void ClientMessage::encode_body(std::vector<std::uint8_t>& out) const {
  Writer w(out);
  w.u8(opcode());
  std::visit([&](const auto& m) { m.encode(w); }, static_cast<const ClientMessageVariant&>(*this));
}

}  // namespace network::messages
