/*
 * Checks the action bar's resources without running frames. The tests edit ActionBar, Keybinds and
 * VisibleSlots directly, run single systems by hand where they need them, and compare the
 * resources and the saved file. Together they cover a bar's life: load, change, check against the
 * spell list, last write, clearing, and the next session's load. The order of the hand-run systems
 * is part of what is tested.
 */
#include "game_ui/action_bar/state.hpp"

#include <gtest/gtest.h>
#include <engine/testing/run_system.hpp>

#include "core/session.hpp"
#include "game_ui/action_bar/persistence.hpp"
#include "player/keyboard.hpp"
#include "src/game_ui/action_bar/bar_world.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace persistence = game_ui::action_bar::persistence;
using engine::testing::run_system_once;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::SlotAction;
using game_ui::action_bar::state::VisibleSlots;
using game_ui::action_bar::state::WrittenActionBar;
using player::hotkey::Hotkey;
using player::keyboard::Keybinds;

// A session that has entered the game: the bar loaded, its slots shown.
struct SessionWorld : action_bar_tests::BarWorld {
  SessionWorld() {
    world.insert_resource(VisibleSlots{});
    load();
  }
};

// The action lives in ActionBar and the key in Keybinds, tied together only by the slot number.
// Replacing spell 1 by item 9 in slot 2 therefore leaves F2 pointing at slot 2, and the map still
// has one entry.
TEST(SetAction, ReplacesTheSlotsActionAndKeepsItsKey) {
  SessionWorld s;
  auto& bar = s.world.res_mut<ActionBar>().edit();
  auto& keys = s.world.res_mut<Keybinds>().edit();
  keys.bind_slot(2, Hotkey{engine::KeyCode::F2});
  bar.set_action(2, SlotAction{SlotAction::Spell{1, std::nullopt}});
  bar.set_action(2, SlotAction{SlotAction::Item{items::item::ItemId{9}, std::nullopt}});
  EXPECT_EQ(bar.slots.size(), 1U);
  EXPECT_EQ(bar.slots.at(2), (SlotAction{SlotAction::Item{items::item::ItemId{9}, std::nullopt}}));
  EXPECT_EQ(keys.action(Hotkey{engine::KeyCode::F2}),
            player::keyboard::PlayerAction{player::keyboard::PlayerAction::ActionSlot{2}});
}

// Runs once with a folder that can be written and once with one that cannot. The resources must be
// cleared in both cases, or a failed save would carry one character's bar and keys into the next
// session.
TEST(CleanupSession, WritesTheBarOnceMoreAndLeavesOnlyBuiltInKeys) {
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable);
    SessionWorld s;
    // The data folder is a plain file, so the folder of the bars cannot be made.
    if (!writable) support::write_file(s.dir / "data", "in the way");
    s.world.res_mut<ActionBar>().edit().set_action(0,
                                                   SlotAction{SlotAction::Spell{5, std::nullopt}});
    s.world.res_mut<Keybinds>().edit().bind_slot(7, Hotkey{engine::KeyCode::F7});
    s.world.res_mut<VisibleSlots>().edit().count = 12;

    // No other system runs between the edits and this call, so F7 can reach the file only through
    // the clean-up's own write.
    run_system_once(s.world, game_ui::action_bar::state::cleanup_session);

    // With the folder blocked there is no saved text to look at; the resets below are checked
    // either way.
    if (writable) {
      EXPECT_NE(s.text().find("\"hotkey\": \"F7\""), std::string::npos) << s.text();
    }
    EXPECT_EQ(s.world.res<Keybinds>().bindings(), Keybinds{}.bindings());
    EXPECT_TRUE(s.world.res<ActionBar>().slots.empty());
    EXPECT_FALSE(s.world.res<ActionBar>().spells_checked);
    EXPECT_FALSE(s.world.res<WrittenActionBar>().text);
    EXPECT_EQ(s.world.res<VisibleSlots>().count, 0);
  }
}

TEST(CleanupSession, TheNextSessionChecksItsSpellsAgainstItsOwnList) {
  SessionWorld s;
  s.world.res_mut<ActionBar>().edit().set_action(0, SlotAction{SlotAction::Spell{5, std::nullopt}});
  // The list holds spell 6 alone, so pruning empties slot 0, which holds spell 5.
  s.spells({6});
  run_system_once(s.world, persistence::prune_unknown_spells);
  EXPECT_TRUE(s.world.res<ActionBar>().slots.empty()) << "this session's list lacks spell 5";

  s.world.res_mut<ActionBar>().edit().set_action(0, SlotAction{SlotAction::Spell{5, std::nullopt}});
  // Whatever order the clean-ups run in, the last write goes to this character.
  run_system_once(s.world, core::session::cleanup_session);
  // Runs after the core's clean-up here, so the bar's last write must not depend on going first.
  run_system_once(s.world, game_ui::action_bar::state::cleanup_session);
  EXPECT_NE(s.text().find("\"id\": 5"), std::string::npos);

  // The next session: until its own list arrives, the old one clears nothing.
  s.world.insert_resource(core::session::ActiveCharacter{SessionWorld::kCharacter});
  run_system_once(s.world, persistence::load_action_bar);
  run_system_once(s.world, persistence::prune_unknown_spells);
  // Spell 5 is back from the file and stays, although the earlier list {6} would have dropped it.
  // The check still counts as not done, so it can happen once the new list is there.
  EXPECT_EQ(s.world.res<ActionBar>().slots.size(), 1U);
  EXPECT_FALSE(s.world.res<ActionBar>().spells_checked);
}

}  // namespace
