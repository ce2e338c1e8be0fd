// The keyboard reader with key repeat, and Escape.
#include "player/keyboard.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/focus.hpp>

#include "game_ui/chat/state.hpp"
#include "game_ui/context_menu.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/settings/state.hpp"
#include "network/systems.hpp"
#include "player/events.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/target.hpp"

namespace {

using engine::KeyCode;
using player::interaction::mode::InteractionMode;
using player::target::CombatTarget;

// Runs the keyboard systems on a bare world without plugins, so a test decides exactly which keys
// change and how much time passes in each frame. The observers capture `this`, so an instance must
// stay where it was constructed.
struct Keys {
  engine::World world;
  std::vector<std::string> fired;
  int now_ms = 0;

  explicit Keys(std::uint16_t repeat_ms = 200) {
    world.insert_resource(engine::Time{});
    world.insert_resource(engine::InputState{});
    world.insert_resource(game_ui::settings::state::Settings{.key_repeat_ms = repeat_ms});
    world.insert_resource(player::keyboard::Keybinds{});
    world.insert_resource(InteractionMode{});
    world.insert_resource(CombatTarget{});
    player::keyboard::init_repeat_state(world);
    world.add_observer<player::events::MovePlayer>(
        [this](engine::World&, engine::On<player::events::MovePlayer>& e) {
          // Each entry starts with the clock at the end of its frame, which lets the tests check
          // when a repeat fired as well as what it was.
          fired.push_back(fmt::format("{} walk {}", now_ms, e->direction));
        });
    world.add_observer<player::events::ChangePlayerDirection>(
        [this](engine::World&, engine::On<player::events::ChangePlayerDirection>& e) {
          fired.push_back(fmt::format("{} turn {}", now_ms, e->direction));
        });
  }

  // One frame of `ms` in which `down` are pressed and `up` released.
  void frame(int ms, std::vector<KeyCode> down = {}, std::vector<KeyCode> up = {}) {
    auto& input = world.res_mut<engine::InputState>().edit();
    // Clears last frame's press and release edges, so a key pressed earlier now counts as held and
    // not as pressed again.
    input.keys.clear_just();
    for (auto k : down) input.keys.press(k);
    for (auto k : up) input.keys.release(k);
    now_ms += ms;
    auto& time = world.res_mut<engine::Time>().edit();
    // The clock takes the total time since the start, not the length of this frame, hence the
    // running sum in `now_ms`.
    time.update(std::chrono::milliseconds{now_ms});
    player::keyboard::read_player_input(world);
    player::keyboard::cancel_targeting_on_escape(world);
    // Both systems run before the flush, so events they queued reach the observers within the same
    // frame.
    world.flush();
  }
  // Rounds up to whole frames: 450 ms at 16 ms each makes 29 frames, or 464 ms.
  void hold(int total_ms, int frame_ms = 16) {
    for (int t = 0; t < total_ms; t += frame_ms) frame(frame_ms);
  }
};

// Pressed at 16 ms, the key is due again at 216 and fires in the first frame past that, at 224.
// The next is due at 416, not 424, so the 8 ms of overshoot are carried over and the rhythm
// doesn't drift with the frame length.
TEST(KeyRepeat, FiresOnThePressThenOncePerPeriod) {
  Keys k;
  k.frame(16, {KeyCode::KeyW});
  k.hold(450);
  EXPECT_EQ(k.fired,
            (std::vector<std::string>{"16 walk North", "224 walk North", "416 walk North"}));
}

// Shift arrives at 116 ms and neither fires nor restarts the period: the repeat still comes 200 ms
// after W, but looks up Shift+W and turns.
TEST(KeyRepeat, AModifierPressedLaterChangesTheRepeatedHotkey) {
  Keys k;
  k.frame(16, {KeyCode::KeyW});
  k.frame(100, {KeyCode::ShiftLeft});
  k.frame(100);
  EXPECT_EQ(k.fired, (std::vector<std::string>{"16 walk North", "216 turn North"}));
}

// D fires at once at 116 ms and starts its own period, repeating at 316. Letting go of D doesn't
// hand the repeat back to W, although W is still down.
TEST(KeyRepeat, ANewKeyTakesOverForGood) {
  Keys k;
  k.frame(16, {KeyCode::KeyW});
  k.frame(100, {KeyCode::KeyD});
  k.frame(200);
  k.frame(16, {}, {KeyCode::KeyD});
  k.frame(400);
  EXPECT_EQ(k.fired, (std::vector<std::string>{"16 walk North", "116 walk East", "316 walk East"}));
}

TEST(KeyRepeat, EscapeStopsTheRepeatAndTwoKeysAtOnceFireOne) {
  Keys k;
  k.frame(16, {KeyCode::KeyW});
  k.frame(16, {KeyCode::Escape});
  k.hold(600);
  EXPECT_EQ(k.fired, (std::vector<std::string>{"16 walk North"}));

  // With two presses in one frame just one action fires. A, the key passed over, doesn't take the
  // repeat when S is released, however long it stays down.
  Keys both;
  both.frame(16, {KeyCode::KeyS, KeyCode::KeyA});
  both.hold(100);
  both.frame(16, {}, {KeyCode::KeyS});
  both.hold(400);
  EXPECT_EQ(both.fired.size(), 1U);
  EXPECT_EQ(both.fired[0], "16 walk South");
}

// The frame of 1000 ms spans five periods of 200 ms but yields one repeat, so a stall can't
// release a burst of steps.
TEST(KeyRepeat, ALongFrameFiresOnce) {
  Keys k;
  k.frame(16, {KeyCode::KeyW});
  k.frame(1000);
  EXPECT_EQ(k.fired.size(), 2U);
}

TEST(KeyRepeat, NothingWhileSomethingElseHasTheKeyboard) {
  const std::vector<std::pair<const char*, std::function<void(engine::World&)>>> takers = {
      {"chat", [](engine::World& w) { w.insert_resource(game_ui::chat::state::ChatMode{true}); }},
      {"a text field",
       [](engine::World& w) {
         engine::ui::InputFocus focus;
         focus.set(w.spawn_empty());
         w.insert_resource(focus);
       }},
      {"a modal dialog", [](engine::World& w) { w.spawn(game_ui::modal::ModalDialogRoot{}); }},
  };
  for (const auto& [name, take] : takers) {
    Keys k;
    take(k.world);
    k.frame(16, {KeyCode::KeyW});
    k.hold(300);
    EXPECT_TRUE(k.fired.empty()) << name;
    // Given back: the key still held does not resume until pressed again.
    k.world.insert_resource(game_ui::chat::state::ChatMode{false});
    // All three takers are undone whichever one was used, which keeps the loop body the same for
    // each case.
    k.world.insert_resource(engine::ui::InputFocus{});
    for (auto [e] :
         k.world.query<engine::Entity>(engine::With<game_ui::modal::ModalDialogRoot>{})) {
      // Queued through the commands because the query is still being iterated; the flush after the
      // loop carries it out.
      k.world.commands().despawn(e);
    }
    k.world.flush();
    k.hold(400);
    EXPECT_TRUE(k.fired.empty()) << name;
    // The key has to be seen released first, or pressing it again would not count as a new press.
    k.frame(16, {}, {KeyCode::KeyW});
    k.frame(16, {KeyCode::KeyW});
    EXPECT_EQ(k.fired.size(), 1U) << name;
  }
}

TEST(KeyRepeat, ThePeriodFollowsTheSettingsKeepingTheTimeHeld) {
  Keys k;
  k.frame(16, {KeyCode::KeyW});
  k.frame(100);
  k.world.res_mut<game_ui::settings::state::Settings>().edit().key_repeat_ms = 100;
  // `frame` doesn't run this system, so the new setting takes effect here. The 100 ms already held
  // are kept: at 132 ms the key has been down for 116, past the new period of 100. Starting over
  // would leave it at 16.
  player::keyboard::apply_key_repeat(k.world);
  k.frame(16);
  EXPECT_EQ(k.fired, (std::vector<std::string>{"16 walk North", "132 walk North"}));
}

// Adds a record of the triggered intents, so a test can tell a target dropped with an intent from
// one that was merely cleared.
struct Escape : Keys {
  std::vector<player::interaction::intent::InteractionIntent> intents;
  Escape() {
    world.add_observer<player::interaction::intent::InteractionIntent>(
        [this](engine::World&, engine::On<player::interaction::intent::InteractionIntent>& e) {
          intents.push_back(e.event());
        });
  }
  void target(std::uint16_t id) {
    // The 4 is a known starting value for the second field, which the tests expect to move on when
    // the target is dropped.
    world.res_mut<CombatTarget>().edit() = CombatTarget{agent::components::AgentId{id}, 4};
  }
  void aim() { world.res_mut<InteractionMode>().edit().value = InteractionMode::Targeting{}; }
  bool targeting() { return world.res<InteractionMode>().is_targeting(); }
};

TEST(EscapeKey, EndsTargetingFirstThenDropsTheTarget) {
  Escape k;
  k.target(5);
  k.aim();
  k.frame(16, {KeyCode::Escape});
  EXPECT_FALSE(k.targeting());
  EXPECT_EQ(k.world.res<CombatTarget>().agent, agent::components::AgentId{5});
  // Releasing the key in a frame of its own makes the next Escape a new press.
  k.frame(16, {}, {KeyCode::Escape});
  k.frame(16, {KeyCode::Escape});
  // Dropping the target clears the agent and raises the second field from 4 to 5. A single Attack
  // intent without a target goes with it; the first Escape, which ended targeting, added none.
  EXPECT_EQ(k.world.res<CombatTarget>(), (CombatTarget{std::nullopt, 5}));
  using Intent = player::interaction::intent::InteractionIntent;
  EXPECT_EQ(k.intents, (std::vector<Intent>{{Intent::Attack{5, std::nullopt}}}));
  // Nothing left to end: nothing happens.
  k.frame(16, {}, {KeyCode::Escape});
  k.frame(16, {KeyCode::Escape});
  EXPECT_EQ(k.intents.size(), 1U);
}

// An open dialog or context menu keeps Escape from reaching targeting and the target. Chat mode
// blocks walking keys but not this one, so the two systems need separate conditions.
TEST(EscapeKey, LeftToDialogsAndMenusButNotToTheChat) {
  Escape dialog;
  dialog.aim();
  dialog.world.spawn(game_ui::modal::ModalDialogRoot{});
  dialog.frame(16, {KeyCode::Escape});
  EXPECT_TRUE(dialog.targeting());

  Escape menu;
  menu.target(3);
  menu.world.spawn(game_ui::context_menu::ContextMenuRoot{});
  menu.frame(16, {KeyCode::Escape});
  EXPECT_EQ(menu.world.res<CombatTarget>().agent, agent::components::AgentId{3});

  Escape chat;
  chat.aim();
  chat.world.insert_resource(game_ui::chat::state::ChatMode{true});
  chat.frame(16, {KeyCode::Escape});
  EXPECT_FALSE(chat.targeting());
}

}  // namespace
