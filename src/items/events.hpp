// Requests of the item windows to themselves: the stack split dialog is
// opened by player control's Ctrl-drop, and a container window's parent
// button asks for the container that holds the one it shows.
#pragma once

#include <memory>

#include "items/container_id.hpp"
#include "items/item.hpp"
#include "player/interaction/mode.hpp"

namespace items::events {

/// Opens the stack split dialog for moving part of `item` from `from` to `to`.
struct OpenSplitDialog {
  player::interaction::mode::ItemLocation from;
  player::interaction::mode::ItemLocation to;
  std::shared_ptr<const item::Item> item;
};

/// Asks the server for the parent of the container `container`.
struct OpenParentContainer {
  container::ContainerId container;
};

}  // namespace items::events
