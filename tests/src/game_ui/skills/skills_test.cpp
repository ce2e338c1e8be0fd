/*
 * Checks the skills from server message to screen. `SkillsApp` adds the skills plugin to the
 * window test app and counts the frames in which `SkillsState` is marked as changed. The state
 * test sends events through `apply` and checks both the values and that count. The window tests
 * toggle the window, read its texts in tree order and look up the progress bars of the rows. Small
 * helpers build the events.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "agent/components.hpp"
#include "core/game_state.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/skills/plugin.hpp"
#include "game_ui/skills/window.hpp"
#include "game_ui/window/components.hpp"
#include "network/events.hpp"
#include "player/components.hpp"
#include "src/game_ui/window/window_app.hpp"

namespace {

using agent::components::AgentId;
using engine::Entity;
using game_ui::skills::SkillsState;
using game_ui::skills::ToggleSkillsWindow;
using game_ui::skills::types::SkillProgress;
using game_ui::skills::types::SkillType;
using namespace game_ui::skills::window;

/// The window app with the skills' plugin, in the game; counts the frames in
/// which the state changed.
struct SkillsApp : window_tests::WindowApp {
  int changes = 0;
  SkillsApp() {
    t.app().init_state(core::GameState::InGame);
    t.insert_resource(game_ui::assets::GameUiAssets{});
    t.app().add_plugins(game_ui::skills::SkillsPlugin{});
    // The system keeps a pointer to this object, so a `SkillsApp` must stay where it was built and
    // not be copied or moved.
    t.app().add_systems(engine::Update, engine::SystemConfigs([this](engine::World&) {
                                          ++changes;
                                        }).run_if(engine::resource_changed<SkillsState>()));
    step();
    // The frame above sees the state as newly added and counts it. Starting again from 0 leaves
    // just the changes a test causes.
    changes = 0;
  }
  const SkillsState& state() { return world().res<SkillsState>(); }
  /// Triggers `event`, runs a frame and tells whether the state changed.
  template <class E>
  bool apply(E event) {
    // Compares the counter across one frame, so a write that leaves the value equal still returns
    // true, while an ignored event returns false.
    const int before = changes;
    world().trigger(std::move(event));
    step();
    return changes != before;
  }
  std::string text(Entity e) { return world().get<engine::ui::UiText>(e)->text; }
  // Null when the window is closed, which is how the toggle test tells open from closed.
  Entity content() {
    for (auto [e, root] : world().query<Entity, const SkillsWindow>()) return e;
    return Entity::null();
  }
  /// The texts of the content in tree order.
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    collect(content(), out);
    return out;
  }
  // Adds an entity's own text before those of its children, depth first. A row therefore gives its
  // name and then its value, and the order of the rows is checked too.
  void collect(Entity e, std::vector<std::string>& out) {
    if (const auto* t = world().get<engine::ui::UiText>(e)) out.push_back(t->text);
    if (const auto* children = world().get<engine::Children>(e))
      for (const Entity c : *children) collect(c, out);
  }
};

// Takes a list and not a map, so a test can send the same skill twice.
network::events::PlayerSkills skills_list(std::uint64_t experience,
                                          std::vector<std::pair<SkillType, SkillProgress>> list) {
  network::events::PlayerSkills e;
  e.experience = experience;
  e.skills = std::move(list);
  return e;
}
// The last argument is the progress in hundredths of a percent: 5000 is half a bar.
network::events::SkillChanged skill(SkillType type, std::uint16_t level, std::uint16_t bp) {
  network::events::SkillChanged e;
  e.skill = type;
  e.progress = {level, bp};
  return e;
}
network::events::AgentSpeedUpdated speed(std::uint16_t agent, std::uint16_t value) {
  network::events::AgentSpeedUpdated e;
  e.agent_id = AgentId{agent};
  e.speed = value;
  return e;
}

TEST(SkillsState, FollowsTheServersMessages) {
  SkillsApp app;
  ASSERT_EQ(app.state(), SkillsState{});

  // Before the player's character exists a speed update is ignored.
  EXPECT_FALSE(app.apply(speed(7, 300)));
  EXPECT_EQ(app.state().speed, 0);

  // Spawning sets the speed although no player entity exists in the world yet.
  network::events::SpawnPlayer spawn;
  spawn.speed = 220;
  EXPECT_TRUE(app.apply(spawn));
  EXPECT_EQ(app.state().speed, 220);
  // Gives the player the id 7. From here on a speed update for 7 is taken and one for 8 is
  // ignored.
  app.world().spawn(agent::components::Agent{AgentId{7}}, player::components::Player{AgentId{7}});

  // Sword comes twice, and the later entry replaces the earlier, so two skills remain and Sword is
  // at 12.
  EXPECT_TRUE(app.apply(skills_list(
      1500,
      {{SkillType::Sword, {10, 100}}, {SkillType::Axe, {3, 0}}, {SkillType::Sword, {12, 2500}}})));
  EXPECT_EQ(app.state().experience, 1500U);
  ASSERT_EQ(app.state().skills.size(), 2U);
  EXPECT_EQ(app.state().skills.at(SkillType::Sword), (SkillProgress{12, 2500}));

  EXPECT_TRUE(app.apply(skill(SkillType::Magic, 4, 9000)));
  EXPECT_EQ(app.state().skills.at(SkillType::Magic), (SkillProgress{4, 9000}));

  network::events::ExperienceChanged experience;
  experience.experience = 1234567;
  EXPECT_TRUE(app.apply(experience));
  EXPECT_EQ(app.state().experience, 1234567U);

  EXPECT_FALSE(app.apply(speed(8, 999)));  // another creature
  EXPECT_EQ(app.state().speed, 220);
  EXPECT_TRUE(app.apply(speed(7, 260)));
  EXPECT_EQ(app.state().speed, 260);
  EXPECT_TRUE(app.apply(speed(7, 260)));  // the same value still counts

  // A new list replaces the whole map; an empty one empties it.
  EXPECT_TRUE(app.apply(skills_list(5, {})));
  EXPECT_TRUE(app.state().skills.empty());
  EXPECT_EQ(app.state().experience, 5U);
}

TEST(SkillsWindow, OpensEmptyWithTheExperienceAndSpeed) {
  SkillsApp app;
  app.world().trigger(ToggleSkillsWindow{});
  app.step();
  ASSERT_NE(app.content(), Entity::null());
  EXPECT_NE(app.world().get<game_ui::window::UiWindowRef>(app.content()), nullptr);
  // Both value rows are there before the server has sent anything, each showing 0. Without skills
  // there are no skill rows.
  EXPECT_EQ(app.texts(), (std::vector<std::string>{"Experience", "0", "Speed", "0"}));
  EXPECT_EQ(app.world().query<const SkillRow>().count(), 0U);
}

TEST(SkillsWindow, ListsTheSkillsInItsOrderAndFollowsTheState) {
  SkillsApp app;
  // Magic is sent before Level, yet the window must list Level first: its own order decides, not
  // that of the message.
  app.apply(skills_list(1234567, {{SkillType::Magic, {3, 5000}}, {SkillType::Level, {8, 0}}}));
  app.world().trigger(ToggleSkillsWindow{});
  app.step();
  EXPECT_EQ(app.texts(), (std::vector<std::string>{"Experience", "1,234,567", "Speed", "0", "Level",
                                                   "8", "Magic Level", "3"}));
  // The divider follows the Level row: the root's children are the two value
  // rows, the Level row, the divider and the Magic row.
  const auto& children = *app.world().get<engine::Children>(app.content());
  ASSERT_EQ(children.size(), 5U);
  EXPECT_EQ(app.world().get<SkillRow>(children[2])->skill, SkillType::Level);
  // The child between the two skills is the divider, recognised by having no `SkillRow`.
  EXPECT_EQ(app.world().get<SkillRow>(children[3]), nullptr);
  EXPECT_EQ(app.world().get<SkillRow>(children[4])->skill, SkillType::Magic);

  // A row names the entity of its bar in `fill`, whose width shows the progress. A skill without a
  // row gives a default length.
  const auto fill_of = [&](SkillType type) {
    for (auto [row] : app.world().query<const SkillRow>())
      if (row.skill == type) return app.world().get<engine::ui::Node>(row.fill)->style.width;
    return engine::ui::Length{};
  };
  // 5000 divided by 100 gives 50 percent.
  EXPECT_EQ(fill_of(SkillType::Magic), engine::ui::pct(50));
  EXPECT_EQ(fill_of(SkillType::Level), engine::ui::pct(0));

  // The open window follows the state; a new skill waits for the next opening.
  app.apply(skill(SkillType::Magic, 4, 12000));
  // Sword enters the state while the window is open, but the rows were made at opening, so it must
  // not appear in the texts below.
  app.apply(skill(SkillType::Sword, 9, 0));
  network::events::ExperienceChanged experience;
  experience.experience = 1000;
  app.apply(experience);
  EXPECT_EQ(app.texts(), (std::vector<std::string>{"Experience", "1,000", "Speed", "0", "Level",
                                                   "8", "Magic Level", "4"}));
  EXPECT_EQ(fill_of(SkillType::Magic), engine::ui::pct(120));  // overfilled, not clamped
}

TEST(SkillsWindow, TheButtonOpensClosesAndOpensAgain) {
  SkillsApp app;
  // Presses 0 and 2 open the window and press 1 closes it, so the last turn shows that a closed
  // window can be built again.
  for (int press = 0; press < 3; ++press) {
    app.world().trigger(ToggleSkillsWindow{});
    app.step();
    const bool open = press != 1;
    EXPECT_EQ(app.content() != Entity::null(), open) << "press " << press;
    // Counts the surrounding window as well as the content. Closing has to leave no empty frame
    // behind, and reopening must not add a second one.
    EXPECT_EQ(app.world().query<const game_ui::window::UIWindow>().count(), open ? 1U : 0U)
        << "press " << press;
  }
}

}  // namespace
