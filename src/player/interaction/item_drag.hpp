// The two events of an item drag on the in-game screen. The item icons show
// a copy of the dragged item following the pointer between them.
#pragma once

#include <memory>

#include "items/item.hpp"
#include "player/interaction/mode.hpp"

namespace items::ui_item {

/// An item drag passed its start threshold: `item` is dragged from `source`.
struct ItemDragStarted {
  player::interaction::mode::ItemLocation source;
  std::shared_ptr<const items::item::Item> item;
};

/// The item drag ended (dropped, cancelled, or its move was sent).
struct ItemDragEnded {};

}  // namespace items::ui_item
