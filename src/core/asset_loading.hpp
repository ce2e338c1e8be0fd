// Loading the three asset configuration files at start-up. Each file is read
// and parsed by its own background task; fixed-step pollers collect what has
// finished, without waiting, into the sprite model and the item
// configurations, and then leave `LoadingAssets` for the login screen. The
// files ship with the client: any failure here stops the program.
#pragma once

#include <expected>
#include <filesystem>

#include <engine/tasks/task.hpp>

#include "core/assets.hpp"
#include "core/items.hpp"
#include "core/sprite.hpp"

namespace engine {
class World;
}

namespace core::assets {

/// The three running loads, each yielding its parsed file or why it is unusable.
struct LoadTasks {
  engine::Task<std::expected<sprite::SpriteConfigs, LoadError>> sprites;
  engine::Task<std::expected<sprite::SheetMap, LoadError>> sheets;
  engine::Task<std::expected<items::ItemConfigMap, LoadError>> items;
};

/// Which results are in place. Created with both false before the first
/// frame; removed when loading ends.
struct GameAssetsLoaded {
  bool items_loaded = false;
  bool sprites_loaded = false;
};

/// Starts the three loads on the I/O task pool, in the order sprites, sheets,
/// items, reading the files below `base` (the working directory in the app).
LoadTasks spawn_load_tasks(const std::filesystem::path& base);

/// Start-up system: spawns the loads from the working directory and inserts
/// `LoadTasks`.
void start_load_tasks(engine::World& world);

/// Collects each finished result exactly once: the sprite and sheet files
/// together into `Appearances` (with the app's asset server), the item file
/// into `ItemConfigs`; both inserted through commands, with their flag set at
/// once. A failed load stops the program with its message.
void pool_load_task(engine::World& world);

/// Once both results are in: requests `LoginScreen` and removes
/// `GameAssetsLoaded` and `LoadTasks`, which switches both pollers off.
void pool_all_assets_loaded(engine::World& world);

}  // namespace core::assets
