/*
 * Tests the context menu of an item or creature: which entries it offers, what each pick causes
 * and when the menu closes by itself. A test opens a menu through an OpenThingMenu event and picks
 * by triggering ContextMenuPicked with an entry's index, which leads to the action stored in the
 * ThingMenu component. Results are read from recorded intents and messages, the combat target, the
 * interaction mode and the clipboard. Intents are recorded but not handled, so a request seen here
 * comes from the menu itself.
 */
#include "player/interaction/thing_menu.hpp"

#include <algorithm>
#include <expected>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/clipboard.hpp>

#include "game_ui/assets.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "network/messages/codec.hpp"
#include "network/systems.hpp"
#include "player/interaction/intent.hpp"
#include "player/target.hpp"
#include "support/log_capture.hpp"
#include "support/world_queries.hpp"

namespace {

namespace thing_menu = player::interaction::thing_menu;
using agent::components::AgentId;
using agent::components::AgentKind;
using game_ui::context_menu::ContextMenuPicked;
using game_ui::context_menu::ContextMenuRow;
using game_ui::context_menu::ContextMenuSeparator;
using game_ui::window::WindowId;
using items::item::ItemId;
using player::interaction::intent::InteractionIntent;
using player::interaction::mode::InteractionMode;
using player::interaction::mode::ItemLocation;
using player::interaction::mode::TargetingKind;
using player::interaction::use_kind::UseKind;
using player::target::CombatTarget;
using thing_menu::OpenThingMenu;
using thing_menu::ThingAgent;
using thing_menu::ThingMenu;

constexpr ItemId kItem{310};
// Shared by the agent in the menu and the one on the map, so an attack from the menu finds an
// entity to mark.
constexpr AgentId kBob{7};
const ItemLocation kOnTile{ItemLocation::Tile{{105, 98, 7}, 2}};
const ItemLocation kInBag{ItemLocation::Container{3, 4}};

ThingAgent agent_of(AgentKind kind, bool is_self = false) { return {"Bob", kBob, is_self, kind}; }

// The window id 9 and the pointer position 40, 60 are fixed so that tests can look for them in the
// opened menu.
OpenThingMenu thing(std::optional<UseKind> use, std::optional<ThingAgent> agent = std::nullopt,
                    ItemLocation location = kOnTile) {
  return {WindowId{9}, std::move(agent), location, kItem, use, {40, 60}};
}

// Each resource a pick may touch is present from the start; a test that wants one missing removes
// it.
struct MenuWorld {
  engine::World world;
  std::shared_ptr<std::vector<InteractionIntent>> intents;
  std::shared_ptr<std::vector<network::systems::SendMessage>> sent;

  MenuWorld() {
    world.insert_resource(game_ui::assets::GameUiAssets{});
    world.insert_resource(CombatTarget{});
    world.insert_resource(InteractionMode{});
    world.insert_resource(engine::Clipboard{});
    map::storage::Map map;
    // An entity with no components is enough: the attack test counts target squares, not what they
    // are attached to.
    map.add_agent(kBob, world.spawn());
    world.insert_resource(std::move(map));
    world.add_observer<OpenThingMenu>(thing_menu::on_open_thing_menu);
    world.add_observer<ContextMenuPicked>(thing_menu::on_thing_menu_picked);
    world.add_observer<network::events::RemoveAgent>(
        thing_menu::close_thing_menu_when_its_agent_leaves);
    world.add_observer<thing_menu::CopyToClipboard>(thing_menu::on_copy_to_clipboard);
    intents = test_support::record_events<InteractionIntent>(world);
    sent = test_support::record_events<network::systems::SendMessage>(world);
  }

  // Opens the menu of `event` and gives its root.
  engine::Entity open(OpenThingMenu event) {
    // Menus already open are remembered, so that the new one can be told from them when a test
    // opens two.
    const auto before = world.query<engine::Entity>(engine::With<ThingMenu>{}).entities();
    world.trigger(std::move(event));
    world.flush();
    for (engine::Entity e : world.query<engine::Entity>(engine::With<ThingMenu>{}).entities())
      if (std::find(before.begin(), before.end(), e) == before.end()) return e;
    // Reached when no menu appeared. Tests that depend on the menu check that the root is alive.
    return engine::Entity::null();
  }

  // The menu's entries in order, "-" for a separator line.
  std::vector<std::string> labels(engine::Entity root) {
    std::vector<std::string> out;
    // at(0) throws when the root has no panel, so a broken menu fails the test here instead of
    // passing as an empty one.
    const auto kids = world.children(
        test_support::find_below<game_ui::context_menu::ContextMenuPanel>(world, root).at(0));
    if (!kids) return out;
    for (engine::Entity line : *kids) {
      if (world.has<ContextMenuSeparator>(line)) {
        out.push_back("-");
      } else if (world.has<ContextMenuRow>(line)) {
        // A row's label is its first child; reading it needs at least one child with text.
        out.push_back(world.get<engine::ui::UiText>((*world.children(line))[0])->text);
      }
    }
    return out;
  }

  // The value is the index of the line in the menu, with separators counted.
  void pick(engine::Entity root, std::size_t value) {
    world.trigger(ContextMenuPicked{root, value});
    world.flush();
  }

  // Picks the entry labelled `label`.
  void pick(engine::Entity root, const std::string& label) {
    // The position among the labels can serve as the value because separators take up an index in
    // both lists. For "Look", "Use", "-", "Attack" the label "Attack" gives 3.
    const auto all = labels(root);
    const auto at = std::find(all.begin(), all.end(), label);
    // Returns from this helper alone; the calling test goes on with the failure recorded and
    // nothing picked.
    ASSERT_NE(at, all.end()) << label;
    pick(root, static_cast<std::size_t>(at - all.begin()));
  }

  void set_target(std::optional<AgentId> agent) {
    // The 5 is an arbitrary start for the counter, which lets a test see whether a pick has raised
    // it.
    world.res_mut<CombatTarget>().edit() = CombatTarget{agent, 5};
  }
};

TEST(ThingMenu, EntriesFollowTheItemTheCreatureAndTheTarget) {
  // Attack is offered for creatures and other players, not for merchants or the own character, but
  // Stop Attack appears for whichever agent is the current target. With AgentId{8} as target,
  // Bob's menu still says "Attack". A message can be sent to other players alone, and the name can
  // be copied whenever there is an agent.
  const struct {
    const char* name;
    OpenThingMenu event;
    std::optional<AgentId> target;
    std::vector<std::string> labels;
  } cases[] = {
      {"an item of no use", thing(std::nullopt), std::nullopt, {"Look"}},
      {"a container", thing(UseKind::Open), std::nullopt, {"Look", "Open"}},
      {"a multiuse item", thing(UseKind::UseWith), std::nullopt, {"Look", "Use with ..."}},
      {"a usable item", thing(UseKind::Use), std::nullopt, {"Look", "Use"}},
      {"the own character",
       thing(UseKind::Use, agent_of(AgentKind::Player, true)),
       std::nullopt,
       {"Look", "Use", "-", "Copy Name"}},
      {"the own character as the target",
       thing(std::nullopt, agent_of(AgentKind::Player, true)),
       kBob,
       {"Look", "-", "Stop Attack", "-", "Copy Name"}},
      {"a merchant",
       thing(UseKind::Open, agent_of(AgentKind::Npc)),
       std::nullopt,
       {"Look", "Open", "-", "Copy Name"}},
      {"a merchant being attacked",
       thing(std::nullopt, agent_of(AgentKind::Npc)),
       kBob,
       {"Look", "-", "Stop Attack", "-", "Copy Name"}},
      {"another player",
       thing(std::nullopt, agent_of(AgentKind::Player)),
       AgentId{8},
       {"Look", "-", "Attack", "Message to Bob", "-", "Copy Name"}},
      {"another player being attacked",
       thing(std::nullopt, agent_of(AgentKind::Player)),
       kBob,
       {"Look", "-", "Stop Attack", "Message to Bob", "-", "Copy Name"}},
      {"a creature",
       thing(std::nullopt, agent_of(AgentKind::Creature)),
       std::nullopt,
       {"Look", "-", "Attack", "-", "Copy Name"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld w;
    w.set_target(c.target);
    const engine::Entity root = w.open(c.event);
    ASSERT_TRUE(w.world.alive(root));
    EXPECT_EQ(w.labels(root), c.labels);
    // One action per entry, none for a line.
    const auto& actions = w.world.get<ThingMenu>(root)->actions;
    // Asserted before the loop, which reads both lists with one index. A separator holds an empty
    // action, so that the indexes of the entries after it stay right.
    ASSERT_EQ(actions.size(), c.labels.size());
    for (std::size_t i = 0; i < actions.size(); ++i)
      EXPECT_EQ(actions[i].has_value(), c.labels[i] != "-") << i;
  }
}

TEST(ThingMenu, OpensAtThePointerWithASnapshotOfTheThing) {
  MenuWorld w;
  const engine::Entity root = w.open(thing(UseKind::Open, agent_of(AgentKind::Creature), kInBag));
  const auto panel =
      test_support::find_below<game_ui::context_menu::ContextMenuPanel>(w.world, root);
  const auto& style = w.world.get<engine::ui::Node>(panel.at(0))->style;
  // The pointer position from the event becomes the panel's offset: 40 from the left, 60 from the
  // top.
  EXPECT_EQ(style.left, engine::ui::Length::px(40));
  EXPECT_EQ(style.top, engine::ui::Length::px(60));
  // The menu keeps its own copy of the thing, so a later pick does not depend on what is under the
  // pointer by then.
  const auto& menu = *w.world.get<ThingMenu>(root);
  EXPECT_EQ(menu.window, WindowId{9});
  EXPECT_EQ(menu.location, kInBag);
  EXPECT_EQ(menu.item_id, kItem);
  EXPECT_EQ(menu.use_kind, UseKind::Open);
  ASSERT_TRUE(menu.agent);
  EXPECT_EQ(menu.agent->id, kBob);
}

TEST(ThingMenu, LookAndUsePicks) {
  const struct {
    const char* name;
    OpenThingMenu event;
    std::string pick;
    std::vector<InteractionIntent> intents;
    bool targeting;
  } cases[] = {
      {"look", thing(UseKind::Use), "Look", {{InteractionIntent::Look{kOnTile}}}, false},
      {"use",
       thing(UseKind::Use),
       "Use",
       {{InteractionIntent::Use{kItem, kOnTile, std::nullopt}}},
       false},
      {"open in a container window reuses it",
       thing(UseKind::Open, std::nullopt, kInBag),
       "Open",
       {{InteractionIntent::Use{kItem, kInBag, WindowId{9}}}},
       false},
      {"open on a tile opens a new window",
       thing(UseKind::Open),
       "Open",
       {{InteractionIntent::Use{kItem, kOnTile, std::nullopt}}},
       false},
      {"use with waits for a target", thing(UseKind::UseWith), "Use with ...", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld w;
    w.pick(w.open(c.event), c.pick);
    EXPECT_EQ(*w.intents, c.intents);
    EXPECT_TRUE(w.sent->empty());
    const auto& mode = w.world.res<InteractionMode>();
    // Has to be an assertion: std::get throws if the mode holds another alternative.
    ASSERT_EQ(mode.is_targeting(), c.targeting);
    if (c.targeting) {
      EXPECT_EQ(std::get<InteractionMode::Targeting>(mode.value),
                (InteractionMode::Targeting{TargetingKind::UseWith, kItem.value, kOnTile}));
    }
  }
}

TEST(ThingMenu, AttackAndStopAttackChangeTheCombatTarget) {
  MenuWorld w;
  const engine::Entity menu = w.open(thing(std::nullopt, agent_of(AgentKind::Creature)));
  w.pick(menu, "Attack");
  // The combat target changes at once, without waiting for an answer, and its counter rises to 1.
  // The same number goes into the intent, which ties the request to this change.
  EXPECT_EQ(w.world.res<CombatTarget>(), (CombatTarget{kBob, 1}));
  ASSERT_EQ(w.world.query<engine::Entity>(engine::With<player::target::TargetSquare>{}).count(),
            1U);

  // A new menu is needed, as the entries are chosen on opening; with Bob now the target it offers
  // "Stop Attack". Stopping raises the counter again, to 2, and removes the square.
  w.pick(w.open(thing(std::nullopt, agent_of(AgentKind::Creature))), "Stop Attack");
  EXPECT_EQ(w.world.res<CombatTarget>(), (CombatTarget{std::nullopt, 2}));
  EXPECT_EQ(*w.intents,
            (std::vector<InteractionIntent>{{InteractionIntent::Attack{1, kBob}},
                                            {InteractionIntent::Attack{2, std::nullopt}}}));
  EXPECT_EQ(w.world.query<engine::Entity>(engine::With<player::target::TargetSquare>{}).count(),
            0U);
}

TEST(ThingMenu, StopAttackAfterTheTargetChangedDoesNothing) {
  MenuWorld w;
  w.set_target(kBob);
  const engine::Entity menu = w.open(thing(std::nullopt, agent_of(AgentKind::Creature)));
  // The open menu still offers to stop the attack on Bob, but the target is now someone else.
  // Carrying it out would end an attack the player did not mean, so the pick has to compare the
  // target again.
  w.set_target(AgentId{8});
  w.pick(menu, "Stop Attack");
  // The counter staying at 5 shows that the target was not even rewritten with the same agent.
  EXPECT_EQ(w.world.res<CombatTarget>(), (CombatTarget{AgentId{8}, 5}));
  EXPECT_TRUE(w.intents->empty());
}

TEST(ThingMenu, MessageAsksTheServerForAPrivateConversation) {
  MenuWorld w;
  w.pick(w.open(thing(std::nullopt, agent_of(AgentKind::Player))), "Message to Bob");
  ASSERT_EQ(w.sent->size(), 1U);
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(network::messages::GameMessageCodec{}.encode(w.sent->at(0).message, frame));
  // The first two bytes are the length of what follows, low byte first: 16 and the three letters
  // make 4.
  EXPECT_EQ(frame, (std::vector<std::uint8_t>{4, 0, 16, 'B', 'o', 'b'}));
}

TEST(ThingMenu, CopyNamePutsTheNameOnTheClipboard) {
  MenuWorld w;
  w.pick(w.open(thing(std::nullopt, agent_of(AgentKind::Npc))), "Copy Name");
  EXPECT_EQ(w.world.res<engine::Clipboard>().text(), "Bob");
}

TEST(ThingMenu, ARefusedOrMissingClipboardIsOnlyLogged) {
  MenuWorld w;
  // Reading still works with this backend; writing fails with a reason, which should appear in the
  // log.
  w.world.res_mut<engine::Clipboard>().edit().set_backend(
      [] { return std::string(); },
      [](const std::string&) -> std::expected<void, std::string> {
        return std::unexpected(std::string("no owner of the selection"));
      });
  support::LogCapture log;
  w.world.trigger(thing_menu::CopyToClipboard{"Bob"});
  // Now the resource itself is missing, a different path from a failed write. The handler must log
  // this too and not require the resource.
  w.world.remove_resource<engine::Clipboard>();
  w.world.trigger(thing_menu::CopyToClipboard{"Bob"});
  EXPECT_EQ(log.texts("player::interaction::thing_menu", spdlog::level::warn),
            (std::vector<std::string>{"could not copy to the clipboard: no owner of the selection",
                                      "could not copy to the clipboard: there is no clipboard"}));
}

TEST(ThingMenu, PicksThatDoNothing) {
  MenuWorld w;
  // A known text, so that an unwanted copy would show.
  w.world.res_mut<engine::Clipboard>().edit().set_text("before");
  const engine::Entity menu = w.open(thing(UseKind::Use, agent_of(AgentKind::Creature)));
  // The entries are Look 0, Use 1, a separator 2, Attack 3, a separator 4 and Copy Name 5. So 2
  // has an empty action and 99 has none, while 0 would be a look if the picked root were not
  // checked.
  w.pick(menu, 2);             // the line under the item's entries
  w.pick(menu, 99);            // past the last entry
  w.pick(w.world.spawn(), 0);  // another menu
  EXPECT_TRUE(w.intents->empty());
  EXPECT_TRUE(w.sent->empty());
  EXPECT_EQ(w.world.res<CombatTarget>(), CombatTarget{});
  EXPECT_EQ(w.world.res<engine::Clipboard>().text(), "before");
}

TEST(ThingMenu, ClosesWhenItsCreatureLeavesTheView) {
  MenuWorld w;
  const engine::Entity of_bob = w.open(thing(std::nullopt, agent_of(AgentKind::Creature)));
  // Looked up while the menu is alive, as it could not be found below the root once that is gone.
  const auto panel =
      test_support::find_below<game_ui::context_menu::ContextMenuPanel>(w.world, of_bob);
  // Two menus at once only here: the toolkit would close the older one.
  const engine::Entity of_tile = w.open(thing(UseKind::Use));
  // Another agent leaving must not close Bob's menu.
  w.world.trigger(network::events::RemoveAgent{{AgentId{8}}});
  w.world.flush();
  EXPECT_TRUE(w.world.alive(of_bob));
  w.world.trigger(network::events::RemoveAgent{{kBob}});
  w.world.flush();
  EXPECT_FALSE(w.world.alive(of_bob));
  // The panel has to go with the root, or it would stay on screen with nothing to handle its
  // picks.
  EXPECT_FALSE(w.world.alive(panel.at(0)));
  // A menu without an agent has nobody whose leaving could close it.
  EXPECT_TRUE(w.world.alive(of_tile));
}

}  // namespace
