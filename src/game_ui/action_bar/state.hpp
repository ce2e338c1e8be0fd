// The event of a used action-bar slot: a click on its cell or a key bound to
// it. Its observer carries out whatever the slot holds.
#pragma once

#include <cstdint>

namespace game_ui::action_bar::state {

/// The slot numbered `slot` (counted from 0) was used.
struct ActionSlotActivated {
  std::uint16_t slot = 0;
  friend bool operator==(const ActionSlotActivated&, const ActionSlotActivated&) = default;
};

}  // namespace game_ui::action_bar::state
