/*
 * Turns three background file reads into game resources and then hands over to the login screen.
 * Start-up stores the running tasks. The first poller takes finished results, queues the resources
 * and sets one flag for sprites with sheets and one for items. The second waits for both flags, so
 * the tasks are dropped only after all three results have been taken.
 */
#include "core/asset_loading.hpp"

#include <exception>
#include <string>

#include <engine/assets/server.hpp>
#include <engine/ecs/world.hpp>
#include <engine/state/state.hpp>
#include <engine/tasks/task_pool.hpp>

#include "core/game_state.hpp"
#include "logging.hpp"

namespace core::assets {

namespace {

auto log() { return logging::logger("core::assets"); }

// Takes a finished task's result. A load error or a failure thrown inside the
// task stops the program with its message; a result already taken (or never
// made) stops it with `missing`.
template <class T>
T take_result(engine::Task<std::expected<T, LoadError>>& task, std::string_view missing) {
  // Declared outside the try so that it can be tested afterwards; the dereferences below rely on
  // logging::fatal not returning.
  std::optional<std::expected<T, LoadError>> result;
  try {
    result = task.poll();
  } catch (const std::exception& e) {
    logging::fatal(e.what());
  } catch (...) {
    logging::fatal(missing);
  }
  if (!result) logging::fatal(missing);
  if (!*result) logging::fatal(result->error().message());
  return std::move(**result);
}

}  // namespace

LoadTasks spawn_load_tasks(const std::filesystem::path& base) {
  auto& pool = engine::IoTaskPool::get();
  // Each task owns its joined path, so base may go away while the read is still running.
  auto sprites = pool.spawn([path = base / kSpritesPath] { return read_sprites(path); });
  auto sheets = pool.spawn([path = base / kSheetsPath] { return read_sheets(path); });
  auto items = pool.spawn([path = base / kItemsPath] { return read_items(path); });
  return LoadTasks{std::move(sprites), std::move(sheets), std::move(items)};
}

void start_load_tasks(engine::World& world) { world.insert_resource(spawn_load_tasks(".")); }

void pool_load_task(engine::World& world) {
  log()->info("pooling load tasks");
  auto tasks = world.resource_mut<LoadTasks>();
  auto loaded = world.resource_mut<GameAssetsLoaded>();
  if (!tasks || !loaded) return;
  auto& t = tasks.bypass();

  // Appearances is built from both files, so neither result is taken until both tasks are done.
  if (!loaded->sprites_loaded && t.sprites.is_finished() && t.sheets.is_finished()) {
    auto sprites = take_result(t.sprites, "Failed to load sprites");
    auto sheets = take_result(t.sheets, "Failed to load sprites");
    const auto& server = world.res<engine::assets::AssetServer>();
    world.commands().insert_resource(
        sprite::Appearances{std::move(sprites), std::move(sheets), server});
    // The resource arrives only when the commands are applied; setting the flag now keeps the next
    // poll from taking the same results twice.
    loaded.edit().sprites_loaded = true;
    log()->info("Sprites loaded");
  }

  if (!loaded->items_loaded && t.items.is_finished()) {
    auto items = take_result(t.items, "Failed to load map");
    world.commands().insert_resource(items::ItemConfigs{std::move(items)});
    loaded.edit().items_loaded = true;
    log()->info("Items loaded");
  }
}

void pool_all_assets_loaded(engine::World& world) {
  const auto* loaded = world.resource<GameAssetsLoaded>();
  if (loaded == nullptr || !loaded->items_loaded || !loaded->sprites_loaded) return;
  auto& commands = world.commands();
  engine::set_next_state(commands, GameState::LoginScreen);
  commands.remove_resource<GameAssetsLoaded>();
  commands.remove_resource<LoadTasks>();
}

}  // namespace core::assets
