// The shared UI fonts and images: requested once at start-up from the asset
// folder, every path right, and a missing file only logged.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>

#include "core/game_state.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/plugin.hpp"
#include "support/asset_set.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace {

using engine::assets::LoadState;
using game_ui::assets::GameUiAssets;

// A snapshot of one handle, taken when states() is called; it does not follow later changes, so
// waiting code has to ask again.
struct Loaded {
  std::string field;
  engine::assets::AssetId id;
  LoadState state;
};

// Lists the 21 handles by hand, with names for the failure messages. A field added to GameUiAssets
// goes unchecked until it is added here and the count in the test is raised.
std::vector<Loaded> states(const GameUiAssets& ui, const engine::assets::AssetServer& server) {
  std::vector<Loaded> out;
  // Generic over the handle, because fonts and images are different asset types.
  const auto add = [&](const char* field, const auto& handle) {
    out.push_back({field, handle.id(), server.load_state(handle)});
  };
  add("font_bold", ui.font_bold);
  add("font_regular", ui.font_regular);
  add("window_icons.close", ui.window_icons.close);
  add("window_icons.parent", ui.window_icons.parent);
  add("window_icons.minimize", ui.window_icons.minimize);
  add("inventory.no_helmet", ui.inventory.no_helmet);
  add("inventory.no_amulet", ui.inventory.no_amulet);
  add("inventory.no_armor", ui.inventory.no_armor);
  add("inventory.no_bag", ui.inventory.no_bag);
  add("inventory.no_weapon_left", ui.inventory.no_weapon_left);
  add("inventory.no_weapon_right", ui.inventory.no_weapon_right);
  add("inventory.no_ring", ui.inventory.no_ring);
  add("inventory.no_legs", ui.inventory.no_legs);
  add("inventory.no_boots", ui.inventory.no_boots);
  add("background_dark", ui.background_dark);
  add("background_light", ui.background_light);
  add("bar_overlay", ui.bar_overlay);
  add("title_background", ui.title_background);
  add("button_icons.logout", ui.button_icons.logout);
  add("button_icons.skills", ui.button_icons.skills);
  add("button_icons.options", ui.button_icons.options);
  return out;
}

// The asset set with the regular font taken away: every other file loads,
// the font's failure is logged, with one line that names the package the
// font comes from, and nothing else is affected.
TEST(GameUiAssets, EveryFileLoadsAndAMissingFontIsOnlyLogged) {
  support::TempDir folder;
  ASSERT_TRUE(test_support::copy_ui_asset_set(folder.path()));
  // Removed from the temporary copy, so the source assets stay whole, and before the app starts,
  // so the server finds it missing on its first try.
  std::filesystem::remove(folder.path() / "fonts" / "ui-regular.ttf");

  // Set up ahead of the app so that errors logged during start-up are caught too.
  support::LogCapture log;
  engine::testing::TestApp t;
  t.app().init_state(core::GameState::LoadingAssets);  // the login screens hang off it
  t.app().add_plugins(engine::assets::AssetPlugin(folder.path()), game_ui::GameUiPlugin{});
  t.step();
  ASSERT_TRUE(t.world().has_resource<GameUiAssets>()) << "inserted in the first frame";

  const auto& server = t.world().res<engine::assets::AssetServer>();
  const auto& ui = t.world().res<GameUiAssets>();
  // Failed counts as settled like Loaded. Waiting for Loaded alone would run until the wait gives
  // up, since the missing font cannot get there.
  const auto settled = [&] {
    for (const auto& s : states(ui, server))
      if (s.state == LoadState::Loading) return false;
    return true;
  };
  // Stops the test on a timeout, because states still at Loading would make the comparisons below
  // meaningless.
  ASSERT_TRUE(engine::testing::step_until(t, settled));

  // A set keeps equal ids once, so two fields sharing an id would leave 20 entries instead of 21.
  std::set<engine::assets::AssetId> ids;
  for (const auto& s : states(ui, server)) {
    SCOPED_TRACE(s.field);
    ids.insert(s.id);
    // The one failure must belong to the removed font; a failure in another field, or a font that
    // loads after all, is caught under that field's name.
    EXPECT_EQ(s.state, s.field == "font_regular" ? LoadState::Failed : LoadState::Loaded);
  }
  EXPECT_EQ(ids.size(), 21u) << "each field names its own file";

  // The missing font is reported twice, under two loggers: the asset server names the path it
  // tried, and the game's UI names the package to install. The size is asserted before the first
  // entry is read, so an empty log ends the test instead of indexing past the end.
  const auto errors = log.texts("engine::assets", spdlog::level::err);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("fonts/ui-regular.ttf"), std::string::npos) << errors[0];
  const auto missing = log.texts("game_ui::assets", spdlog::level::err);
  ASSERT_EQ(missing.size(), 1u) << "only the missing font is reported";
  EXPECT_NE(missing[0].find("ui-regular.ttf"), std::string::npos) << missing[0];
  EXPECT_NE(missing[0].find("fonts-dejavu-core"), std::string::npos) << missing[0];
}

}  // namespace
