// The bar of slot cells under the game view: as many 34 px cells as fit the
// width of `ActionBarRoot`, each showing its slot's spell icon or item
// picture and hotkey label and turning clicks into the use or the menu of its
// slot. Cell i always shows slot i; the cells are respawned whenever their
// number changes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <engine/assets/atlas.hpp>
#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>

#include "game_ui/action_bar/state.hpp"
#include "player/hotkey.hpp"

namespace engine {
class World;
}
namespace core::items {
struct ItemConfigs;
}
namespace core::sprite {
struct Appearances;
}

namespace game_ui::action_bar::bar {

/// Marks the bar's root node, a row that the in-game layout places.
struct ActionBarRoot {};

/// On each cell: the slot the cell shows.
struct ActionSlotCell {
  std::uint16_t slot = 0;
};

/// The images of the bar (a resource): the strip of 132 spell icons, 12
/// columns by 11 rows of 30 px.
struct ActionBarAssets {
  engine::assets::Handle<engine::assets::Image> spells{};
  engine::assets::TextureAtlasLayout spells_layout{};
};

/// The number of cells a bar `width` logical pixels wide holds (cells of
/// 34 px, 2 px apart, inside 3 px of padding and a 1 px border).
std::uint16_t cells_for_width(float width);

/// The short label of a hotkey: "C", "S", "A" for the held modifiers, then
/// the key's short name ("?" without one), as in "CSF1".
std::string hotkey_label(const player::hotkey::Hotkey& hotkey);

/// The picture of spell icon `icon` (1 to 132); none for other numbers.
std::optional<engine::ui::UiImage> spell_image(const ActionBarAssets& assets, std::uint16_t icon);

/// The picture of a slot's action, and for an item the sprite-sheet group it
/// is drawn from (the sheet is in use while the picture shows).
struct ActionImage {
  engine::ui::UiImage image;
  std::optional<std::string> sheet_group;
};

/// The picture of `action`: a spell's icon from the spell book's list, or an
/// item's sprite as a single piece (a fluid filled with the first fluid).
/// None for a spell not listed or without an icon, and for an item the item
/// configurations do not know. Any of the sources may be missing; then the
/// actions that need it have no picture.
std::optional<ActionImage> action_image(const state::SlotAction& action,
                                        const core::spells::SpellBook* book,
                                        const core::items::ItemConfigs* configs,
                                        const core::sprite::Appearances* appearances,
                                        const ActionBarAssets* assets);

/// A node showing `image` at 32 by 32 logical pixels; an item's picture
/// keeps its sprite sheet in use while the node lives.
engine::ui::UiTree action_icon(ActionImage image);

/// Startup: starts loading the spell icons and inserts `ActionBarAssets`.
void setup_action_bar_assets(engine::World& world);

/// Every frame in the game: respawns the cells when the laid-out width of
/// the bar root holds another number of them.
void update_slot_count(engine::World& world);

/// Rebuilds every cell's icon, cooldown sweep and hotkey label.
void redraw_slots(engine::World& world);

}  // namespace game_ui::action_bar::bar
