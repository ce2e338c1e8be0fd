/*
 * Runs the action bar plugin in a headless app and follows one character's bar through a session.
 * BarApp supplies the resources and a temporary folder; the tests write 4.json and make character
 * 4 active before they enter InGame, because entry is when the bar is read. After that they change
 * resources or spawn the bar's root, step a frame, and look at the file, the resources or the
 * spawned cells.
 */
#include "game_ui/action_bar/plugin.hpp"

#include <string>

#include <gtest/gtest.h>
#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/node.hpp>

#include "core/game_state.hpp"
#include "core/items.hpp"
#include "core/session.hpp"
#include "core/spells.hpp"
#include "game_ui/action_bar/bar.hpp"
#include "game_ui/action_bar/persistence.hpp"
#include "game_ui/action_bar/state.hpp"
#include "player/keyboard.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

namespace {

using core::GameState;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::SlotAction;
using player::hotkey::Hotkey;
using player::keyboard::Keybinds;

struct BarApp : test_support::AppHelpers<BarApp> {
  // Declared before the app so that the folder outlives it: members are destroyed in reverse
  // order.
  support::TempDir dir;
  engine::testing::TestApp t;

  BarApp() {
    auto app = test_support::set_up(t);
    app.starting_in(GameState::Connecting)
        .resource(game_ui::action_bar::persistence::ActionBarFolder{dir.path()})
        .resource(core::items::ItemConfigs{})
        .resource(core::spells::SpellBook{})
        .resource(Keybinds{});
    // The core's clean-up comes first in the app, as its plugin does.
    t.app().configure_sets(engine::OnExit(GameState::InGame), core::session::SessionCleanup{});
    t.app().add_systems(
        engine::OnExit(GameState::InGame),
        engine::system<&core::session::cleanup_session>().in_set(core::session::SessionCleanup{}));
    app.plugins(game_ui::action_bar::ActionBarPlugin{}).first_frame();
  }
  std::string file() { return support::read_file(dir / "4.json"); }
};

TEST(ActionBarPlugin, LoadsSavesAndWritesOnceMoreAtTheSessionsEnd) {
  BarApp a;
  support::write_file(a.dir / "4.json",
                      R"({"version":1,"slots":{"2":{"action":{"spell":{"id":5}},"hotkey":"F2"}}})");
  a.t.insert_resource(core::session::ActiveCharacter{4});
  a.enter(GameState::InGame);
  EXPECT_EQ(a.t.world().res<ActionBar>().slots.size(), 1U);
  // The fixture has no space after its colons, while a saved bar has one ("hotkey": "F3"), so even
  // a rewrite with equal content would fail this comparison.
  EXPECT_EQ(a.file(), R"({"version":1,"slots":{"2":{"action":{"spell":{"id":5}},"hotkey":"F2"}}})")
      << "entering the game does not rewrite a good file";

  a.t.world().res_mut<ActionBar>().edit().set_action(
      3, SlotAction{SlotAction::Spell{6, std::nullopt}});
  a.t.step();
  EXPECT_NE(a.file().find("\"3\""), std::string::npos) << a.file();

  // Out of the game nothing saves until the session's end writes the last change.
  a.t.world().res_mut<Keybinds>().edit().bind_slot(3, Hotkey{engine::KeyCode::F3});
  // Entering the login screen leaves InGame, so the OnExit systems run: the bar is written first
  // and cleared afterwards. F3 was bound after the last step, so its presence in the file shows
  // that final write.
  a.enter(GameState::LoginScreen);
  EXPECT_NE(a.file().find("\"hotkey\": \"F3\""), std::string::npos) << a.file();
  // Equality with a fresh Keybinds means that both the loaded F2 and the new F3 are gone.
  EXPECT_EQ(a.t.world().res<Keybinds>().bindings(), Keybinds{}.bindings());
  EXPECT_TRUE(a.t.world().res<ActionBar>().slots.empty());
}

TEST(ActionBarPlugin, DrawsNewCellsInTheFrameTheyAppear) {
  BarApp a;
  a.t.insert_resource(core::session::ActiveCharacter{4});
  support::write_file(a.dir / "4.json", R"({"version":1,"slots":{"1":{"hotkey":"F2"}}})");
  a.enter(GameState::InGame);
  engine::ui::ComputedNode computed;
  computed.size.width = 366;
  // The computed size is set by hand, so the bar has a width to work from at once; 366 is expected
  // to give ten cells.
  a.t.world().spawn(game_ui::action_bar::bar::ActionBarRoot{}, computed);
  // A single step on purpose: the cells and the label must both exist after it.
  a.t.step();
  auto& world = a.t.world();
  const auto cells =
      world.query<engine::Entity>(engine::With<game_ui::action_bar::bar::ActionSlotCell>{})
          .entities();
  ASSERT_EQ(cells.size(), 10U);
  std::size_t labelled = 0;
  // Slot 1 has a key but no action, so its label is the only child expected: one cell with
  // children, nine without.
  for (const auto cell : cells) {
    const auto* children = world.children(cell);
    if (children && !children->empty()) ++labelled;
  }
  EXPECT_EQ(labelled, 1U) << "slot 1 shows its key label at once";
}

}  // namespace
