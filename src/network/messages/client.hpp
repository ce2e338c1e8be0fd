// Every request the client sends to the game server: one struct per kind,
// gathered in the variant ClientMessage, whose alternative index is the kind's
// opcode. Each kind lists its fields once, in wire order (forms.hpp); the
// encoder and the debug form walk that list. The login token is a secret
// field: the debug form shows a mask in its place.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "agent/components.hpp"
#include "core/spells.hpp"
#include "core/text.hpp"
#include "items/container_id.hpp"
#include "items/item.hpp"
#include "map/position.hpp"
#include "network/messages/forms.hpp"

namespace network::messages {

/// Appends little-endian fields to a byte buffer.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  /// x, y, z.
  void position(const map::position::Position& p);
  /// A u16 byte count, then the bytes. A text longer than 65535 bytes writes a wrong count;
  /// the frame writer refuses such a frame, whose body is then too long as well.
  void string(std::string_view text);
  /// The bytes, no count: the field runs to the end of the body.
  void raw_text(std::string_view text);

 private:
  std::vector<std::uint8_t>& out_;
};

// Each kind: its name, its members (declared in the order the log line names them), and
// `fields` handing each member with its name (and its form, where its type does not say it)
// to a callback, in wire order. Say, whose text runs to the end of the body, gives its log
// order as kLogOrder.
namespace client {

using agent::components::AgentId;
using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using items::container::ContainerId;
using items::item::ItemId;
using map::position::Position;

struct Ping {
  static constexpr std::string_view kName = "Ping";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const Ping&, const Ping&) = default;
};

/// The first request of a session: the game token the web site gave for the character.
struct Login {
  static constexpr std::string_view kName = "Login";
  std::string auth_token;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("auth_token", s.auth_token, as::secret<as::ToEnd>);
  }
  friend bool operator==(const Login&, const Login&) = default;
};

struct MovePlayer {
  static constexpr std::string_view kName = "MovePlayer";
  WalkingDirection direction = WalkingDirection::North;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("direction", s.direction);
  }
  friend bool operator==(const MovePlayer&, const MovePlayer&) = default;
};

struct GetPlayerPosition {
  static constexpr std::string_view kName = "GetPlayerPosition";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const GetPlayerPosition&, const GetPlayerPosition&) = default;
};

struct MoveItem {
  static constexpr std::string_view kName = "MoveItem";
  Position from;
  ItemId item_id;
  std::uint8_t amount = 0;
  std::uint8_t stack_index = 0;
  Position to;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("from", s.from);
    f("item_id", s.item_id);
    f("amount", s.amount);
    f("stack_index", s.stack_index);
    f("to", s.to);
  }
  friend bool operator==(const MoveItem&, const MoveItem&) = default;
};

struct UseItem {
  static constexpr std::string_view kName = "UseItem";
  Position position;
  ItemId item_id;
  std::uint8_t stack_index = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
    f("item_id", s.item_id);
    f("stack_index", s.stack_index);
  }
  friend bool operator==(const UseItem&, const UseItem&) = default;
};

struct CloseContainer {
  static constexpr std::string_view kName = "CloseContainer";
  ContainerId container_id;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("container_id", s.container_id);
  }
  friend bool operator==(const CloseContainer&, const CloseContainer&) = default;
};

struct OpenParentContainer {
  static constexpr std::string_view kName = "OpenParentContainer";
  ContainerId container_id;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("container_id", s.container_id);
  }
  friend bool operator==(const OpenParentContainer&, const OpenParentContainer&) = default;
};

struct ChangeDirection {
  static constexpr std::string_view kName = "ChangeDirection";
  FacingDirection direction = FacingDirection::North;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("direction", s.direction);
  }
  friend bool operator==(const ChangeDirection&, const ChangeDirection&) = default;
};

struct Logout {
  static constexpr std::string_view kName = "Logout";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const Logout&, const Logout&) = default;
};

struct UseItemWith {
  static constexpr std::string_view kName = "UseItemWith";
  Position source;
  ItemId source_item_id;
  std::uint8_t source_index = 0;
  Position target;
  ItemId target_item_id;
  std::uint8_t target_index = 0;
  std::optional<AgentId> target_agent;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("source", s.source);
    f("source_item_id", s.source_item_id);
    f("source_index", s.source_index);
    f("target", s.target);
    f("target_item_id", s.target_item_id);
    f("target_index", s.target_index);
    f("target_agent", s.target_agent);
  }
  friend bool operator==(const UseItemWith&, const UseItemWith&) = default;
};

struct Look {
  static constexpr std::string_view kName = "Look";
  Position position;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
  }
  friend bool operator==(const Look&, const Look&) = default;
};

struct Say {
  static constexpr std::string_view kName = "Say";
  std::string message;
  core::text::SayTarget target;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("target", s.target);
    f("message", s.message, as::to_end);
  }
  static constexpr std::array<std::string_view, 2> kLogOrder{"message", "target"};
  friend bool operator==(const Say&, const Say&) = default;
};

struct RequestChannels {
  static constexpr std::string_view kName = "RequestChannels";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const RequestChannels&, const RequestChannels&) = default;
};

struct OpenChannel {
  static constexpr std::string_view kName = "OpenChannel";
  std::uint16_t channel = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("channel", s.channel);
  }
  friend bool operator==(const OpenChannel&, const OpenChannel&) = default;
};

struct CloseChannel {
  static constexpr std::string_view kName = "CloseChannel";
  std::uint16_t channel = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("channel", s.channel);
  }
  friend bool operator==(const CloseChannel&, const CloseChannel&) = default;
};

struct OpenPmChat {
  static constexpr std::string_view kName = "OpenPmChat";
  std::string name;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("name", s.name, as::to_end);
  }
  friend bool operator==(const OpenPmChat&, const OpenPmChat&) = default;
};

struct SetTarget {
  static constexpr std::string_view kName = "SetTarget";
  std::optional<AgentId> agent_id;
  std::uint32_t seq = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("seq", s.seq);
  }
  friend bool operator==(const SetTarget&, const SetTarget&) = default;
};

struct CastSpell {
  static constexpr std::string_view kName = "CastSpell";
  core::spells::SpellId spell_id = 0;
  core::spells::SpellTarget target;
  std::optional<std::string> param;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("spell_id", s.spell_id);
    f("target", s.target);
    f("param", s.param);
  }
  friend bool operator==(const CastSpell&, const CastSpell&) = default;
};

struct ShopBuy {
  static constexpr std::string_view kName = "ShopBuy";
  ItemId item_id;
  std::uint8_t subtype = 0;
  std::uint8_t amount = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("item_id", s.item_id);
    f("subtype", s.subtype);
    f("amount", s.amount);
  }
  friend bool operator==(const ShopBuy&, const ShopBuy&) = default;
};

struct ShopSell {
  static constexpr std::string_view kName = "ShopSell";
  ItemId item_id;
  std::uint8_t subtype = 0;
  std::uint8_t amount = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("item_id", s.item_id);
    f("subtype", s.subtype);
    f("amount", s.amount);
  }
  friend bool operator==(const ShopSell&, const ShopSell&) = default;
};

struct CloseShop {
  static constexpr std::string_view kName = "CloseShop";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const CloseShop&, const CloseShop&) = default;
};

}  // namespace client

using ClientMessageVariant =
    std::variant<client::Ping, client::Login, client::MovePlayer, client::GetPlayerPosition,
                 client::MoveItem, client::UseItem, client::CloseContainer,
                 client::OpenParentContainer, client::ChangeDirection, client::Logout,
                 client::UseItemWith, client::Look, client::Say, client::RequestChannels,
                 client::OpenChannel, client::CloseChannel, client::OpenPmChat, client::SetTarget,
                 client::CastSpell, client::ShopBuy, client::ShopSell, client::CloseShop>;

/// One request to the game server: a variant of the 22 kinds of `client`, whose
/// alternative index is the opcode. Copyable: it is cloned when queued.
struct ClientMessage : ClientMessageVariant {
  using ClientMessageVariant::ClientMessageVariant;
  using ClientMessageVariant::operator=;

  /// The opcode: the kind's place among the 22.
  std::uint8_t opcode() const { return static_cast<std::uint8_t>(index()); }
  /// The kind's name, e.g. "MovePlayer".
  std::string_view kind_name() const;
  /// The debug form of the send log line, e.g. "MovePlayer { direction: North }"; the login
  /// token is masked.
  std::string debug_form() const;
  /// Appends the body: the opcode, then the fields in wire order.
  void encode_body(std::vector<std::uint8_t>& out) const;
};

}  // namespace network::messages

/// Debug form of the request, the login token masked. Also accepts "{:?}".
template <>
struct fmt::formatter<network::messages::ClientMessage> {
  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it == '?') ++it;
    return it;
  }
  template <class Ctx>
  auto format(const network::messages::ClientMessage& m, Ctx& ctx) const {
    auto text = m.debug_form();
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
