// A world for the action bar's saved file: one character in session, a
// fresh folder for its bars, the slot keys, the bar and the text last
// written, and an item catalogue holding item 266.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/testing/run_system.hpp>

#include "core/items.hpp"
#include "core/session.hpp"
#include "core/spells.hpp"
#include "game_ui/action_bar/persistence.hpp"
#include "game_ui/action_bar/state.hpp"
#include "player/keyboard.hpp"
#include "support/temp_dir.hpp"

namespace action_bar_tests {

struct BarWorld {
  static constexpr std::uint32_t kCharacter = 7;

  support::TempDir dir;
  engine::World world;
  /// The character's file, below "data/actionbars" in the folder.
  std::filesystem::path file = dir / "data" / "actionbars" / "7.json";

  BarWorld() {
    world.insert_resource(game_ui::action_bar::persistence::ActionBarFolder{file.parent_path()});
    world.insert_resource(core::session::ActiveCharacter{kCharacter});
    world.insert_resource(player::keyboard::Keybinds{});
    world.insert_resource(game_ui::action_bar::state::WrittenActionBar{});
    world.insert_resource(game_ui::action_bar::state::ActionBar{});
    core::items::ItemConfigs configs;
    auto config = std::make_shared<items::item::ItemConfig>();
    config->id = items::item::ItemId{266};
    configs.configs.emplace(config->id, config);
    world.insert_resource(std::move(configs));
  }
  /// Writes `text` as the character's file.
  void put(std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    support::write_file(file, text);
  }
  /// The character's file as it is on disk; empty when there is none.
  std::string text() const { return support::read_file(file); }
  void load() {
    engine::testing::run_system_once(world, game_ui::action_bar::persistence::load_action_bar);
  }
  void save() {
    engine::testing::run_system_once(world, game_ui::action_bar::persistence::save_action_bar);
  }
  const game_ui::action_bar::state::ActionBar& bar() {
    return world.res<game_ui::action_bar::state::ActionBar>();
  }
  const std::optional<std::string>& written() {
    return world.res<game_ui::action_bar::state::WrittenActionBar>().text;
  }
  /// The session's spell list, holding the spells `ids`.
  void spells(const std::vector<core::spells::SpellId>& ids) {
    std::vector<core::spells::SpellInfo> list;
    for (auto id : ids) {
      list.emplace_back();
      list.back().id = id;
    }
    world.insert_resource(core::spells::SpellBook{std::move(list)});
  }
};

}  // namespace action_bar_tests
