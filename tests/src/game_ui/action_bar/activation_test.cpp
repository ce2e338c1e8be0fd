/*
 * Checks what activating an action bar slot causes, for spells and items with each kind of aim.
 * The fixture builds a bare world with the resources the handler reads, registers the handler as
 * an observer, and records the casts, intents and refusal messages that come out. A test stores an
 * action in a slot, triggers the activation, flushes, and compares the records and the interaction
 * mode. An activation ends a running targeting first; a crosshair aim then starts a new one and
 * sends no request.
 */
#include "game_ui/action_bar/activation.hpp"

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>

#include "core/text.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/components.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/spells.hpp"
#include "player/target.hpp"

namespace {

using agent::components::AgentId;
using core::spells::SpellTarget;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::ActionSlotActivated;
using game_ui::action_bar::state::Aim;
using game_ui::action_bar::state::SlotAction;
using items::item::ItemId;
using map::position::Position;
using player::interaction::intent::InteractionIntent;
using player::interaction::mode::InteractionMode;
using player::interaction::mode::ItemLocation;
using player::interaction::mode::TargetingKind;
using player::spells::CastSpellRequested;

// The two creatures differ in id and in tile, so an expected request shows which of them was used.
constexpr AgentId kOwn{{10}};
constexpr AgentId kFoe{{20}};
constexpr Position kOwnTile{100, 100, 7};
constexpr Position kFoeTile{102, 100, 7};

// What one activation caused, as comparable text.
struct Effects {
  // Spell id and target as text, such as "5 None" or "5 Agent(AgentId(10))".
  std::vector<std::string> casts;
  std::vector<InteractionIntent> intents;
  std::vector<std::string> messages;
};

// The recording observers capture this, so an object must stay where it was built: a copy or move
// would leave them writing to the old one.
struct ActivationWorld {
  engine::World world;
  Effects seen;

  // With own false there is no player entity. With foe_known false the map has no entry for the
  // other creature, although it can still be set as the combat target.
  explicit ActivationWorld(bool own = true, bool foe_known = true) {
    world.insert_resource(ActionBar{});
    world.insert_resource(InteractionMode{});
    world.insert_resource(player::target::CombatTarget{});
    map::storage::Map map;
    auto top = std::make_shared<items::item::ItemConfig>();
    top->id = ItemId{77};
    // Two items lie on the own tile: one without a configuration at index 0, and id 77 on top at
    // index 1. A use on this tile must name 77 and index 1. The other creature's tile gets no
    // items.
    map.tiles[kOwnTile].items = {std::make_shared<items::item::Item>(items::item::Item{nullptr, 1}),
                                 std::make_shared<items::item::Item>(items::item::Item{top, 1})};
    if (own) world.spawn(player::components::Player{kOwn}, kOwnTile);
    if (foe_known) map.agent_entities.emplace(kFoe, world.spawn(kFoeTile));
    // The map is moved into the world once it is filled, so tiles and creatures have to be added
    // above this line.
    world.insert_resource(std::move(map));
    world.add_observer<game_ui::action_bar::state::ActionSlotActivated>(
        game_ui::action_bar::activation::on_action_slot_activated);
    world.add_observer<CastSpellRequested>(
        [this](engine::World&, engine::On<CastSpellRequested>& e) {
          // No slot action carries a spell parameter, so each cast has to arrive without one.
          EXPECT_FALSE(e->param);
          seen.casts.push_back(fmt::format("{} {}", e->spell_id, e->target));
        });
    world.add_observer<InteractionIntent>([this](engine::World&, engine::On<InteractionIntent>& e) {
      seen.intents.push_back(e.event());
    });
    world.add_observer<network::events::ShowTextMessage>(
        [this](engine::World&, engine::On<network::events::ShowTextMessage>& e) {
          // Messages caused by an activation are refusals; the type is checked here, so the cases
          // list just their text.
          EXPECT_EQ(e->message_type, core::text::TextMessageType::ActionDenied);
          seen.messages.push_back(e->text);
        });
  }
  // Sets the target's id without asking the map, which makes a target that the map does not know
  // possible.
  void attack(AgentId id) { world.res_mut<player::target::CombatTarget>().edit().agent = id; }
  // The flush applies what the handler queued, so the records are complete when this returns.
  void activate(std::uint16_t slot) {
    world.trigger(ActionSlotActivated{slot});
    world.flush();
  }
};

// The used item is known by its id and not by a place, so its location stays unspecified; the tile
// and index say what it is used on.
InteractionIntent use_with(ItemId item, ItemId top, AgentId agent, Position at, std::size_t index) {
  return InteractionIntent{InteractionIntent::UseWith{item, top, agent,
                                                      ItemLocation{ItemLocation::Unspecified{}},
                                                      ItemLocation{ItemLocation::Tile{at, index}}}};
}

// The three flags set up the world and the remaining fields are the expected outcome. An empty
// targeting means that the mode must be Normal afterwards.
struct Case {
  const char* name;
  SlotAction action;
  bool own;
  bool attacking;
  bool foe_known;
  std::vector<std::string> casts;
  std::vector<InteractionIntent> intents;
  std::vector<std::string> messages;
  std::optional<InteractionMode::Targeting> targeting;
};

TEST(ActivateSlot, TurnsEachActionAndAimIntoItsRequest) {
  const SlotAction::Spell spell{5, std::nullopt};
  const auto spell_at = [](Aim aim) { return SlotAction{SlotAction::Spell{5, aim}}; };
  const auto item_at = [](std::optional<Aim> aim) {
    return SlotAction{SlotAction::Item{ItemId{266}, aim}};
  };
  const std::vector<std::string> no_target{"You have no target."};
  // A missing target, whether unset or unknown to the map, gives a message, but a missing own
  // creature is passed over silently. Item 266 on yourself gives top item 77 at index 1; on the
  // target's bare tile it gives item 0 at index 0. Crosshair cases expect no request at all, just
  // the targeting mode that carries the spell or item id.
  const std::vector<Case> cases = {
      {"spell without aim, also while attacking",
       SlotAction{spell},
       true,
       true,
       true,
       {"5 None"},
       {},
       {},
       {}},
      {"spell on yourself",
       spell_at(Aim::Yourself),
       true,
       false,
       false,
       {"5 Agent(AgentId(10))"},
       {},
       {},
       {}},
      {"spell on yourself without own creature",
       spell_at(Aim::Yourself),
       false,
       false,
       false,
       {},
       {},
       {},
       {}},
      {"spell on the target",
       spell_at(Aim::Target),
       true,
       true,
       true,
       {"5 Agent(AgentId(20))"},
       {},
       {},
       {}},
      {"spell without a target", spell_at(Aim::Target), true, false, true, {}, {}, no_target, {}},
      {"spell on a target the map lost",
       spell_at(Aim::Target),
       true,
       true,
       false,
       {},
       {},
       no_target,
       {}},
      {"spell with crosshair",
       spell_at(Aim::Crosshair),
       true,
       true,
       true,
       {},
       {},
       {},
       InteractionMode::Targeting{TargetingKind::Spell, 5,
                                  ItemLocation{ItemLocation::Unspecified{}}}},
      {"item by itself",
       item_at(std::nullopt),
       true,
       true,
       true,
       {},
       {InteractionIntent{InteractionIntent::Use{
           ItemId{266}, ItemLocation{ItemLocation::Unspecified{}}, std::nullopt}}},
       {},
       {}},
      {"item on yourself uses the top item of the own tile",
       item_at(Aim::Yourself),
       true,
       false,
       false,
       {},
       {use_with(ItemId{266}, ItemId{77}, kOwn, kOwnTile, 1)},
       {},
       {}},
      {"item on the target's bare tile",
       item_at(Aim::Target),
       true,
       true,
       true,
       {},
       {use_with(ItemId{266}, ItemId{0}, kFoe, kFoeTile, 0)},
       {},
       {}},
      {"item without a target", item_at(Aim::Target), true, false, false, {}, {}, no_target, {}},
      {"item with crosshair",
       item_at(Aim::Crosshair),
       true,
       false,
       false,
       {},
       {},
       {},
       InteractionMode::Targeting{TargetingKind::UseWith, 266,
                                  ItemLocation{ItemLocation::Unspecified{}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that records and mode do not carry over from the one before.
    ActivationWorld w(c.own, c.foe_known);
    if (c.attacking) w.attack(kFoe);
    // The slot number has no meaning of its own; it must be the one activated on the next line.
    w.world.res_mut<ActionBar>().edit().set_action(4, c.action);
    w.activate(4);
    EXPECT_EQ(w.seen.casts, c.casts);
    EXPECT_EQ(w.seen.intents, c.intents);
    EXPECT_EQ(w.seen.messages, c.messages);
    const auto& mode = w.world.res<InteractionMode>();
    if (c.targeting) {
      // Checked first because std::get throws when the mode holds another alternative.
      ASSERT_TRUE(mode.is_targeting());
      EXPECT_EQ(std::get<InteractionMode::Targeting>(mode.value), *c.targeting);
    } else {
      EXPECT_TRUE(std::holds_alternative<InteractionMode::Normal>(mode.value));
    }
  }
}

TEST(ActivateSlot, EndsTargetingFirstAlsoForAnEmptySlot) {
  ActivationWorld w;
  const InteractionMode::Targeting picking{TargetingKind::PickObject, 3,
                                           ItemLocation{ItemLocation::Unspecified{}}};
  w.world.res_mut<InteractionMode>().edit().value = picking;
  // Nothing was stored in slot 9, so ending the targeting is all that may happen.
  w.activate(9);
  EXPECT_TRUE(
      std::holds_alternative<InteractionMode::Normal>(w.world.res<InteractionMode>().value));
  EXPECT_TRUE(w.seen.casts.empty() && w.seen.intents.empty() && w.seen.messages.empty());

  // A crosshair slot starts its own targeting in place of the running one.
  w.world.res_mut<InteractionMode>().edit().value = picking;
  // The running targeting picks an object and the slot aims a spell, so the kind read below tells
  // the new targeting from the old one.
  w.world.res_mut<ActionBar>().edit().set_action(1,
                                                 SlotAction{SlotAction::Spell{8, Aim::Crosshair}});
  w.activate(1);
  EXPECT_EQ(std::get<InteractionMode::Targeting>(w.world.res<InteractionMode>().value).kind,
            TargetingKind::Spell);
}

TEST(ActivateSlot, HandlesTwoActivationsOfOneFrameInTurn) {
  ActivationWorld w;
  w.world.res_mut<ActionBar>().edit().set_action(0, SlotAction{SlotAction::Spell{1, std::nullopt}});
  w.world.res_mut<ActionBar>().edit().set_action(1, SlotAction{SlotAction::Spell{2, std::nullopt}});
  // Both activations are queued and handled within one flush, in the order they were queued. Slot
  // 1 goes first and holds spell 2, so the casts are 2 and then 1; going by slot number would give
  // the reverse.
  w.world.commands().trigger(ActionSlotActivated{1});
  w.world.commands().trigger(ActionSlotActivated{0});
  w.world.flush();
  EXPECT_EQ(w.seen.casts, (std::vector<std::string>{"2 None", "1 None"}));
}

}  // namespace
