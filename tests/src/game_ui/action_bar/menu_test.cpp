/*
 * Tests the menu of a slot and what follows a pick in it. An event opens the menu, and a second
 * event with a row's value runs the entry: 0 asks for the spell dialog, 1 starts targeting an
 * object, 2 asks for the hotkey dialog and 3 clears the slot. Dialog requests and text messages
 * are noted as text in one list instead of being carried out. A picked object comes back as an
 * event with the slot's number and is sorted by its item flags.
 */
#include "game_ui/action_bar/menu.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/action_bar/assign_item.hpp"
#include "network/events.hpp"
#include "player/interaction/mode.hpp"
#include "player/keyboard.hpp"

namespace {

namespace menu = game_ui::action_bar::menu;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::Aim;
using game_ui::action_bar::state::SlotAction;
using game_ui::context_menu::ContextMenuPicked;
using game_ui::context_menu::ContextMenuRow;
using player::hotkey::Hotkey;
using player::interaction::mode::InteractionMode;
using player::interaction::mode::TargetingKind;
using player::keyboard::Keybinds;
using Key = engine::KeyCode;

struct MenuWorld {
  engine::World world;
  // In order of arrival. Tests compare the whole list, so a request too many fails as well as a
  // missing one.
  std::vector<std::string> seen;

  MenuWorld() {
    world.insert_resource(game_ui::assets::GameUiAssets{});
    world.insert_resource(ActionBar{});
    world.insert_resource(Keybinds{});
    world.insert_resource(InteractionMode{});
    world.add_observer<game_ui::action_bar::state::OpenSlotMenu>(menu::on_open_slot_menu);
    world.add_observer<ContextMenuPicked>(menu::on_slot_menu_picked);
    // Lets open() be called more than once in a test: it expects each menu it finds to belong to
    // the slot asked for, which a menu left from an earlier call would break.
    world.add_observer<engine::OnInsert<game_ui::context_menu::ContextMenuRoot>>(
        game_ui::context_menu::close_other_context_menus);
    world.add_observer<player::interaction::mode::ObjectPicked>(
        game_ui::action_bar::assign_item::on_object_picked);
    // This and the observers below keep a pointer to the fixture, so a MenuWorld must stay where
    // it was built.
    world.add_observer<game_ui::action_bar::state::OpenAssignSpellDialog>(
        [this](engine::World&, auto& e) {
          seen.push_back(fmt::format("spell dialog {}", e->slot));
        });
    world.add_observer<game_ui::action_bar::state::OpenHotkeyDialog>(
        [this](engine::World&, auto& e) {
          seen.push_back(fmt::format("hotkey dialog {}", e->slot));
        });
    world.add_observer<game_ui::action_bar::state::OpenTargetDialog>(
        [this](engine::World&, auto& e) {
          // The bool tells whether the request carries item 3 without an aim, and is printed as
          // "true" or "false".
          seen.push_back(fmt::format(
              "aim dialog {} {}", e->slot,
              e->action == SlotAction{SlotAction::Item{items::item::ItemId{3}, std::nullopt}}));
        });
    world.add_observer<network::events::ShowTextMessage>(
        [this](engine::World&, auto& e) { seen.push_back(e->text); });
  }
  // Opens the slot's menu and gives its root and whether "Clear" reacts.
  std::pair<engine::Entity, bool> open(std::uint16_t slot) {
    world.trigger(game_ui::action_bar::state::OpenSlotMenu{10, 20, slot});
    world.flush();
    engine::Entity root{};
    for (auto [e, m] : world.query<engine::Entity, const menu::SlotMenu>()) {
      EXPECT_EQ(m.slot, slot);
      root = e;
    }
    // One place for each row value from 0 to 3. A greater value makes at() throw, so an unexpected
    // row cannot go unnoticed.
    std::vector<engine::ui::Color> colours(4);
    for (auto [row, r] : world.query<engine::Entity, const ContextMenuRow>()) {
      colours.at(r.value) = world.get<engine::ui::UiText>((*world.children(row))[0])->color;
    }
    // Row 3 is "Clear" and row 0 serves as the sample of a row that reacts. Comparing the two
    // keeps the test free of any fixed colour.
    return {root, colours[3] == colours[0]};
  }
  void pick(engine::Entity root, std::size_t value) {
    world.trigger(ContextMenuPicked{root, value});
    world.flush();
  }
};

// Slot 0 has nothing, slot 1 only an action and slot 2 only a key: either one is enough for
// "Clear" to react.
TEST(SlotMenu, OffersClearOnlyForAnActionOrAKey) {
  MenuWorld w;
  w.world.res_mut<ActionBar>().edit().set_action(1, SlotAction{SlotAction::Spell{5, std::nullopt}});
  w.world.res_mut<Keybinds>().edit().bind_slot(2, Hotkey{Key::F2});
  EXPECT_FALSE(w.open(0).second);
  EXPECT_TRUE(w.open(1).second);
  EXPECT_TRUE(w.open(2).second);
}

TEST(SlotMenu, RunsThePickedEntry) {
  MenuWorld w;
  auto [root, _] = w.open(4);
  w.pick(root, 0);
  w.pick(root, 2);
  // No entry has the value 4, so this pick must add nothing to the list.
  w.pick(root, 4);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"spell dialog 4", "hotkey dialog 4"}));
  w.pick(root, 1);
  const auto& mode = w.world.res<InteractionMode>();
  // Stops the test before std::get would throw on another mode.
  ASSERT_TRUE(mode.is_targeting());
  EXPECT_EQ(std::get<InteractionMode::Targeting>(mode.value).kind, TargetingKind::PickObject);
  // The slot's number travels as the targeting id, which is how the later pick finds its slot
  // again.
  EXPECT_EQ(std::get<InteractionMode::Targeting>(mode.value).id, 4);

  // A pick in a menu that is no slot menu is not ours.
  w.world.res_mut<ActionBar>().edit().set_action(4, SlotAction{SlotAction::Spell{5, std::nullopt}});
  w.pick(w.world.spawn(), 3);
  EXPECT_EQ(w.world.res<ActionBar>().slots.size(), 1U);
}

TEST(SlotMenu, ClearEmptiesTheSlotAndDropsItsKey) {
  MenuWorld w;
  w.world.res_mut<ActionBar>().edit().set_action(4, SlotAction{SlotAction::Spell{5, Aim::Target}});
  w.world.res_mut<ActionBar>().edit().set_action(5, SlotAction{SlotAction::Spell{6, std::nullopt}});
  w.world.res_mut<Keybinds>().edit().bind_slot(4, Hotkey{Key::F4});
  w.world.res_mut<Keybinds>().edit().bind_slot(5, Hotkey{Key::F5});
  // Slot 5 is filled and bound in the same way, to show that clearing slot 4 leaves its neighbour
  // alone.
  w.pick(w.open(4).first, 3);
  EXPECT_EQ(w.world.res<ActionBar>().slots.count(4), 0U);
  EXPECT_EQ(w.world.res<ActionBar>().slots.count(5), 1U);
  EXPECT_FALSE(w.world.res<Keybinds>().action(Hotkey{Key::F4}));
  EXPECT_TRUE(w.world.res<Keybinds>().action(Hotkey{Key::F5}));
}

// A multiuse item first needs an aim, so it asks for the dialog and is not assigned yet. A merely
// usable one goes straight into the slot, and one with neither flag gives a message. The first row
// has both flags, so multiuse must win over usable.
TEST(AssignItem, SortsThePickedItemByItsFlags) {
  using items::item::ItemFlag;
  struct Case {
    std::vector<ItemFlag> flags;
    std::vector<std::string> seen;
    bool assigned;
  };
  const std::vector<Case> cases = {
      {{ItemFlag::Multiuse, ItemFlag::Usable}, {"aim dialog 2 true"}, false},
      {{ItemFlag::Usable}, {}, true},
      {{ItemFlag::CanTake}, {"This object cannot be used."}, false},
  };
  for (const auto& c : cases) {
    MenuWorld w;
    // The slot starts with a spell, so at(2) below finds an entry even when the item is not
    // assigned, and an assignment shows as a replacement.
    w.world.res_mut<ActionBar>().edit().set_action(2,
                                                   SlotAction{SlotAction::Spell{5, std::nullopt}});
    w.world.res_mut<Keybinds>().edit().bind_slot(2, Hotkey{Key::F2});
    auto config = std::make_shared<items::item::ItemConfig>();
    config->id = items::item::ItemId{3};
    config->flags = c.flags;
    // The 2 is the slot's number, in the place where targeting put its id.
    w.world.trigger(player::interaction::mode::ObjectPicked{items::item::Item{config, 1}, 2});
    w.world.flush();
    EXPECT_EQ(w.seen, c.seen);
    const auto& slot = w.world.res<ActionBar>().slots.at(2);
    EXPECT_EQ(slot == (SlotAction{SlotAction::Item{items::item::ItemId{3}, std::nullopt}}),
              c.assigned);
    EXPECT_TRUE(w.world.res<Keybinds>().action(Hotkey{Key::F2})) << "the slot keeps its key";
  }
}

}  // namespace
