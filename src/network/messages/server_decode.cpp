// Decoding of server message bodies: the opcode picks the kind, whose field list (in wire
// order) drives the reads.
#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <utility>

#include "logging.hpp"
#include "network/messages/server.hpp"

namespace network::messages {

namespace {

using namespace server;
using game_ui::skills::types::SkillProgress;
using game_ui::skills::types::SkillType;

// Carries the first error out of a kind's reads. It never leaves decode_message, which turns
// it back into a value; the reads then follow the field list without a check after each.
struct Failure {
  MessageDecodeError error;
};

template <class T>
constexpr bool kIsPair = false;
template <class A, class B>
constexpr bool kIsPair<std::pair<A, B>> = true;

template <class T>
std::size_t min_wire_size();

// Sums the smallest wire sizes of a record's fields. Only the forms that records use are
// known here; a list inside a list entry would need its own rule.
struct MinWireSize {
  std::size_t total = 0;
  template <class T>
  void operator()(std::string_view, const T&) {
    total += min_wire_size<T>();
  }
  template <class T>
  void operator()(std::string_view, const T&, as::ShortString) {
    total += 1;
  }
  template <class T>
  void operator()(std::string_view, const T&, as::Flag) {
    total += 1;
  }
  template <class T, std::uint8_t First, std::uint8_t Count>
  void operator()(std::string_view, const T&, as::EnumRange<First, Count>) {
    total += 1;
  }
  template <class T, std::uint8_t First, auto... Values>
  void operator()(std::string_view, const T&, as::EnumList<First, Values...>) {
    total += 1;
  }
};

// The smallest number of bytes a value of T takes on the wire: a list of T reserves no more
// entries than the rest of the body could hold.
template <class T>
std::size_t min_wire_size() {
  if constexpr (std::is_integral_v<T>) {
    return sizeof(T);
  } else if constexpr (engine::strong_id<T>) {
    return sizeof(typename T::ValueType);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Tile>) {
    return 2;  // a count or the end marker
  } else if constexpr (kIsPair<T>) {
    return min_wire_size<typename T::first_type>() + min_wire_size<typename T::second_type>();
  } else {
    const T value{};
    MinWireSize size;
    Record<T>::fields(value, size);
    return size.total;
  }
}

// Set at start-up rather than at compile time: a record may hold texts, which not every
// compiler and library pair can make in a constant expression.
template <class T>
const std::size_t kMinWireSize = min_wire_size<T>();

// Reads a kind's fields in wire order, the visitor of its field list. A bad value or a body
// that ends too soon throws Failure.
class Fields {
 public:
  explicit Fields(Reader& reader) : reader_(reader) {}

  template <class T, class... Form>
  void operator()(std::string_view, T& value, Form... form) {
    read(value, form...);
  }

 private:
  template <class T>
  T get(std::expected<T, MessageDecodeError> value) {
    if (!value) throw Failure{value.error()};
    return std::move(*value);
  }

  [[noreturn]] void wrong_sequence() { throw Failure{MessageDecodeError::wrong_sequence()}; }

  // The reads of single values return them rather than store through a reference: a kind's
  // members then stay in registers until the kind is moved into its variant, instead of being
  // written to memory piece by piece and read back whole.
  std::uint8_t u8() { return get(reader_.read_u8()); }
  std::uint16_t u16() { return get(reader_.read_u16()); }
  std::uint32_t u32() { return get(reader_.read_u32()); }
  std::uint64_t u64() { return get(reader_.read_u64()); }
  Position position() { return get(reader_.read_position()); }
  FacingDirection facing() { return get(decode_facing(reader_)); }
  WalkingDirection direction() { return get(decode_direction(reader_)); }
  std::optional<ItemId> optional_item_id() { return get(decode_optional_item_id(reader_)); }
  std::optional<Position> optional_position() { return get(decode_optional_position(reader_)); }
  std::optional<Rgb> optional_color() { return get(decode_optional_color(reader_)); }
  /// 0 false, 1 true, anything else a wrong sequence.
  bool strict_bool() {
    const std::uint8_t b = u8();
    if (b > 1) wrong_sequence();
    return b == 1;
  }
  items::item::InventorySlot slot() {
    auto slot = items::item::slot_from_id(u8());
    if (!slot) wrong_sequence();
    return *slot;
  }

  void read(bool& value) { value = strict_bool(); }
  void read(std::uint8_t& value) { value = u8(); }
  void read(std::uint16_t& value) { value = u16(); }
  void read(std::uint32_t& value) { value = u32(); }
  void read(std::uint64_t& value) { value = u64(); }
  template <engine::strong_id Id>
  void read(Id& id) {
    read(id.value);
  }
  void read(Position& value) { value = position(); }
  /// A u16 byte count, then that many bytes of text.
  void read(std::string& text) {
    const std::uint16_t n = u16();
    text = get(reader_.read_string(n));
  }
  void read(FacingDirection& value) { value = facing(); }
  void read(WalkingDirection& value) { value = direction(); }
  void read(items::item::InventorySlot& value) { value = slot(); }
  void read(std::optional<ItemId>& value) { value = optional_item_id(); }
  void read(std::optional<Position>& value) { value = optional_position(); }
  void read(std::optional<Rgb>& value) { value = optional_color(); }
  /// Reads a tile in place; `tile` must be empty.
  void read(Tile& tile) {
    if (auto done = decode_tile_into(reader_, tile); !done) throw Failure{done.error()};
  }
  template <class A, class B>
  void read(std::pair<A, B>& pair) {
    read(pair.first);
    read(pair.second);
  }
  template <class T>
  requires requires { sizeof(Record<T>); }
  void read(T& record) { Record<T>::fields(record, *this); }

  void read(std::string& text, as::ShortString) { text = get(reader_.read_string(u8())); }
  void read(bool& value, as::Flag) { value = u8() != 0; }
  template <std::uint8_t First, std::uint8_t Count, class E>
  void read(E& value, as::EnumRange<First, Count>) {
    const std::uint8_t b = u8();
    if (b < First || b - First >= Count) wrong_sequence();
    value = static_cast<E>(b - First);
  }
  template <std::uint8_t First, auto... Values, class E>
  void read(E& value, as::EnumList<First, Values...>) {
    constexpr std::array<E, sizeof...(Values)> kValues{Values...};
    const std::uint8_t b = u8();
    if (b < First || static_cast<std::size_t>(b - First) >= kValues.size()) wrong_sequence();
    value = kValues[b - First];
  }
  template <class N, class T>
  void read(std::vector<T>& list, as::Counted<N>) {
    N n = 0;
    read(n);
    list.reserve(reserve_for(n, kMinWireSize<T>));
    for (N i = 0; i < n; ++i) read(list.emplace_back());
  }
  template <std::size_t N, class T>
  void read(std::vector<T>& list, as::Fixed<N>) {
    // Value-initialised (every tile empty), then read in place.
    list.resize(N);
    for (T& entry : list) read(entry);
  }
  void read(std::vector<ItemEntry>& items) { items = get(decode_items(reader_)); }
  void read(std::vector<PositionDelta>& deltas, as::ToEnd) {
    deltas = get(decode_position_delta(reader_));
  }
  void read(std::vector<FloorTiles>& groups, as::FloorGroups) {
    for (;;) {
      const std::uint8_t floor = u8();
      if (floor == 0xFF) break;
      std::vector<Tile>& tiles = groups.emplace_back(floor, std::vector<Tile>{}).second;
      read(tiles, as::counted<std::uint8_t>);
    }
  }
  void read(std::vector<SkillEntry>& skills, as::KnownSkills) {
    constexpr std::uint8_t kKnownSkills = 7;
    const std::uint8_t n = u8();
    for (std::uint8_t i = 0; i < n; ++i) {
      const std::uint8_t type = u8();
      SkillProgress progress;
      read(progress);
      if (type >= kKnownSkills) {
        logging::logger("network::messages")
            ->warn("ignoring a skill id this build does not know: {}", type);
        continue;
      }
      skills.emplace_back(static_cast<SkillType>(type), progress);
    }
  }

  /// Room to reserve for `count` entries of at least `min_size` bytes: never more than the
  /// body can hold, whatever count the server claims.
  std::size_t reserve_for(std::size_t count, std::size_t min_size) const {
    return std::min(count, reader_.remaining() / min_size);
  }

  Reader& reader_;
};

template <class M>
ServerMessage decode_kind(Fields& fields) {
  M message;
  M::fields(message, fields);
  return message;
}

using Layout = ServerMessage (*)(Fields&);

// Indexed by opcode.
constexpr std::array<Layout, kLastServerOpcode + 1> kLayouts{
    /* 0 */ decode_kind<Pong>,
    /* 1 */ decode_kind<LoginError>,
    /* 2 */ decode_kind<DescribeMap>,
    /* 3 */ decode_kind<TileUpdated>,
    /* 4 */ decode_kind<PlayerWalkAck>,
    /* 5 */ decode_kind<PlayerPosition>,
    /* 6 */ decode_kind<DescribePlayer>,
    /* 7 */ decode_kind<TextMessage>,
    /* 8 */ decode_kind<OpenContainer>,
    /* 9 */ decode_kind<UpdateContainer>,
    /* 10 */ decode_kind<ContainerClosed>,
    /* 11 */ decode_kind<PlayerWalkDenied>,
    /* 12 */ decode_kind<IventorySlotUpdated>,
    /* 13 */ decode_kind<PlayerCapacityUpdated>,
    /* 14 */ decode_kind<AgentChangedDirection>,
    /* 15 */ decode_kind<RemoveAgent>,
    /* 16 */ decode_kind<MoveAgent>,
    /* 17 */ decode_kind<SpawnAgent>,
    /* 18 */ decode_kind<TeleportAgent>,
    /* 19 */ decode_kind<ChatMessage>,
    /* 20 */ decode_kind<ChannelList>,
    /* 21 */ decode_kind<PrivateChatOpened>,
    /* 22 */ decode_kind<FloatingText>,
    /* 23 */ decode_kind<TargetLost>,
    /* 24 */ decode_kind<AgentLifeUpdated>,
    /* 25 */ decode_kind<ShowEffect>,
    /* 26 */ decode_kind<LaunchMissile>,
    /* 27 */ decode_kind<AgentManaUpdated>,
    /* 28 */ decode_kind<PlayerSkills>,
    /* 29 */ decode_kind<SkillUpdated>,
    /* 30 */ decode_kind<ExperienceUpdated>,
    /* 31 */ decode_kind<SpellCast>,
    /* 32 */ decode_kind<SpellList>,
    /* 33 */ decode_kind<AgentSpeedUpdated>,
    /* 34 */ decode_kind<PlayerStatus>,
    /* 35 */ decode_kind<DamagedBy>,
    /* 36 */ decode_kind<PlayerDied>,
    /* 37 */ decode_kind<Shop>,
    /* 38 */ decode_kind<ShopClosed>,
};

}  // namespace

std::expected<ServerMessage, MessageDecodeError> decode_message(
    std::span<const std::uint8_t> body) {
  if (body.empty()) return std::unexpected(MessageDecodeError::payload_ended(1));
  const std::uint8_t opcode = body[0];
  if (opcode > kLastServerOpcode) return std::unexpected(MessageDecodeError::wrong_sequence());
  Reader reader(body.subspan(1));
  Fields fields(reader);
  try {
    ServerMessage message = kLayouts[opcode](fields);
    if (reader.remaining() > 0) {
      return std::unexpected(MessageDecodeError::unread_bytes(reader.remaining()));
    }
    return message;
  } catch (const Failure& failure) {
    return std::unexpected(failure.error);
  }
}

}  // namespace network::messages
