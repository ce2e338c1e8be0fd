/*
 * Carries the results of the server's poll into the world's messages. The plugin sets up the
 * server, both message types and the system; each run of that system polls once, then sends loads
 * grouped by asset type, and frees last.
 */
#include <engine/assets/plugin.hpp>

#include <engine/app/app.hpp>
#include <engine/assets/server.hpp>

namespace engine::assets {
namespace {

template <Asset T>
void announce_loaded(World& world, const PollReport& report, AssetKind kind) {
  auto loaded = report.loaded<T>();
  if (loaded.empty()) return;
  auto messages = world.res_mut<Messages<AssetLoaded>>();
  // Only the id is sent. The report's handles die when poll_assets returns, so if one was the
  // last, a later poll reports the asset as freed.
  for (const Handle<T>& handle : loaded) messages.edit().send(AssetLoaded{kind, handle.id()});
}

}  // namespace

void poll_assets(World& world) {
  auto server = world.resource_mut<AssetServer>();
  if (!server) return;
  // Polling changes the assets' states, not the server a system would watch.
  const PollReport report = server.bypass().poll();
  announce_loaded<Image>(world, report, AssetKind::Image);
  announce_loaded<FontData>(world, report, AssetKind::Font);
  announce_loaded<ShaderSource>(world, report, AssetKind::Shader);
  if (!report.freed().empty()) {
    auto messages = world.res_mut<Messages<AssetFreed>>();
    for (AssetId id : report.freed()) messages.edit().send(AssetFreed{id});
  }
}

void AssetPlugin::build(App& app) {
  // A server that is already present keeps its own folder, and `root` then has no effect.
  app.world().insert_resource_if_absent(AssetServer(root));
  app.add_message<AssetLoaded>();
  app.add_message<AssetFreed>();
  app.add_systems(PreUpdate, system<&poll_assets>());
}

}  // namespace engine::assets
