// The two events of an item drag on the in-game screen. The item icons show
// a copy of the dragged item following the pointer between them.
#pragma once

#include "items/item.hpp"

namespace items::ui_item {

/// The item drag ended (dropped, cancelled, or its move was sent).
struct ItemDragEnded {};

}  // namespace items::ui_item
