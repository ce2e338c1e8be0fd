/*
 * Keeps the action bar's cells in step with the strip's width and draws each slot's icon, cooldown
 * and hotkey. `update_slot_count` rebuilds the cells when the number that fits changes, and
 * `redraw_slots` empties and refills the cells that exist. A cell stores just its slot number;
 * what it shows is looked up in resources at each redraw. `setup_action_bar_assets` has to run
 * before spell icons can appear, and clicks leave as events for other code to carry out.
 */
#include "game_ui/action_bar/bar.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>
#include <text_outline/component.hpp>

#include "core/items.hpp"
#include "core/sheet_eviction.hpp"
#include "core/spells.hpp"
#include "core/sprite.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/cooldown.hpp"
#include "game_ui/style.hpp"
#include "items/ui_item.hpp"
#include "player/keyboard.hpp"

namespace game_ui::action_bar::bar {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

// Equal to the 12 x 11 cells of the atlas grid made in `setup_action_bar_assets`; the two must
// change together, or valid icons are refused or cells past the grid are asked for.
constexpr std::uint32_t kSpellIcons = 132;

void on_cell_click(World& world, On<Pointer<Click>>& on, std::uint16_t slot) {
  // Stopped before the button is looked at, so clicks with other buttons do not reach the cell's
  // ancestors either.
  on.stop_propagation();
  if (on->button == PointerButton::Primary) {
    world.commands().trigger(state::ActionSlotActivated{slot});
  } else if (on->button == PointerButton::Secondary) {
    world.commands().trigger(state::OpenSlotMenu{on->position.x, on->position.y, slot});
  }
}

// A cell keeps its size however narrow the strip: the strip shows only as
// many cells as fit.
Style cell_style() {
  Style cell = style::icon_box(34);
  cell.flex_shrink = 0;
  return cell;
}

// The observer outlives this call, so it captures the slot by value.
UiTree cell_tree(std::uint16_t slot) {
  return node(cell_style(), ActionSlotCell{slot}, BackgroundColor{style::kWell},
              style::sunken_bevel())
      .observe<Pointer<Click>>(
          [slot](World& world, On<Pointer<Click>>& on) { on_cell_click(world, on, slot); });
}

// Placed absolutely, so the mark takes no room from the icon, and ignored by the pointer, so a
// click on it still reaches the cell. Without the UI assets it uses a default font handle.
UiTree hotkey_mark(const player::hotkey::Hotkey& hotkey, const assets::GameUiAssets* ui) {
  return node({.position_type = PositionType::Absolute, .right = px(1), .top = px(0)},
              UiText{.text = hotkey_label(hotkey),
                     .font = ui ? ui->font_bold : assets::FontHandle{},
                     .size = 9,
                     .weight = engine::text::FontWeight::Bold,
                     .color = Color::white()},
              text_outline::TextOutline{1.0f, engine::render::Color::black()}, Pickable::ignore());
}

// The key bound to the slot, if any.
std::optional<player::hotkey::Hotkey> slot_hotkey(const player::keyboard::Keybinds* keybinds,
                                                  std::uint16_t slot) {
  if (!keybinds) return std::nullopt;
  // When several keys are bound to one slot, the first in the order of the bindings is shown.
  for (const auto& [hotkey, action] : keybinds->bindings()) {
    const auto* bound = std::get_if<player::keyboard::PlayerAction::ActionSlot>(&action.value);
    if (bound && bound->slot == slot) return hotkey;
  }
  return std::nullopt;
}

// The spell book's entry of a spell, or null before the list came or for a
// spell it does not list.
const core::spells::SpellInfo* listed_spell(const core::spells::SpellBook* book,
                                            core::spells::SpellId id) {
  // A book whose list has not come and a list without the spell both end in null, so callers need
  // one test.
  if (!book || !book->spells) return nullptr;
  const auto info = std::ranges::find(*book->spells, id, &core::spells::SpellInfo::id);
  return info == book->spells->end() ? nullptr : &*info;
}

}  // namespace

std::uint16_t cells_for_width(float width) {
  // NaN or infinity would make the conversion to an integer below meaningless.
  if (!std::isfinite(width)) return 0;
  // Solves 36n + 6 <= width for the largest n: a cell is 34 wide and each further one adds 36. A
  // width of 366 gives 360 / 36 = 10 cells, and 365 gives 9. Narrow strips can come out at -1,
  // which the clamp raises to 0 before the unsigned cast.
  const float n = std::floor((width - 8.0f + 2.0f) / 36.0f);
  return static_cast<std::uint16_t>(std::clamp(n, 0.0f, 65535.0f));
}

// Modifiers come as single letters in the fixed order C, S, A, so Ctrl and Shift with a key named
// F1 read "CSF1". A key without a name shows as "?".
std::string hotkey_label(const player::hotkey::Hotkey& hotkey) {
  std::string label;
  if (hotkey.ctrl) label += 'C';
  if (hotkey.shift) label += 'S';
  if (hotkey.alt) label += 'A';
  label += player::hotkey::key_name(hotkey.key).value_or("?");
  return label;
}

std::optional<UiImage> spell_image(const ActionBarAssets& assets, std::uint16_t icon) {
  // Icons count from 1 and atlas cells from 0: icon 1 is cell 0 and icon 132 is cell 131. Testing
  // the lower bound first also keeps the subtraction from wrapping at 0.
  if (icon < 1 || icon > kSpellIcons) return std::nullopt;
  return UiImage{.image = assets.spells,
                 .atlas = AtlasCell{assets.spells_layout, std::size_t{icon} - 1}};
}

// The pointers may be null, as `redraw_slots` passes on whatever resources exist. A spell needs
// the book and the assets, an item needs the configs and the appearances; whatever is lacking
// gives no image rather than an error.
std::optional<ActionImage> action_image(const state::SlotAction& action,
                                        const core::spells::SpellBook* book,
                                        const core::items::ItemConfigs* configs,
                                        const core::sprite::Appearances* appearances,
                                        const ActionBarAssets* assets) {
  if (const auto* spell = std::get_if<state::SlotAction::Spell>(&action.value)) {
    const auto* info = listed_spell(book, spell->id);
    if (!info || !assets) return std::nullopt;
    auto image = spell_image(*assets, info->icon);
    if (!image) return std::nullopt;
    // Spell icons all come from one fixed image, so they carry no sheet group.
    return ActionImage{std::move(*image), std::nullopt};
  }
  const auto& item = std::get<state::SlotAction::Item>(action.value);
  const auto config = configs ? configs->get(item.item_id) : nullptr;
  if (!config || !appearances) return std::nullopt;
  // One piece: the icon of a pile of one, or of a fluid holding the first
  // fluid, exactly as a window slot would draw it.
  const auto piece = std::make_shared<const items::item::Item>(items::item::Item{config, 1});
  auto icon = items::ui_item::spawn_ui_item(piece, *appearances, {}, 0, 0);
  return ActionImage{std::move(icon.image), std::move(icon.sheet_user.group)};
}

// The sheet group, when there is one, becomes a `SheetUser` on the icon's node, which ties the
// sheet's use to the life of that node. Spell icons pass an empty optional instead.
UiTree action_icon(ActionImage image) {
  std::optional<core::sheet_eviction::SheetUser> sheet_user;
  if (image.sheet_group)
    sheet_user = core::sheet_eviction::SheetUser{std::move(*image.sheet_group)};
  return node({.width = px(32), .height = px(32)}, std::move(image.image))
      .insert(std::move(sheet_user));
}

void setup_action_bar_assets(World& world) {
  // The server may be absent. The layout is built and the resource inserted all the same, with the
  // spell image left at its default handle.
  auto* server = world.resource_mut<engine::assets::AssetServer>()
                     ? &world.res_mut<engine::assets::AssetServer>().bypass()
                     : nullptr;
  ActionBarAssets assets;
  assets.spells_layout = engine::assets::TextureAtlasLayout::from_grid({30, 30}, 12, 11);
  if (server) assets.spells = server->load<engine::assets::Image>("ui/spells.png");
  world.insert_resource(std::move(assets));
}

void update_slot_count(World& world) {
  std::vector<std::pair<Entity, float>> roots;
  // The change filter leaves the list empty while the strip's layout stands still, so most of the
  // work below is skipped then.
  for (auto [root, computed] : world.query<Entity, const ComputedNode>(
           engine::With<ActionBarRoot>{}, engine::Changed<ComputedNode>{})) {
    // Physical to logical pixels, the unit `cells_for_width` counts in.
    roots.emplace_back(root, computed.size.width * computed.inverse_scale_factor);
  }
  if (roots.size() != 1) return;
  const auto [root, width] = roots.front();
  const auto count = cells_for_width(width);
  auto visible = world.resource_mut<state::VisibleSlots>();
  // A changed width that fits the same number of cells keeps the existing ones and their contents.
  if (!visible || visible->count == count) return;
  auto& commands = world.commands();
  // All cells are replaced, not just the difference, so the slot numbers run from 0 in child order
  // without gaps.
  for (Entity cell : world.query<Entity>(engine::With<ActionSlotCell>{}).entities())
    commands.despawn(cell);
  std::vector<UiTree> cells;
  for (std::uint16_t slot = 0; slot < count; ++slot) cells.push_back(cell_tree(slot));
  spawn(commands, existing(root).children(std::move(cells)));
  visible.edit().count = count;
}

// Every cell is rebuilt from scratch and each resource may be missing; a missing one costs only
// the part that depends on it.
void redraw_slots(World& world) {
  const auto* bar = world.resource<state::ActionBar>();
  const auto* keybinds = world.resource<player::keyboard::Keybinds>();
  const auto* book = world.resource<core::spells::SpellBook>();
  const auto* configs = world.resource<core::items::ItemConfigs>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  const auto* assets = world.resource<ActionBarAssets>();
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto& commands = world.commands();
  for (auto [cell, slot, border] : world.query<Entity, const ActionSlotCell, BorderColor>()) {
    // Old contents go first, or each redraw would stack another icon, overlay and hotkey mark on
    // the cell.
    commands.despawn_children(cell);
    std::optional<ActionImage> icon;
    std::optional<cooldown::CooldownOverlay> overlay;
    const state::SlotAction* action = nullptr;
    if (bar) {
      const auto found = bar->slots.find(slot.slot);
      if (found != bar->slots.end()) action = &found->second;
    }
    if (action) {
      icon = action_image(*action, book, configs, appearances, assets);
      const auto* spell = std::get_if<state::SlotAction::Spell>(&action->value);
      // An item leaves `spell` null and gets no overlay here, and neither does a spell the book
      // does not list.
      if (const auto* info = spell ? listed_spell(book, spell->id) : nullptr)
        overlay = cooldown::CooldownOverlay::spell(info->id, info->group);
    }
    // The raised border goes with an icon that can be drawn, not with a filled slot: an action
    // without an image still looks sunken. The border is written only when it differs.
    border.set_if_neq(icon ? style::raised_bevel() : style::sunken_bevel());
    // A listed spell shows its cooldown even without a drawable icon.
    UiTree shown = existing(cell);
    // Ignored by the pointer so that the click lands on the cell, which holds the observer.
    if (icon) shown.add(action_icon(std::move(*icon)).insert(Pickable::ignore()));
    if (overlay) {
      // The overlay is spawned as an entity of its own, so it is attached through `existing`
      // rather than described as a new node.
      shown.add(existing(cooldown::spawn_cooldown_overlay(
          commands, *overlay, ui ? std::optional{ui->font_bold} : std::nullopt)));
    }
    // Independent of the action, so an empty slot shows its key as well.
    if (const auto hotkey = slot_hotkey(keybinds, slot.slot)) shown.add(hotkey_mark(*hotkey, ui));
    spawn(commands, std::move(shown));
  }
}

}  // namespace game_ui::action_bar::bar
