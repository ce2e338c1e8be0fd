// The asset plugin in a headless app: the server is a resource, finished
// loads and freed assets arrive as messages that systems read.
#include <engine/assets/plugin.hpp>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>

#include "asset_folder.hpp"

namespace {

using namespace engine::assets;
using asset_tests::AssetFolder;
using asset_tests::solid_png;
using engine::testing::TestApp;

// Runs at least one frame, then frames until `done` holds.
template <class F>
bool step_until(TestApp& t, F done) {
  t.step();
  return engine::testing::step_until(t, done);
}

TEST(AssetPlugin, LoadsAndFreesAreAnnouncedToSystems) {
  AssetFolder folder;
  folder.put("ui/a.png", solid_png(2, 2, {9, 8, 7, 255}));
  folder.put("ui/b.png", solid_png(1, 1, {1, 1, 1, 255}));
  TestApp t;
  t.app().add_plugins(AssetPlugin(folder.root));
  auto& server = t.world().res_mut<AssetServer>().bypass();
  Handle<Image> a = server.load<Image>("ui/a.png");
  Handle<Image> broken = server.load<Image>("ui/missing.png");
  const AssetId a_id = a.id();

  std::vector<AssetLoaded> loaded;
  ASSERT_TRUE(step_until(t, [&] {
    for (const auto& m : t.read<AssetLoaded>()) loaded.push_back(m);
    return server.load_state(a) == LoadState::Loaded &&
           server.load_state(broken) == LoadState::Failed;
  }));
  ASSERT_EQ(loaded.size(), 1u) << "a failed load is not announced";
  EXPECT_EQ(loaded[0].id, a_id);
  EXPECT_EQ(loaded[0].kind, AssetKind::Image);

  a = {};
  std::vector<AssetId> freed;
  t.step();
  for (const auto& m : t.read<AssetFreed>()) freed.push_back(m.id);
  EXPECT_EQ(freed, std::vector<AssetId>{a_id});
}

TEST(AssetPlugin, KeepsAServerThatIsAlreadyThere) {
  AssetFolder folder;
  folder.put("x.png", solid_png(1, 1, {1, 2, 3, 255}));
  TestApp t;
  t.world().insert_resource(AssetServer(folder.root));
  t.app().add_plugin<AssetPlugin>();  // its default folder would not hold x.png
  const auto h = t.world().res_mut<AssetServer>().bypass().load<Image>("x.png");
  ASSERT_TRUE(step_until(
      t, [&] { return t.world().res<AssetServer>().load_state(h) != LoadState::Loading; }));
  EXPECT_EQ(t.world().res<AssetServer>().load_state(h), LoadState::Loaded);
}

}  // namespace
