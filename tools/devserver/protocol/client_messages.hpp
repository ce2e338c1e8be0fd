// Everything the client can send, as the development server decodes it: one
// plain struct per request kind, gathered in a variant whose alternative
// index is the opcode. A body decodes whole or not at all: a field that runs
// past the end, a byte that names no value, or bytes left over after the
// last field each fail the frame with their own fixed message.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tools/devserver/protocol/forms.hpp"
#include "tools/devserver/protocol/text_form.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::protocol {

/// Whom a line the player says is meant for.
struct SayTarget {
  /// Local, Private (one player, by `name`) or Channel (by `channel`).
  ChatType kind = ChatType::Local;
  std::uint16_t channel = 0;
  std::string name;
  friend bool operator==(const SayTarget&, const SayTarget&) = default;
};

/// What a spell is aimed at.
struct SpellTarget {
  enum class Kind : std::uint8_t { None = 0, Agent = 1, Tile = 2 };
  Kind kind = Kind::None;
  std::uint16_t agent_id = 0;
  Position position;
  friend bool operator==(const SpellTarget&, const SpellTarget&) = default;
};

/// "Local", "Channel(5)" or "Player(\"Ann\")".
void append_value(std::string& out, const SayTarget& target);
/// "None", "Agent(7)" or "Position(Position { ... })".
void append_value(std::string& out, const SpellTarget& target);

namespace client {

#define DEVSERVER_EMPTY_KIND(Kind, opcode)                      \
  struct Kind {                                                 \
    static constexpr std::uint8_t kOpcode = opcode;             \
    static constexpr std::string_view kName = #Kind;            \
    template <class S, class F>                                 \
    static constexpr void fields(S&, F&&) {}                    \
    friend bool operator==(const Kind&, const Kind&) = default; \
  };

// A kind whose only field is one u16 id.
#define DEVSERVER_ID_KIND(Kind, opcode, field)                  \
  struct Kind {                                                 \
    static constexpr std::uint8_t kOpcode = opcode;             \
    static constexpr std::string_view kName = #Kind;            \
    std::uint16_t field = 0;                                    \
    template <class S, class F>                                 \
    static constexpr void fields(S& s, F&& f) {                 \
      f(#field, s.field);                                       \
    }                                                           \
    friend bool operator==(const Kind&, const Kind&) = default; \
  };

DEVSERVER_EMPTY_KIND(Ping, 0)

/// The first request of a session. The token never leaves this struct in any text.
struct Login {
  static constexpr std::uint8_t kOpcode = 1;
  static constexpr std::string_view kName = "Login";
  std::string auth_token;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("auth_token", s.auth_token, as::secret<as::ToEnd>);
  }
  friend bool operator==(const Login&, const Login&) = default;
};

struct MovePlayer {
  static constexpr std::uint8_t kOpcode = 2;
  static constexpr std::string_view kName = "MovePlayer";
  WalkDirection direction = WalkDirection::North;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("direction", s.direction);
  }
  friend bool operator==(const MovePlayer&, const MovePlayer&) = default;
};

DEVSERVER_EMPTY_KIND(GetPlayerPosition, 3)

struct MoveItem {
  static constexpr std::uint8_t kOpcode = 4;
  static constexpr std::string_view kName = "MoveItem";
  Position from;
  std::uint16_t item_id = 0;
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
  static constexpr std::uint8_t kOpcode = 5;
  static constexpr std::string_view kName = "UseItem";
  Position position;
  std::uint16_t item_id = 0;
  std::uint8_t stack_index = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
    f("item_id", s.item_id);
    f("stack_index", s.stack_index);
  }
  friend bool operator==(const UseItem&, const UseItem&) = default;
};

DEVSERVER_ID_KIND(CloseContainer, 6, container_id)
DEVSERVER_ID_KIND(OpenParentContainer, 7, container_id)

struct ChangeDirection {
  static constexpr std::uint8_t kOpcode = 8;
  static constexpr std::string_view kName = "ChangeDirection";
  Facing direction = Facing::North;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("direction", s.direction);
  }
  friend bool operator==(const ChangeDirection&, const ChangeDirection&) = default;
};

DEVSERVER_EMPTY_KIND(Logout, 9)

struct UseItemWith {
  static constexpr std::uint8_t kOpcode = 10;
  static constexpr std::string_view kName = "UseItemWith";
  Position source;
  std::uint16_t source_item_id = 0;
  std::uint8_t source_index = 0;
  Position target;
  std::uint16_t target_item_id = 0;
  std::uint8_t target_index = 0;
  std::optional<std::uint16_t> target_agent;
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
  static constexpr std::uint8_t kOpcode = 11;
  static constexpr std::string_view kName = "Look";
  Position position;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
  }
  friend bool operator==(const Look&, const Look&) = default;
};

struct Say {
  static constexpr std::uint8_t kOpcode = 12;
  static constexpr std::string_view kName = "Say";
  std::string message;
  SayTarget target;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("target", s.target);
    f("message", s.message, as::to_end);
  }
  static constexpr std::array<std::string_view, 2> kLogOrder{"message", "target"};
  friend bool operator==(const Say&, const Say&) = default;
};

DEVSERVER_EMPTY_KIND(RequestChannels, 13)
DEVSERVER_ID_KIND(OpenChannel, 14, channel)
DEVSERVER_ID_KIND(CloseChannel, 15, channel)

struct OpenPmChat {
  static constexpr std::uint8_t kOpcode = 16;
  static constexpr std::string_view kName = "OpenPmChat";
  std::string name;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("name", s.name, as::to_end);
  }
  friend bool operator==(const OpenPmChat&, const OpenPmChat&) = default;
};

struct SetTarget {
  static constexpr std::uint8_t kOpcode = 17;
  static constexpr std::string_view kName = "SetTarget";
  std::optional<std::uint16_t> agent_id;
  std::uint32_t seq = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("seq", s.seq);
  }
  friend bool operator==(const SetTarget&, const SetTarget&) = default;
};

struct CastSpell {
  static constexpr std::uint8_t kOpcode = 18;
  static constexpr std::string_view kName = "CastSpell";
  std::uint16_t spell_id = 0;
  SpellTarget target;
  /// An absent parameter travels as an empty one, so both decode as empty.
  std::string param;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("spell_id", s.spell_id);
    f("target", s.target);
    f("param", s.param);
  }
  friend bool operator==(const CastSpell&, const CastSpell&) = default;
};

// A trade of `amount` pieces of one ware with the open merchant.
#define DEVSERVER_TRADE_KIND(Kind, opcode)                      \
  struct Kind {                                                 \
    static constexpr std::uint8_t kOpcode = opcode;             \
    static constexpr std::string_view kName = #Kind;            \
    std::uint16_t item_id = 0;                                  \
    std::uint8_t subtype = 0;                                   \
    std::uint8_t amount = 0;                                    \
    template <class S, class F>                                 \
    static constexpr void fields(S& s, F&& f) {                 \
      f("item_id", s.item_id);                                  \
      f("subtype", s.subtype);                                  \
      f("amount", s.amount);                                    \
    }                                                           \
    friend bool operator==(const Kind&, const Kind&) = default; \
  };

DEVSERVER_TRADE_KIND(ShopBuy, 19)
DEVSERVER_TRADE_KIND(ShopSell, 20)
DEVSERVER_EMPTY_KIND(CloseShop, 21)

#undef DEVSERVER_EMPTY_KIND
#undef DEVSERVER_ID_KIND
#undef DEVSERVER_TRADE_KIND

}  // namespace client

/// One request from the client. The alternative index is the opcode.
using ClientMessage =
    std::variant<client::Ping, client::Login, client::MovePlayer, client::GetPlayerPosition,
                 client::MoveItem, client::UseItem, client::CloseContainer,
                 client::OpenParentContainer, client::ChangeDirection, client::Logout,
                 client::UseItemWith, client::Look, client::Say, client::RequestChannels,
                 client::OpenChannel, client::CloseChannel, client::OpenPmChat, client::SetTarget,
                 client::CastSpell, client::ShopBuy, client::ShopSell, client::CloseShop>;

/// Why a frame from the client did not decode.
struct DecodeError {
  enum class Kind {
    /// "empty frame"
    EmptyFrame,
    /// "unknown opcode {}"
    UnknownOpcode,
    /// "a field runs past the end of the frame"
    Truncated,
    /// "a field holds a value it does not allow"
    BadValue,
    /// "{} byte(s) left after the last field"
    TrailingBytes,
  };
  Kind kind;
  /// The opcode (UnknownOpcode) or the number of bytes left (TrailingBytes).
  std::size_t detail = 0;

  std::string message() const;
  friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

/// Decodes one frame body: the opcode, then the fields.
std::expected<ClientMessage, DecodeError> decode_client_message(std::span<const std::uint8_t> body);

/// The kind's name, e.g. "MovePlayer".
std::string_view kind_name(const ClientMessage& message);

/// True when `name` names one of the request kinds.
bool is_client_kind(std::string_view name);

/// The one-line text of a request; the login token is masked.
std::string describe(const ClientMessage& message);

}  // namespace devserver::protocol
