// The committed order of a dock: commit and rollback rebuild the dock's
// children from `Index`, with ties kept in the window query's order.
#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "window_app.hpp"

namespace {

using namespace window_tests;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// Three windows of the right dock after the third was previewed on top:
// preview indices 1, 2, 0 for the windows with Index 0, 1, 2, and a
// placeholder still among the dock's children.
struct PreviewedDock {
  WindowApp app;
  Entity a, b, c, placeholder;

  PreviewedDock() {
    a = app.spawn_direct(app.right_dock, app.right_id, 0, 60);
    b = app.spawn_direct(app.right_dock, app.right_id, 1, 60);
    c = app.spawn_direct(app.right_dock, app.right_id, 2, 60);
    app.world().insert(a, PreviewIndex{1});
    app.world().insert(b, PreviewIndex{2});
    app.world().insert(c, PreviewIndex{0});
    placeholder = app.world().spawn(Node{}, UIWindowPreview{0});
    app.world().add_child(app.right_dock, placeholder);
    app.step();
  }
};

TEST(DockOrder, CommitTakesThePreviewAndRollbackRestoresTheOrder) {
  const struct {
    const char* name;
    bool commit;
    // The committed index of the windows with Index 0, 1 and 2 afterwards.
    std::array<std::size_t, 3> index;
  } cases[] = {
      {"commit", true, {1, 2, 0}},
      {"rollback", false, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewedDock d;
    if (c.commit) {
      d.app.world().trigger(CommitOrder{d.app.right_id});
    } else {
      d.app.world().trigger(RollbackOrder{d.app.right_id});
    }
    const std::array<Entity, 3> windows{d.a, d.b, d.c};
    std::array<Entity, 3> in_order;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      EXPECT_EQ(d.app.index(windows[i]), c.index[i]);
      in_order.at(c.index[i]) = windows[i];
    }
    EXPECT_THAT(d.app.children(d.app.right_dock), ElementsAreArray(in_order));
    EXPECT_FALSE(d.app.world().has<engine::ChildOf>(d.placeholder)) << "left detached";
    EXPECT_TRUE(d.app.world().query<Entity>(engine::With<PreviewIndex>{}).empty());
  }
}

TEST(DockOrder, ACommitOnlyTouchesItsOwnDock) {
  PreviewedDock d;
  const Entity left = d.app.spawn_direct(d.app.left_dock, d.app.left_id, 0, 60);
  d.app.world().insert(left, PreviewIndex{5});
  d.app.world().trigger(CommitOrder{d.app.right_id});
  EXPECT_EQ(d.app.index(left), 0u);
  EXPECT_EQ(d.app.world().get<PreviewIndex>(left)->value, 5u);
}

// Windows with the same Index are appended in query (spawn) order, whatever
// their order on screen, and keep their values; each rebuild is logged.
TEST(DockOrder, EqualIndicesKeepQueryOrderAndTheRebuildIsLogged) {
  WindowApp app;
  const Entity first = app.spawn_direct(app.right_dock, app.right_id, 0, 60);
  const Entity second = app.spawn_direct(app.right_dock, app.right_id, 0, 60);
  const Entity last = app.spawn_direct(app.right_dock, app.right_id, 1, 60);
  app.world().insert_child(app.right_dock, 0, last);
  app.world().add_child(app.right_dock, first);
  app.step();
  ASSERT_THAT(app.children(app.right_dock), ElementsAre(last, second, first));

  support::LogCapture log;
  app.world().trigger(CommitOrder{app.right_id});
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(first, second, last));
  EXPECT_EQ(app.index(first), 0u);
  EXPECT_EQ(app.index(second), 0u);
  const auto lines = log.texts("game_ui::window", spdlog::level::info);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "-------------");
  EXPECT_EQ(lines[1], fmt::format("{} {} Index(0)", first, app.identity(first)));
  EXPECT_THAT(lines[3], StartsWith(fmt::format("{} UIWindow {{ id: WindowId(", last)));
  EXPECT_EQ(lines[4], fmt::format("Added {}", first));
  EXPECT_EQ(lines[6], fmt::format("Added {}", last));

  // A dock id that names no dock is ignored.
  app.world().trigger(RollbackOrder{DockId{static_cast<std::uint8_t>(app.right_id.value + 100)}});
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(first, second, last));
}

}  // namespace
