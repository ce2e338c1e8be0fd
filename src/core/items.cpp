/*
 * Turns one JSON item entry into an `ItemConfig`, stopping at the first error. The id is read
 * first because later messages quote it. Optional fields follow, then a table drives the reading
 * of the flags, so their order in the result is the table's order. Fields differ in strictness: a
 * malformed slot, elevation or flag refuses the entry, while a malformed minimap colour or name is
 * passed over.
 */
#include "core/items.hpp"

#include <array>
#include <utility>

#include "core/json_fields.hpp"
#include "logging.hpp"

namespace core::items {

namespace {

using ::items::item::ItemConfig;
using ::items::item::ItemFlag;
using json_fields::as_u64;
using json_fields::Json;

// The flag keys in the order they are tested, the flag each sets, and the
// value that sets it (walking and moving are stored as their negations).
struct FlagKey {
  std::string_view key;
  ItemFlag flag;
  bool when;
};

// A key added here becomes mandatory in every item entry, since the reader refuses an entry that
// lacks one.
constexpr std::array<FlagKey, 20> kFlagKeys{{
    {"is_ground", ItemFlag::IsGround, true},
    {"is_border", ItemFlag::IsBorder, true},
    {"can_walk", ItemFlag::NotWalkable, false},
    {"fullbank", ItemFlag::Fullbank, true},
    {"top", ItemFlag::Top, true},
    {"is_container", ItemFlag::IsContainer, true},
    {"can_move", ItemFlag::NotMovable, false},
    {"cumulative", ItemFlag::Cumulative, true},
    {"can_take", ItemFlag::CanTake, true},
    {"bottom", ItemFlag::Bottom, true},
    {"usable", ItemFlag::Usable, true},
    {"avoid", ItemFlag::Avoid, true},
    {"lying_object", ItemFlag::LyingObject, true},
    {"block_sight", ItemFlag::BlockSight, true},
    {"dont_hide", ItemFlag::DontHide, true},
    {"multiuse", ItemFlag::Multiuse, true},
    {"forceuse", ItemFlag::Forceuse, true},
    {"liquid_pool", ItemFlag::LiquidPool, true},
    {"liquid_container", ItemFlag::LiquidContainer, true},
    {"rune", ItemFlag::Rune, true},
}};

// An optional member: absent and null both give nothing.
const Json* optional_member(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

std::expected<ItemConfig, std::string> read_item_config(const Json& value) {
  ItemConfig c;
  auto id = json_fields::required_u64(value, "id");
  if (!id) return std::unexpected(id.error());
  // Keeps the low 16 bits, so 65537 would become id 1; error messages still quote the full number.
  c.id = ::items::item::ItemId{static_cast<std::uint16_t>(*id)};
  auto context = [&](std::string_view what) { return fmt::format("item {}: {}", *id, what); };

  if (auto it = value.find("minimap_color"); it != value.end()) {
    if (auto n = as_u64(*it)) c.minimap_color = static_cast<std::uint8_t>(*n);
  }

  // The ground speed is required only for ground items. An `is_ground` that is not a boolean skips
  // this step and is refused in the flag loop.
  if (auto it = value.find("is_ground"); it != value.end() && *it == true) {
    auto speed = json_fields::required_u64(value, "ground_speed");
    if (!speed) return std::unexpected(context(speed.error()));
    c.ground_speed = static_cast<std::uint16_t>(*speed);
  }

  if (const auto* slot = optional_member(value, "slot")) {
    auto n = as_u64(*slot);
    if (!n) return std::unexpected(context("\"slot\" is not a non-negative integer"));
    // Checked on the full 64-bit number, before the narrowing below could turn 256 into a
    // valid-looking 0.
    if (*n > 10) {
      logging::logger("core::items")->info("{}", slot->dump());
      return std::unexpected(context("\"slot\" is above 10"));
    }
    c.slot = ::items::item::slot_from_id(static_cast<std::uint8_t>(*n));
  }

  if (const auto* elevation = optional_member(value, "elevation")) {
    auto n = as_u64(*elevation);
    if (!n) return std::unexpected(context("\"elevation\" is not a non-negative integer"));
    c.elevation = static_cast<std::uint8_t>(*n);
  }

  // Each key must be present even when its value adds no flag: "can_walk" true adds nothing, false
  // adds `NotWalkable`.
  for (const auto& [key, flag, when] : kFlagKeys) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_boolean()) {
      return std::unexpected(context(fmt::format("\"{}\" is missing or not a boolean", key)));
    }
    if (it->get<bool>() == when) c.flags.push_back(flag);
  }

  // A missing or non-string name is no error; the config keeps its default name.
  if (auto it = value.find("name"); it != value.end() && it->is_string())
    c.name = it->get<std::string>();
  return c;
}

}  // namespace core::items
