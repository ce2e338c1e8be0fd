#include "game_ui/action_bar/state.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>
#include <engine/testing/run_system.hpp>

#include "core/session.hpp"
#include "core/spells.hpp"
#include "game_ui/action_bar/persistence.hpp"
#include "player/keyboard.hpp"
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

struct SessionWorld {
  support::TempDir dir;
  engine::World world;

  SessionWorld() {
    world.insert_resource(persistence::ActionBarFolder{dir.path() / "actionbars"});
    world.insert_resource(core::session::ActiveCharacter{3});
    world.insert_resource(Keybinds{});
    world.insert_resource(ActionBar{});
    world.insert_resource(WrittenActionBar{});
    world.insert_resource(VisibleSlots{});
    run_system_once(world, persistence::load_action_bar);
  }
  std::string file() {
    std::ifstream in(dir.path() / "actionbars" / "3.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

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

TEST(CleanupSession, WritesTheBarOnceMoreAndLeavesOnlyBuiltInKeys) {
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable);
    SessionWorld s;
    if (!writable) std::ofstream(s.dir.path() / "actionbars") << "in the way";
    s.world.res_mut<ActionBar>().edit().set_action(0,
                                                   SlotAction{SlotAction::Spell{5, std::nullopt}});
    s.world.res_mut<Keybinds>().edit().bind_slot(7, Hotkey{engine::KeyCode::F7});
    s.world.res_mut<VisibleSlots>().edit().count = 12;

    run_system_once(s.world, game_ui::action_bar::state::cleanup_session);

    if (writable) {
      EXPECT_NE(s.file().find("\"hotkey\": \"F7\""), std::string::npos) << s.file();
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
  std::vector<core::spells::SpellInfo> list(1);
  list[0].id = 6;
  s.world.insert_resource(core::spells::SpellBook{std::move(list)});
  run_system_once(s.world, persistence::prune_unknown_spells);
  EXPECT_TRUE(s.world.res<ActionBar>().slots.empty()) << "this session's list lacks spell 5";

  s.world.res_mut<ActionBar>().edit().set_action(0, SlotAction{SlotAction::Spell{5, std::nullopt}});
  // Whatever order the clean-ups run in, the last write goes to this character.
  run_system_once(s.world, core::session::cleanup_session);
  run_system_once(s.world, game_ui::action_bar::state::cleanup_session);
  EXPECT_NE(s.file().find("\"id\": 5"), std::string::npos);

  // The next session: until its own list arrives, the old one clears nothing.
  s.world.insert_resource(core::session::ActiveCharacter{3});
  run_system_once(s.world, persistence::load_action_bar);
  run_system_once(s.world, persistence::prune_unknown_spells);
  EXPECT_EQ(s.world.res<ActionBar>().slots.size(), 1U);
  EXPECT_FALSE(s.world.res<ActionBar>().spells_checked);
}

}  // namespace
