// The resource holding every item configuration by id, and the reader of one
// entry of the item configuration file. Inserted once when that file has
// been read; read-only for the rest of the run.
#pragma once

#include <expected>
#include <string>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "items/item.hpp"

namespace core::items {

using ItemConfigMap = std::unordered_map<::items::item::ItemId, ::items::item::ItemConfigHandle>;

/// Every item configuration of "items.json", by id.
struct ItemConfigs {
  ItemConfigMap configs;

  /// The shared configuration of an id, or null when the client does not know it.
  ::items::item::ItemConfigHandle get(::items::item::ItemId id) const {
    auto it = configs.find(id);
    return it == configs.end() ? nullptr : it->second;
  }
};

/// Reads one item entry. Flags are listed in the order their keys are
/// tested; "can_walk" and "can_move" add `NotWalkable`/`NotMovable` when
/// false. A slot number above 10 is logged before it is refused. The error
/// names what is wrong; every one of them makes the whole file unusable.
std::expected<::items::item::ItemConfig, std::string> read_item_config(const nlohmann::json& value);

}  // namespace core::items
