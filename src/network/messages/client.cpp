/*
 * Turns a request into the body bytes of a frame. encode_body writes the opcode, then the kind's
 * field list calls Encode once per field; overload resolution on the field's type and form picks
 * the layout, and Writer appends the bytes to the caller's buffer. Names and debug text come from
 * visiting the same variant.
 */
#include "network/messages/client.hpp"

#include "network/messages/debug_form.hpp"
#include "network/messages/fields.hpp"

namespace network::messages {

// Low byte first: 0x1234 is appended as 34 12.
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

// The count is in bytes, not characters: "abc" gives 03 00 61 62 63.
void Writer::string(std::string_view text) {
  u16(static_cast<std::uint16_t>(text.size()));
  raw_text(text);
}

void Writer::raw_text(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }

namespace {

using agent::components::AgentId;
using agent::components::FacingDirection;
using agent::components::WalkingDirection;

constexpr std::uint16_t kNoAgent = 0xFFFF;

// Writes a kind's fields in wire order, the visitor of its field list.
class Encode {
 public:
  explicit Encode(Writer& w) : w_(w) {}

  // The field name is dropped, as the wire carries none. A form such as as::to_end selects a
  // two-argument write; without one the type alone decides.
  template <class T, class... Form>
  void operator()(std::string_view, const T& value, Form... form) {
    write(value, form...);
  }

 private:
  // A member's integer type sets its width on the wire, so changing that type in a message struct
  // changes the protocol.
  void write(std::uint8_t v) { w_.u8(v); }
  void write(std::uint16_t v) { w_.u16(v); }
  void write(std::uint32_t v) { w_.u32(v); }
  template <engine::strong_id Id>
  void write(const Id& id) {
    write(id.value);
  }
  void write(const map::position::Position& p) { w_.position(p); }
  /// A u16 byte count, then the bytes.
  void write(const std::string& text) { w_.string(text); }
  /// An absent text is sent exactly like an empty one.
  void write(const std::optional<std::string>& text) {
    w_.string(text ? std::string_view{*text} : std::string_view{});
  }
  /// 0xFFFF stands for no creature.
  void write(const std::optional<AgentId>& agent) { w_.u16(agent ? agent->value : kNoAgent); }
  void write(WalkingDirection direction) { w_.u8(walking_to_wire(direction)); }
  void write(FacingDirection facing) { w_.u8(facing_to_wire(facing)); }
  /// The kind's byte, then what it names. The numbers are those of the server's chat types:
  /// 1 local, 2 private, 3 channel.
  void write(const core::text::SayTarget& target) {
    using core::text::SayTarget;
    // Channel 5 is written as 03 05 00; Local is the single byte 01.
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
    std::visit(Visitor{w_}, target.value);
  }
  /// The kind's byte (0 none, 1 a creature, 2 a tile), then what it names.
  void write(const core::spells::SpellTarget& target) {
    using core::spells::SpellTarget;
    // Agent 7 is written as 01 07 00; a position target takes six bytes, the kind and then x, y,
    // z.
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
    std::visit(Visitor{w_}, target.value);
  }
  // With no count, the end of the body is the only end mark, so such a field must come last in its
  // list.
  void write(const std::string& text, as::ToEnd) { w_.raw_text(text); }
  // Secrecy affects just the debug form; here the inner form is unwrapped and the real text is
  // sent.
  template <class Form>
  void write(const std::string& text, as::Secret<Form>) {
    write(text, Form{});
  }

  Writer& w_;
};

}  // namespace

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

// Appends without clearing, since the codec has already reserved the length bytes in front.
// OpenChannel with channel 5 gives 0E 05 00, its opcode being 14.
void ClientMessage::encode_body(std::vector<std::uint8_t>& out) const {
  Writer w(out);
  w.u8(opcode());
  Encode encode(w);
  std::visit([&](const auto& m) { std::decay_t<decltype(m)>::fields(m, encode); },
             static_cast<const ClientMessageVariant&>(*this));
}

}  // namespace network::messages
