// The resource holding every item configuration by id. Inserted once when the
// item configuration file has been read; read-only for the rest of the run.
#pragma once

#include <unordered_map>

#include "items/item.hpp"

namespace core::items {

/// Every item configuration of "items.json", by id.
struct ItemConfigs {
  std::unordered_map<::items::item::ItemId, ::items::item::ItemConfigHandle> configs;

  /// The shared configuration of an id, or null when the client does not know it.
  ::items::item::ItemConfigHandle get(::items::item::ItemId id) const {
    auto it = configs.find(id);
    return it == configs.end() ? nullptr : it->second;
  }
};

}  // namespace core::items
