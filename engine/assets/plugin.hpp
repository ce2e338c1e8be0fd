// The asset plugin: one `AssetServer` resource over the asset folder, polled
// once per frame in PreUpdate. What a poll found is sent as messages, so any
// system can react to a load finishing (`AssetLoaded`) and the renderer can
// free the GPU copy of an asset whose last handle went (`AssetFreed`).
#pragma once

#include <filesystem>
#include <utility>

#include <engine/app/plugin.hpp>
#include <engine/assets/handle.hpp>
#include <engine/ecs/world.hpp>

namespace engine {
class App;
}

namespace engine::assets {

/// Message: the background load of the asset `id` finished with success.
struct AssetLoaded {
  AssetKind kind = AssetKind::Image;
  AssetId id = 0;
};

/// Message: the last handle to the asset `id` went; the asset is gone.
struct AssetFreed {
  AssetId id = 0;
};

/// Polls the `AssetServer` resource and sends what it found (PreUpdate).
void poll_assets(World& world);

/// Inserts an `AssetServer` reading below `root` (unless one exists) and
/// polls it every frame.
class AssetPlugin : public Plugin {
 public:
  AssetPlugin() = default;
  explicit AssetPlugin(std::filesystem::path root) : root(std::move(root)) {}

  std::filesystem::path root = "assets";

  void build(App& app) override;
};

}  // namespace engine::assets
