/*
 * Checks when a started "use with" is given up because its item is gone, how the mouse cursor
 * follows the interaction mode, and how item flags decide the kind of use. The fixture connects
 * four observers to network events; a test sets a mode, triggers one event and sees whether
 * targeting survived. The mode lives in the InteractionMode resource, which the cursor test also
 * edits directly before running its sync object. The flag test needs no world at all.
 */
#include "player/interaction/mode.hpp"

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>
#include <engine/window/plugin.hpp>

#include "network/events.hpp"
#include "player/interaction/use_kind.hpp"
#include "support/log_capture.hpp"

namespace {

using items::item::InventorySlot;
using items::item::ItemId;
using player::interaction::mode::InteractionMode;
using player::interaction::mode::ItemLocation;
using player::interaction::mode::TargetingKind;
using Entry = std::optional<std::pair<ItemId, std::uint8_t>>;

// The id being used in each targeting mode; an update keeps the mode when this id is still at the
// source.
constexpr std::uint16_t kUsed = 42;

InteractionMode targeting(TargetingKind kind, ItemLocation source) {
  return {InteractionMode::Targeting{kind, kUsed, source}};
}

class TargetingObservers : public ::testing::Test {
 protected:
  TargetingObservers() {
    namespace mode = player::interaction::mode;
    world.add_observer<network::events::TileChanged>(mode::on_targeting_tile_changed);
    world.add_observer<network::events::UpdateContainer>(mode::on_targeting_container_updated);
    world.add_observer<network::events::ContainerClosed>(mode::on_targeting_container_closed);
    world.add_observer<network::events::IventorySlotUpdated>(mode::on_targeting_inventory_updated);
  }

  // Sets `mode`, triggers `event` and tells whether the mode is still what it was.
  template <class E>
  bool kept(const InteractionMode& mode, E event) {
    // Replaces the resource, so a mode ended by an earlier call does not leak into this one and
    // one world can serve a whole test.
    world.insert_resource(mode);
    world.trigger(std::move(event));
    // Read without a flush, so the observers have to change the mode while the event is being
    // handled. Comparing the variant's alternative is enough here, as giving up means leaving
    // Targeting.
    return world.res<InteractionMode>().is_targeting() == mode.is_targeting() &&
           world.res<InteractionMode>().value.index() == mode.value.index();
  }

  static network::events::TileChanged tile(map::position::Position p, std::vector<Entry> entries) {
    network::events::TileChanged event;
    event.position = p;
    // Copies gaps too: an empty entry keeps its place, which the test of absent entries depends
    // on.
    for (std::size_t i = 0; i < entries.size(); ++i) event.items[i] = entries[i];
    return event;
  }
  static network::events::UpdateContainer container(std::uint16_t id,
                                                    std::vector<std::uint16_t> items) {
    network::events::UpdateContainer event;
    event.container_id = {id};
    for (auto item : items) event.items.emplace_back(ItemId{item}, 1);
    return event;
  }

  engine::World world;
};

TEST_F(TargetingObservers, TileUpdatesLookAtTheNthPresentItem) {
  const map::position::Position at{100, 100, 7};
  // Index 2 counts from 0 and means the third item present, not the third entry of the event.
  const auto mode = targeting(TargetingKind::UseWith, {ItemLocation::Tile{at, 2}});
  const Entry ground{{ItemId{1}, 1}};
  const Entry used{{ItemId{kUsed}, 1}};
  const Entry other{{ItemId{7}, 1}};
  struct Case {
    const char* name;
    map::position::Position position;
    std::vector<Entry> items;
    bool kept;
  };
  // With a gap at entry 1, the used item sits in entry 3 but is still the third present one, so
  // targeting goes on. In the last case it is on the tile too, but pushed to fourth place with id
  // 7 at index 2, and that ends it: the place counts, not mere presence.
  const std::vector<Case> cases = {
      {"another floor", {100, 100, 6}, {}, true},
      {"the same id third", at, {ground, ground, used}, true},
      {"absent entries are skipped", at, {ground, std::nullopt, ground, used}, true},
      {"only two items", at, {ground, used}, false},
      {"another id third", at, {ground, ground, other, used}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(kept(mode, tile(c.position, c.items)), c.kept) << c.name;
}

TEST_F(TargetingObservers, ContainerUpdatesAndClosings) {
  // Slot 2 of container 5. A list of two items ends before that slot, which counts as gone just
  // like a different id in it.
  const auto mode = targeting(TargetingKind::UseWith, {ItemLocation::Container{5, 2}});
  EXPECT_TRUE(kept(mode, container(5, {1, 2, kUsed})));
  EXPECT_FALSE(kept(mode, container(5, {1, 2})));
  EXPECT_FALSE(kept(mode, container(5, {1, 2, 3})));
  // Container 6 no longer has a slot 2, but updates and closings of other containers must not
  // matter.
  EXPECT_TRUE(kept(mode, container(6, {})));
  EXPECT_TRUE(kept(mode, network::events::ContainerClosed{{{6}}}));
  EXPECT_FALSE(kept(mode, network::events::ContainerClosed{{{5}}}));
}

TEST_F(TargetingObservers, EquipmentUpdates) {
  const auto mode =
      targeting(TargetingKind::UseWith, {ItemLocation::Inventory{InventorySlot::Ring}});
  using Slot = network::events::IventorySlotUpdated;
  // An emptied slot ends targeting only if it is the source slot; here it is the head while the
  // item is a ring.
  EXPECT_TRUE(kept(mode, Slot{{InventorySlot::Head, std::nullopt}}));
  EXPECT_TRUE(kept(mode, Slot{{InventorySlot::Ring, ItemId{kUsed}}}));
  EXPECT_FALSE(kept(mode, Slot{{InventorySlot::Ring, ItemId{3}}}));
  EXPECT_FALSE(kept(mode, Slot{{InventorySlot::Ring, std::nullopt}}));
}

TEST_F(TargetingObservers, OtherModesAreNeverEnded) {
  const map::position::Position at{100, 100, 7};
  // The tile and container sources are ones the events below empty or close. What protects these
  // modes is therefore their kind, or a source with no place to watch, and not a mismatch of
  // position or id.
  const std::vector<InteractionMode> modes = {
      targeting(TargetingKind::Spell, {ItemLocation::Tile{at, 0}}),
      targeting(TargetingKind::PickObject, {ItemLocation::Container{5, 0}}),
      targeting(TargetingKind::UseWith, {ItemLocation::Unspecified{}}),
      {InteractionMode::Dragging{true, {}, {ItemLocation::Container{5, 0}}}},
  };
  for (const auto& mode : modes) {
    EXPECT_TRUE(kept(mode, tile(at, {})));
    EXPECT_TRUE(kept(mode, container(5, {})));
    EXPECT_TRUE(kept(mode, network::events::ContainerClosed{{{5}}}));
    EXPECT_TRUE(
        kept(mode, network::events::IventorySlotUpdated{{InventorySlot::Head, std::nullopt}}));
  }
}

TEST(TargetingCursor, CrosshairOnlyWhileTargetingWrittenOnChange) {
  engine::World world;
  world.insert_resource(engine::PrimaryWindow{});
  world.insert_resource(InteractionMode{});
  // Remembers the last state between calls, so one object has to serve the whole test; a new one
  // would not know that targeting was on.
  player::interaction::mode::SyncTargetingCursor sync;
  support::LogCapture log;
  const auto lines = [&] { return log.texts("player::interaction::mode", spdlog::level::info); };

  // Starting without targeting is no change and must log nothing.
  sync(world);
  EXPECT_TRUE(lines().empty());
  world.res_mut<InteractionMode>().edit() =
      targeting(TargetingKind::Spell, {ItemLocation::Unspecified{}});
  sync(world);
  EXPECT_EQ(world.res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Crosshair);
  // Another kind of targeting is no change.
  world.res_mut<InteractionMode>().edit() =
      targeting(TargetingKind::UseWith, {ItemLocation::Unspecified{}});
  sync(world);
  world.res_mut<InteractionMode>().edit() = InteractionMode{};
  sync(world);
  // Runs a second time on an unchanged mode, which must not add a line to the log.
  sync(world);
  EXPECT_EQ(world.res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Default);
  // Five syncs give two lines, one for each switch of the state.
  EXPECT_EQ(lines(), (std::vector<std::string>{"Is targeting: true. Last active: false",
                                               "Is targeting: false. Last active: true"}));
}

TEST(UseKind, FromTheConfigurationFlags) {
  using items::item::ItemFlag;
  using player::interaction::use_kind::UseKind;
  // Ordered by precedence: Multiuse wins over a container, and a container over a plain use.
  // IsContainer without Usable gives no kind of use, so the flag alone does not make an item one
  // that can be opened.
  const std::vector<std::pair<std::vector<ItemFlag>, std::optional<UseKind>>> cases = {
      {{ItemFlag::Multiuse, ItemFlag::Usable, ItemFlag::IsContainer}, UseKind::UseWith},
      {{ItemFlag::Usable, ItemFlag::IsContainer}, UseKind::Open},
      {{ItemFlag::Usable}, UseKind::Use},
      {{ItemFlag::IsContainer}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [flags, kind] : cases) {
    items::item::ItemConfig config;
    config.flags = flags;
    EXPECT_EQ(player::interaction::use_kind::use_kind_of(config), kind);
  }
}

}  // namespace
