/*
 * Checks how the action bar turns its laid-out width, slot actions and key bindings into cells,
 * pictures and labels. The first three tests call plain helpers with values at their limits. The
 * others share BarWorld, which holds the resources the bar's systems read: a test fills the slots,
 * calls lay_out to size the root and run the count and redraw systems in that order, then inspects
 * the children of the cells. No cell exists before the first lay_out, so cells() has to be asked
 * after it.
 */
#include "game_ui/action_bar/bar.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/testing/run_system.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <text_outline/component.hpp>

#include "core/items.hpp"
#include "core/sheet_eviction.hpp"
#include "core/spells.hpp"
#include "core/sprite.hpp"
#include "game_ui/cooldown.hpp"
#include "game_ui/style.hpp"
#include "player/keyboard.hpp"
#include "src/core/sheet_folder.hpp"
#include "src/items/item_kinds.hpp"

namespace {

namespace bar = game_ui::action_bar::bar;
using engine::Entity;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::SlotAction;
using game_ui::action_bar::state::VisibleSlots;
using items::item::ItemFlag;
using items::item::ItemId;
using player::hotkey::Hotkey;
using Key = engine::KeyCode;

// The expected counts follow (width - 6) / 36 rounded down: 366 gives 360 / 36 = 10, while 365
// falls just short and gives 9. Widths too small for one cell, negative ones, NaN and infinity
// give 0, and a huge finite width stops at 65535, the largest unsigned 16-bit value.
TEST(CellsForWidth, CountsTheCellsThatFit) {
  const std::vector<std::pair<float, int>> cases = {{366, 10},
                                                    {365, 9},
                                                    {42, 1},
                                                    {77, 1},
                                                    {78, 2},
                                                    {41, 0},
                                                    {0, 0},
                                                    {-500, 0},
                                                    {std::numeric_limits<float>::quiet_NaN(), 0},
                                                    {std::numeric_limits<float>::infinity(), 0},
                                                    {1e9f, 65535}};
  for (const auto& [width, cells] : cases) {
    SCOPED_TRACE(width);
    EXPECT_EQ(bar::cells_for_width(width), cells);
  }
}

// The three flags after the key stand for C, S and A, and their letters come out in that order. A
// key without a short name, such as Space here, shows a question mark after its letters.
TEST(HotkeyLabel, PutsModifierLettersBeforeTheShortName) {
  const std::vector<std::pair<Hotkey, std::string>> cases = {
      {Hotkey{Key::F1}, "F1"},
      {Hotkey{Key::F12, true, true, true}, "CSAF12"},
      {Hotkey{Key::F1, true, true, false}, "CSF1"},
      {Hotkey{Key::Numpad5, false, false, true}, "ANum5"},
      {Hotkey{Key::Space, true}, "C?"},
  };
  for (const auto& [hotkey, label] : cases) EXPECT_EQ(bar::hotkey_label(hotkey), label);
}

// Icon numbers start at 1 while atlas cells start at 0, so icon n is cell n - 1. Icon 132 is cell
// 131 = 10 * 12 + 11, which puts it in row 10, column 11 of the 30 px cells, at x 330 and y 300.
// Numbers 0 and 133 lie just outside the strip and must give no image.
TEST(SpellImage, CoversIconsOneTo132) {
  engine::World world;
  engine::testing::run_system_once(world, bar::setup_action_bar_assets);
  const auto& assets = world.res<bar::ActionBarAssets>();
  EXPECT_FALSE(bar::spell_image(assets, 0));
  EXPECT_FALSE(bar::spell_image(assets, 133));
  const auto first = bar::spell_image(assets, 1);
  ASSERT_TRUE(first && first->atlas);
  EXPECT_EQ(first->atlas->layout.cell(first->atlas->index), (engine::assets::URect{0, 0, 30, 30}));
  const auto last = bar::spell_image(assets, 132);
  ASSERT_TRUE(last && last->atlas);
  EXPECT_EQ(last->atlas->layout.cell(last->atlas->index),
            (engine::assets::URect{330, 300, 30, 30}));
}

struct BarWorld {
  engine::World world;
  Entity root;
  // The tick returned by the last run of update_slot_count, handed to its next run so that change
  // detection continues from there instead of starting afresh.
  engine::Tick count_tick{0};

  BarWorld() {
    engine::testing::run_system_once(world, bar::setup_action_bar_assets);
    world.insert_resource(ActionBar{});
    world.insert_resource(VisibleSlots{});
    world.insert_resource(player::keyboard::Keybinds{});
    // Spell 5 is the one listed spell. Its group is left at the default, which the redraw test
    // expects to be Attack.
    std::vector<core::spells::SpellInfo> spells(1);
    spells[0].id = 5;
    spells[0].icon = 7;
    world.insert_resource(core::spells::SpellBook{std::move(spells)});
    root = world.spawn(bar::ActionBarRoot{});
  }
  // Puts a finished layout on the root by hand. The width is in physical pixels and inverse_scale
  // turns it into the logical width that is counted, so 748 at 0.5 counts as 374. The count has to
  // be settled before redraw_slots draws into the cells.
  void lay_out(float physical_width, float inverse_scale) {
    engine::ui::ComputedNode computed;
    computed.size.width = physical_width;
    computed.size.height = 42;
    computed.inverse_scale_factor = inverse_scale;
    world.insert(root, computed);
    count_tick = engine::testing::run_system(world, count_tick, bar::update_slot_count);
    engine::testing::run_system_once(world, bar::redraw_slots);
  }
  // The cells in query order. Tests index the result as if it were slot order, which the
  // UpdateSlotCount test checks against both the root's children and the slot numbers.
  std::vector<Entity> cells() {
    return world.query<Entity>(engine::With<bar::ActionSlotCell>{}).entities();
  }
  // An entity without children yields a null pointer here; it becomes an empty list, so a bare
  // cell can be checked with empty().
  std::vector<Entity> children(Entity e) {
    const auto* c = world.children(e);
    return c ? std::vector<Entity>(c->begin(), c->end()) : std::vector<Entity>{};
  }
};

TEST(UpdateSlotCount, RespawnsTheCellsOnlyWhenTheirNumberChanges) {
  BarWorld b;
  b.lay_out(748, 0.5f);
  EXPECT_EQ(b.world.res<VisibleSlots>().count, 10);
  const auto first = b.cells();
  ASSERT_EQ(first.size(), 10U);
  EXPECT_EQ(b.children(b.root), first);
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(b.world.get<bar::ActionSlotCell>(first[i])->slot, i);

  // 375 logical pixels instead of 374 still fit 10 cells, as 369 / 36 is 10.25. The root's size
  // did change, so finding the same entities shows that a new width alone does not rebuild the
  // row.
  b.lay_out(750, 0.5f);
  EXPECT_EQ(b.cells(), first) << "the same count keeps the cells";

  // Losing one cell replaces the whole row: none of the first ten entities survives, so entity ids
  // kept from before a count change are stale.
  b.lay_out(365, 1);
  EXPECT_EQ(b.cells().size(), 9U);
  for (Entity old : first) EXPECT_FALSE(b.world.alive(old));
}

TEST(RedrawSlots, ShowsTheSpellIconAndTheKeyLabel) {
  BarWorld b;
  auto& bar_state = b.world.res_mut<ActionBar>().edit();
  bar_state.set_action(0, SlotAction{SlotAction::Spell{5, std::nullopt}});
  bar_state.set_action(1,
                       SlotAction{SlotAction::Spell{99, std::nullopt}});  // not in the spell list
  // Keys use the same zero-based slot numbers as actions, so this label lands on the second cell.
  b.world.res_mut<player::keyboard::Keybinds>().edit().bind_slot(1, Hotkey{Key::F2, true});
  b.lay_out(366, 1);
  const auto cells = b.cells();
  ASSERT_GE(cells.size(), 3U);

  // The icon, then the spell's cooldown sweep.
  const auto icon = b.children(cells[0]);
  ASSERT_EQ(icon.size(), 2U);
  const auto* overlay = b.world.get<game_ui::cooldown::CooldownOverlay>(icon[1]);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(*overlay,
            game_ui::cooldown::CooldownOverlay::spell(5, core::spells::SpellGroup::Attack));
  const auto* image = b.world.get<engine::ui::UiImage>(icon[0]);
  ASSERT_TRUE(image && image->atlas);
  EXPECT_EQ(image->atlas->index, 6U);
  EXPECT_EQ(*b.world.get<engine::ui::BorderColor>(cells[0]), game_ui::style::raised_bevel());

  const auto label = b.children(cells[1]);
  // The label is the only child: an unlisted spell gets neither icon nor sweep, and a label alone
  // does not raise the border.
  ASSERT_EQ(label.size(), 1U);
  EXPECT_EQ(b.world.get<engine::ui::UiText>(label[0])->text, "CF2");
  EXPECT_TRUE(b.world.get<text_outline::TextOutline>(label[0]));
  EXPECT_EQ(*b.world.get<engine::ui::BorderColor>(cells[1]), game_ui::style::sunken_bevel());

  EXPECT_TRUE(b.children(cells[2]).empty());

  // Clearing the slot takes its icon away on the next redraw.
  b.world.res_mut<ActionBar>().edit().slots.erase(0);
  // Only the redraw runs, without a new layout, so the cell entities stay and the ids in `cells`
  // remain valid.
  engine::testing::run_system_once(b.world, bar::redraw_slots);
  EXPECT_TRUE(b.children(cells[0]).empty());
  EXPECT_EQ(*b.world.get<engine::ui::BorderColor>(cells[0]), game_ui::style::sunken_bevel());
}

using item_tests::ItemKind;

// Item kinds of a small sheet of 8 x 4 cells, each sprite's cells starting
// at `first`; the picture a slot shows is one piece of the item.
void add_items(engine::World& world, const core_tests::SheetFolder& folder,
               const std::vector<ItemKind>& kinds) {
  item_tests::insert_item_kinds(world, "small",
                                core::sprite::SpriteSheet{"small.png", {8, 4}, {32, 32}}, kinds,
                                folder.server());
}

TEST(RedrawSlots, AnItemSlotShowsOnePieceOfTheItemFromItsSheet) {
  using enum ItemFlag;
  struct Case {
    // The two numbers after the flags are the pattern's size, which decides when a kind is both
    // pile and fluid: 4 by 2 is read as a pile and shows its first cell, 4 by 3 as a fluid and
    // shows the second.
    ItemKind kind;
    std::optional<std::uint32_t> cell;  // none: no picture
  };
  const std::vector<Case> cases = {
      {{10, {Usable}, 1, 1, 3}, 3},
      // A fluid shows the first fluid: the second picture of its row.
      {{11, {LiquidContainer, Multiuse}, 4, 3, 16}, 17},
      {{12, {LiquidPool}, 1, 1, 9}, 9},
      // A pile of one; a pile's pictures win over a fluid's.
      {{13, {Cumulative}, 4, 2, 20}, 20},
      {{14, {Cumulative, LiquidContainer}, 4, 2, 24}, 24},
      // A fluid on another pattern than a pile's is a fluid.
      {{15, {Cumulative, LiquidContainer}, 4, 3, 12}, 13},
      {{16, {Usable}, 1, 1, 5, false}, std::nullopt},
  };
  // Declared before the world so that it is destroyed after it; the item sheet is loaded through
  // this folder's server.
  core_tests::SheetFolder folder({"small.png"});
  BarWorld b;
  std::vector<ItemKind> kinds;
  for (const auto& c : cases) kinds.push_back(c.kind);
  add_items(b.world, folder, kinds);
  auto& slots = b.world.res_mut<ActionBar>().edit();
  // Slot n holds case n, so the seven cases fit in the ten cells that a width of 366 gives.
  for (std::uint16_t slot = 0; slot < cases.size(); ++slot)
    slots.set_action(slot, SlotAction{SlotAction::Item{ItemId{cases[slot].kind.id},
                                                       game_ui::action_bar::state::Aim::Target}});
  b.lay_out(366, 1);
  const auto cells = b.cells();
  ASSERT_GE(cells.size(), cases.size());
  const auto sheet = b.world.res<core::sprite::Appearances>().get_sheet("small").texture();

  for (std::size_t slot = 0; slot < cases.size(); ++slot) {
    SCOPED_TRACE(cases[slot].kind.id);
    const auto shown = b.children(cells[slot]);
    if (!cases[slot].cell) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(*b.world.get<engine::ui::BorderColor>(cells[slot]), game_ui::style::sunken_bevel());
      continue;
    }
    // Only the picture: an item has no cooldown sweep.
    ASSERT_EQ(shown.size(), 1U);
    const auto* image = b.world.get<engine::ui::UiImage>(shown[0]);
    ASSERT_TRUE(image && image->atlas);
    EXPECT_EQ(image->image, sheet);
    const std::uint32_t cell = *cases[slot].cell;
    // Turns a cell number into its pixel rectangle on a sheet of 8 columns: cell 17 is column 1,
    // row 2, so it starts at x 32, y 64.
    EXPECT_EQ(image->atlas->layout.cell(image->atlas->index),
              (engine::assets::URect{cell % 8 * 32, cell / 8 * 32, 32, 32}));
    const auto* user = b.world.get<core::sheet_eviction::SheetUser>(shown[0]);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->group, "small");
    EXPECT_EQ(*b.world.get<engine::ui::BorderColor>(cells[slot]), game_ui::style::raised_bevel());
  }
}

// Mixes the slot kinds in one redraw: slot 0 must draw from the spell strip and keep its sweep,
// slot 1 shows its item even without an aim, and slot 2 is left unassigned.
TEST(RedrawSlots, ItemPicturesLeaveSpellAndEmptySlotsAsTheyWere) {
  core_tests::SheetFolder folder({"small.png"});
  BarWorld b;
  add_items(b.world, folder, {{10, {ItemFlag::Usable}, 1, 1, 3}});
  auto& slots = b.world.res_mut<ActionBar>().edit();
  slots.set_action(0, SlotAction{SlotAction::Spell{5, std::nullopt}});
  slots.set_action(1, SlotAction{SlotAction::Item{ItemId{10}, std::nullopt}});
  // A spell with the item's number is still the spell: not listed, no picture.
  slots.set_action(3, SlotAction{SlotAction::Spell{10, std::nullopt}});
  b.lay_out(366, 1);
  const auto cells = b.cells();

  const auto spell = b.children(cells[0]);
  ASSERT_EQ(spell.size(), 2U);
  const auto* icon = b.world.get<engine::ui::UiImage>(spell[0]);
  ASSERT_TRUE(icon && icon->atlas);
  EXPECT_EQ(icon->image, b.world.res<bar::ActionBarAssets>().spells);
  EXPECT_EQ(icon->atlas->index, 6U);
  // Spell icons come from the bar's own strip, so they carry no item sheet group.
  EXPECT_FALSE(b.world.get<core::sheet_eviction::SheetUser>(spell[0]));
  EXPECT_TRUE(b.world.get<game_ui::cooldown::CooldownOverlay>(spell[1]));

  EXPECT_EQ(b.children(cells[1]).size(), 1U);
  EXPECT_TRUE(b.children(cells[2]).empty());
  EXPECT_TRUE(b.children(cells[3]).empty());
  EXPECT_EQ(*b.world.get<engine::ui::BorderColor>(cells[3]), game_ui::style::sunken_bevel());
}

}  // namespace
