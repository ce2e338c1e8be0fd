// The action bar's model: which action each numbered slot holds, and the
// events that use and fill the slots. A slot's hotkey is not kept here but as
// a binding of `Keybinds`; only the file and the drawing join the two. Slots
// count from 0 here, in the file and in the log.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include <fmt/format.h>

#include <engine/util/enum_format.hpp>

#include "core/spells.hpp"
#include "items/item.hpp"
#include "player/hotkey.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::state {

/// Where a slot's spell or item is aimed; no aim means a plain cast or use.
enum class Aim : std::uint8_t { Yourself, Target, Crosshair };

/// What a slot does when used: a spell or an item, each with an optional aim.
struct SlotAction {
  struct Spell {
    core::spells::SpellId id = 0;
    std::optional<Aim> aim;
    friend bool operator==(const Spell&, const Spell&) = default;
  };
  struct Item {
    items::item::ItemId item_id;
    std::optional<Aim> aim;
    friend bool operator==(const Item&, const Item&) = default;
  };

  std::variant<Spell, Item> value;
  friend bool operator==(const SlotAction&, const SlotAction&) = default;
};

/// The slots that hold an action (a resource), in ascending slot order.
struct ActionBar {
  std::map<std::uint16_t, SlotAction> slots;
  /// Set once this session's spell list was compared with the spell slots.
  bool spells_checked = false;

  /// Puts `action` into the slot, replacing what is there; nothing else
  /// (the slot's hotkey, the other slots) changes.
  void set_action(std::uint16_t slot, const SlotAction& action) {
    slots.insert_or_assign(slot, action);
  }
};

/// One slot as the file keeps it: both halves together.
struct ActionSlot {
  std::optional<SlotAction> action;
  std::optional<player::hotkey::Hotkey> hotkey;
  friend bool operator==(const ActionSlot&, const ActionSlot&) = default;
};

/// The number of slot cells shown (a resource).
struct VisibleSlots {
  std::uint16_t count = 0;
};

/// The file text as this session last read or wrote it (a resource); none
/// outside a session.
struct WrittenActionBar {
  std::optional<std::string> text;
  /// The character whose file this session reads and writes, taken when the
  /// session begins, so the session's last write does not depend on the
  /// order in which the clean-ups forget the character.
  std::optional<std::uint32_t> character;
  /// The file found at loading could not be used: it is kept beside the
  /// new one before the first write replaces it.
  bool set_aside_first = false;
};

/// The slot numbered `slot` (counted from 0) was used.
struct ActionSlotActivated {
  std::uint16_t slot = 0;
  friend bool operator==(const ActionSlotActivated&, const ActionSlotActivated&) = default;
};

/// A secondary click on a slot's cell, at a point in logical window units.
struct OpenSlotMenu {
  float x = 0.0F;
  float y = 0.0F;
  std::uint16_t slot = 0;
};

/// Opens the spell list to fill the slot.
struct OpenAssignSpellDialog {
  std::uint16_t slot = 0;
};

/// Opens the dialog that sets the slot's hotkey.
struct OpenHotkeyDialog {
  std::uint16_t slot = 0;
};

/// Opens the dialog that chooses the aim of `action` before it fills the slot.
struct OpenTargetDialog {
  std::uint16_t slot = 0;
  SlotAction action;
};

/// The session's end: writes the file a last time, drops every slot binding
/// from `Keybinds` and puts the bar's resources back to their first values.
void cleanup_session(engine::World& world);

}  // namespace game_ui::action_bar::state

/// Debug form: the value's name.
template <>
struct fmt::formatter<game_ui::action_bar::state::Aim>
    : engine::EnumNameFormatter<game_ui::action_bar::state::Aim> {};
