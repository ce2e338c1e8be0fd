// How a game session ends on the in-game screen: the death, lost-connection
// and outdated-client dialogs with what their button does, the logout that
// ends the session at once, the clean-up that leaves a fresh session's state
// every time, and the button row in the right dock.
#include <functional>

#include <gtest/gtest.h>

#include <engine/app/exit.hpp>
#include <engine/ecs/message.hpp>
#include <engine/input/key_code.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/pointer.hpp>

#include "core/session.hpp"
#include "game_ui/button_row.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/death.hpp"
#include "game_ui/disconnect.hpp"
#include "game_ui/main_ui.hpp"
#include "game_ui/outdated.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/settings/plugin.hpp"
#include "game_ui/settings/window.hpp"
#include "game_ui/shop/plugin.hpp"
#include "game_ui/skills/plugin.hpp"
#include "game_ui/toppanel.hpp"
#include "game_ui/window/dock.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "src/game_ui/hud/hud_app.hpp"

namespace {

using namespace hud_tests;
using core::session::EndGameSession;
using core::session::SessionEnding;
using core::session::SessionEndReason;
using game_ui::modal::ModalDialogRoot;

// Counts dialog roots of every kind, so a test can prove that one dialog is open in total and not
// merely that its own is there.
std::size_t dialogs(World& w) { return w.query<Entity>(engine::With<ModalDialogRoot>{}).count(); }

// A missing match comes back as the null entity, so callers test is_null(). Instances of this
// template also serve as the `root` functions in the case tables.
template <class Marker>
Entity dialog(World& w) {
  auto found = w.query<Entity>(engine::With<Marker>{}).single();
  return found ? *found : Entity::null();
}

// Triggers the answer directly, with no pointer or layout involved. `root` names the dialog being
// answered. Callers check the result straight afterwards without running a frame, so they rely on
// the handlers running inside trigger().
void press_ok(World& w, Entity root) {
  w.trigger(game_ui::modal::DialogButtonPressed{game_ui::modal::DialogResponse::ok(), root});
}

TEST(EndOfSessionDialogs, EachReasonOpensItsDialogAndItsButtonEndsTheSession) {
  struct Case {
    const char* name;
    std::function<void(World&)> happen;
    std::function<Entity(World&)> root;
    // True when the open dialog must mark the session as ending: SessionEnding present, chat mode
    // off and keyboard focus dropped. The three are checked together from this flag.
    bool frozen;
    // The reason expected in the single EndGameSession that the button sends. Empty means that
    // none may be sent.
    std::optional<SessionEndReason> ends;
    bool exits;
  };
  // The outdated client is the odd one out: its dialog freezes nothing, and its button asks the
  // app to exit instead of ending the session.
  const Case cases[] = {
      {"death", [](World& w) { w.trigger(network::events::PlayerDied{}); },
       dialog<game_ui::death::DeathModal>, true, SessionEndReason::Died, false},
      {"lost connection", [](World& w) { w.trigger(network::events::ConnectionLost{}); },
       dialog<game_ui::disconnect::DisconnectedModal>, true, SessionEndReason::Disconnected, false},
      {"outdated client", [](World& w) { w.trigger(network::events::ClientOutdated{}); },
       dialog<game_ui::outdated::ClientOutdatedModal>, false, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case keeps one case's dialog, SessionEnding or exit message from
    // satisfying the next one's checks.
    HudApp hud;
    auto& w = hud.world();
    // Recording starts before the event, so a session ended too early, by the dialog merely
    // opening, would also be counted and break the size check below.
    const auto ends = hud.record<EndGameSession>();
    // Chat and focus are switched on first so that there is something to clear. Otherwise the two
    // frozen cases would pass even if the dialogs left both alone.
    w.res_mut<game_ui::chat::state::ChatMode>().edit().active = true;
    w.res_mut<engine::ui::InputFocus>().edit().set(w.spawn(engine::ui::Node{}));

    c.happen(w);
    c.happen(w);  // a second report changes nothing
    hud.t.step();
    EXPECT_EQ(dialogs(w), 1u);
    const Entity root = c.root(w);
    ASSERT_FALSE(root.is_null());
    EXPECT_EQ(w.has_resource<SessionEnding>(), c.frozen);
    EXPECT_EQ(w.res<game_ui::chat::state::ChatMode>().active, !c.frozen);
    EXPECT_EQ(w.res<engine::ui::InputFocus>().has(), !c.frozen);

    press_ok(w, root);
    // An ASSERT, because front() on an empty vector is undefined behaviour.
    ASSERT_EQ(ends->size(), c.ends ? 1u : 0u);
    if (c.ends) {
      EXPECT_EQ(ends->front().reason, *c.ends);
    }
    // The app is new, so an id counter above 0 means that an exit message was written during this
    // case.
    const auto& exits = w.res<engine::Messages<engine::AppExit>>();
    EXPECT_EQ(exits.next_id() > 0, c.exits) << "an exit was asked for";
  }
}

TEST(EndOfSessionDialogs, OneDialogWhateverElseHappens) {
  struct Case {
    const char* name;
    // Triggered in this order with no frame in between, so the second event arrives before the
    // first one's dialog has been through a step.
    std::vector<std::function<void(World&)>> events;
    std::function<Entity(World&)> root;
  };
  const auto died = [](World& w) { w.trigger(network::events::PlayerDied{}); };
  const auto lost = [](World& w) { w.trigger(network::events::ConnectionLost{}); };
  const auto outdated = [](World& w) { w.trigger(network::events::ClientOutdated{}); };
  const Case cases[] = {
      {"death, then the link ends", {died, lost}, dialog<game_ui::death::DeathModal>},
      {"an outdated client loses its link",
       {outdated, lost},
       dialog<game_ui::outdated::ClientOutdatedModal>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HudApp hud;
    auto& w = hud.world();
    for (const auto& e : c.events) e(w);
    hud.t.step();
    EXPECT_EQ(dialogs(w), 1u);
    // The count alone would also pass if the later dialog had replaced the earlier one. This pins
    // down that the first event keeps the screen.
    EXPECT_FALSE(c.root(w).is_null());
  }
}

TEST(EndOfSessionDialogs, EnterOrEscapeAnswersThemAtOnce) {
  struct Case {
    const char* name;
    engine::KeyCode key;
  };
  const Case cases[] = {{"Enter", engine::KeyCode::Enter}, {"Escape", engine::KeyCode::Escape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HudApp hud;
    auto& w = hud.world();
    const auto ends = hud.record<EndGameSession>();
    // The chat field had the keyboard; the dialog takes it away.
    w.res_mut<engine::ui::InputFocus>().edit().set(w.spawn(engine::ui::Node{}));
    w.trigger(network::events::PlayerDied{});
    hud.t.step();
    // Escape must give the same result as Enter: it counts as the answer and does not dismiss the
    // dialog to let play go on.
    hud.keys({c.key});
    ASSERT_EQ(ends->size(), 1u);
    EXPECT_EQ(ends->front().reason, SessionEndReason::Died);
  }
}

TEST(EndOfSessionDialogs, NotOutsideTheGameButTheOutdatedOne) {
  HudApp hud;
  auto& w = hud.world();
  // Moves out of the game before any event, since the death and lost-connection dialogs depend on
  // the state at the time they are reported.
  hud.enter(core::GameState::Connecting);
  w.trigger(network::events::PlayerDied{});
  w.trigger(network::events::ConnectionLost{});
  hud.t.step();
  EXPECT_TRUE(dialog<game_ui::death::DeathModal>(w).is_null());
  EXPECT_TRUE(dialog<game_ui::disconnect::DisconnectedModal>(w).is_null());
  EXPECT_FALSE(w.has_resource<SessionEnding>());
  // The same app, still connecting, does open this dialog, which shows that the earlier silence
  // came from the state and not from events going unheard.
  w.trigger(network::events::ClientOutdated{});
  hud.t.step();
  EXPECT_FALSE(dialog<game_ui::outdated::ClientOutdatedModal>(w).is_null());
}

TEST(EndOfSessionDialogs, ALostLinkRightAfterALogoutEndsTheSessionAtOnce) {
  HudApp hud;
  auto& w = hud.world();
  const auto ends = hud.record<EndGameSession>();
  // Must be in place before the link is lost. Its presence turns the loss into the expected end of
  // a logout: no dialog, no SessionEnding, and the reason Logout instead of Disconnected.
  w.insert_resource(network::systems::LogoutRequested{});
  w.trigger(network::events::ConnectionLost{});
  hud.t.step();
  EXPECT_EQ(dialogs(w), 0u);
  EXPECT_FALSE(w.has_resource<SessionEnding>());
  ASSERT_EQ(ends->size(), 1u);
  EXPECT_EQ(ends->front().reason, SessionEndReason::Logout);
}

TEST(EndOfSessionDialogs, AnotherDialogsButtonNeverEndsTheSession) {
  HudApp hud;
  auto& w = hud.world();
  const auto ends = hud.record<EndGameSession>();
  const Entity other = game_ui::modal::ModalDialog::message("Split", "How many?", w.commands(),
                                                            hud.ui(), hud.order());
  // The dialog is built through queued commands, so they have to be applied before its button can
  // be pressed.
  w.flush();
  press_ok(w, other);
  EXPECT_TRUE(ends->empty());
  EXPECT_EQ(w.res<engine::Messages<engine::AppExit>>().next_id(), 0u);
}

// The second round shows that entering the game again builds a screen which can be filled and
// cleaned once more, not just that the first clean-up works.
TEST(SessionCleanup, EveryEndLeavesAFreshSession) {
  HudApp hud;
  auto& w = hud.world();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto& chat = w.res_mut<game_ui::chat::state::ChatState>().edit();
    // A second channel beside the default one, so the channel count has to drop from 2 back to 1.
    chat.channels.push_back(
        {{"Trade", {1, 1, 1, 1}, {game_ui::chat::state::ChannelKind::Channel, 4}, true},
         {},
         0,
         false,
         true});
    // This message goes into the default channel. A clean-up that only removed the added channels
    // would leave it behind and fail the comparison with a new ChatState.
    chat.channels.front().messages.push_back({"hello",
                                              std::string("Ada"),
                                              std::nullopt,
                                              game_ui::chat::state::ChannelKey::local(),
                                              {},
                                              0});
    w.res_mut<game_ui::chat::state::ChatMode>().edit().active = true;
    w.res_mut<game_ui::skills::SkillsState>().edit().experience = 900;
    w.res_mut<game_ui::shop::ShopState>().edit().trade.emplace().npc_name = "Ulrik";
    w.trigger(network::events::PlayerDied{});
    hud.t.step();
    ASSERT_TRUE(w.has_resource<SessionEnding>());
    // Checked beforehand so that its absence after leaving means something. In the second round it
    // also shows that entering the game made the bars again.
    ASSERT_TRUE(w.has_resource<game_ui::toppanel::BarEntities>());

    // Left for a state in which the sign-in screens open no dialog of their own.
    hud.enter(core::GameState::Connecting);
    EXPECT_EQ(w.res<game_ui::chat::state::ChatState>(), game_ui::chat::state::ChatState{});
    // Equality with a default state would hold even if that default had no channels, so the one
    // remaining channel is checked separately.
    EXPECT_EQ(w.res<game_ui::chat::state::ChatState>().channels.size(), 1u);
    EXPECT_FALSE(w.res<game_ui::chat::state::ChatMode>().active);
    EXPECT_EQ(w.res<game_ui::modal::ModalOrder>().value, 0u);
    EXPECT_EQ(w.res<game_ui::skills::SkillsState>(), game_ui::skills::SkillsState{});
    EXPECT_EQ(w.res<game_ui::shop::ShopState>(), game_ui::shop::ShopState{});
    EXPECT_FALSE(w.has_resource<game_ui::toppanel::BarEntities>());
    EXPECT_FALSE(w.has_resource<SessionEnding>());
    EXPECT_EQ(dialogs(w), 0u) << "the dialogs go with the game";
    EXPECT_EQ(w.query<Entity>(engine::With<game_ui::MainUI>{}).count(), 0u);
    hud.enter(core::GameState::InGame);
  }
}

TEST(ButtonRow, StandsInTheRightDockAndTriggersItsEvents) {
  HudApp hud;
  auto& w = hud.world();
  const Entity dock = hud.single<game_ui::rightpanel::RightPanelDock>();
  const auto windows = test_support::find_below<game_ui::window::UIWindow>(w, dock);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_FLOAT_EQ(hud.size(windows[0]).width, 180);
  EXPECT_FLOAT_EQ(hud.size(windows[0]).height, 30);
  const Entity row = (*w.children(windows[0]))[0];
  // The row refers back to its window by id, and that id must be the one of the window it stands
  // in.
  EXPECT_EQ(w.get<game_ui::window::UiWindowRef>(row)->window,
            w.get<game_ui::window::UIWindow>(windows[0])->id);
  const auto buttons = *w.children(row);
  // The clicks below fix the order: 0 opens the options, 1 toggles the skills window, 2 requests a
  // logout.
  ASSERT_EQ(buttons.size(), 3u);

  const auto options = hud.record<game_ui::settings::OpenOptionsWindow>();
  const auto skills = hud.record<game_ui::skills::ToggleSkillsWindow>();
  const auto logouts = hud.record<network::systems::RequestLogout>();
  // Shared with the observer, which keeps its own copy of the pointer inside the world. The count
  // goes up if a button's click travels on to its parent row.
  auto reached_row = std::make_shared<int>(0);
  w.observe<engine::ui::Pointer<engine::ui::Click>>(
      row, [reached_row](World&, engine::On<engine::ui::Pointer<engine::ui::Click>>&) {
        ++*reached_row;
      });

  hud.click(buttons[1]);
  EXPECT_EQ(skills->size(), 1u);
  EXPECT_TRUE(options->empty());
  hud.click(buttons[0], engine::MouseButton::Right);
  EXPECT_EQ(options->size(), 1u) << "any button clicks";
  // The options window it opened is modal: closed, so the next click lands.
  for (auto [root, window] : w.query<Entity, const game_ui::settings::window::OptionsWindow>())
    w.commands().trigger(
        game_ui::modal::DialogButtonPressed{game_ui::modal::DialogResponse::ok(), root});
  // The closing answers were queued while the query was being walked. They are applied here, and
  // the frame that follows lets the window go before the logout button is clicked.
  w.flush();
  hud.t.step();
  hud.click(buttons[2]);
  EXPECT_EQ(logouts->size(), 1u);
  EXPECT_EQ(*reached_row, 0) << "the clicks stop at their buttons";
}

TEST(RightDock, WindowsStartingAtTheSameIndexKeepTheirSpawnOrder) {
  HudApp hud;
  auto& w = hud.world();
  const Entity dock = hud.single<game_ui::rightpanel::RightPanelDock>();
  const auto dock_id = w.get<game_ui::window::UIWindowDock>(dock)->id;
  // Two more windows built straight into the dock after the button row, as
  // the minimap and equipment windows are, all at index 0.
  std::vector<game_ui::window::WindowId> spawned{
      w.get<game_ui::window::UIWindow>(
           test_support::find_below<game_ui::window::UIWindow>(w, dock)[0])
          ->id};
  for (int i = 0; i < 2; ++i) {
    const auto id = game_ui::window::WindowId::next(w);
    const Entity window = w.spawn(engine::ui::Node{}, game_ui::window::UIWindow{id, dock_id},
                                  game_ui::window::Index{0});
    // Being in the dock takes two links: the dock id in UIWindow and the parent in the entity
    // tree. Both are set here.
    w.add_child(dock, window);
    spawned.push_back(id);
  }
  // Called while the indexes are still tied. Sorting that did not preserve the order of equal
  // indexes could swap the windows here.
  game_ui::window::renumber_dock(w, dock_id);
  std::vector<game_ui::window::WindowId> ordered;
  for (const auto& docked : game_ui::window::windows_by_index(w, dock_id))
    ordered.push_back(docked.window.id);
  EXPECT_EQ(ordered, spawned);
}

}  // namespace
