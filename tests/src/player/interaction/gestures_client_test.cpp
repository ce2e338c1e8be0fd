// The gestures in the whole client, headless: the real in-game screen, the
// pointer fed through the input plugin, the picking, and the hover state
// between them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/input.hpp>
#include <engine/testing/wait.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

#include "agent/components.hpp"
#include "core/game_state.hpp"
#include "core/items.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/window/components.hpp"
#include "items/container.hpp"
#include "items/ui_item.hpp"
#include "map/minimap.hpp"
#include "map/position.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/components.hpp"
#include "player/hover_feedback.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/pathfinding.hpp"
#include "src/headless_client.hpp"
#include "support/world_queries.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

using map::position::Position;
using player::interaction::hover::MouseHoverState;
using player::interaction::intent::InteractionIntent;

// Brings the client from start-up into the game with a player at a known place and records each
// intent from then on. Each test builds its own, so no pointer or drag state carries over.
struct InGameClient {
  client_tests::HeadlessClient client;
  engine::Entity player;
  // Shared with the observer that fills it, so it grows while the test runs and can be compared at
  // any time.
  std::shared_ptr<std::vector<InteractionIntent>> intents;

  InGameClient() {
    world().insert_resource(map::minimap::MinimapFolder{client.log_folder.path() / "minimap"});
    // Logical and physical sizes are equal, so one layout unit is one pixel.
    world().insert_resource(engine::PrimaryWindow{
        .width = 1280, .height = 720, .physical_width = 1280, .physical_height = 720});
    // The client must have reached the login screen before it is sent into the game. A fatal
    // assertion cannot be used in a constructor, so this one only records the failure.
    EXPECT_TRUE(engine::testing::step_until(
        client.t, [&] { return state() == core::GameState::LoginScreen; }));
    client.enter(core::GameState::InGame);
    // The player stands on (100, 100, 7): its corner is drawn at (3200, -3200).
    player = world().spawn(Position{100, 100, 7}, player::components::Player{{5}},
                           engine::Transform{3200, -3200, 0});
    intents = test_support::record_events<InteractionIntent>(world());
    // The screen is laid out, the view sized from it, and laid out again.
    client.t.step_frames(3);
  }

  engine::World& world() { return client.world(); }
  core::GameState state() { return *engine::current_state<core::GameState>(world()); }
  const MouseHoverState& hover() { return world().res<MouseHoverState>(); }

  /// The middle of the game view and the width of one tile on it.
  std::pair<engine::ui::Point, float> view() {
    // The computed size is in physical pixels, and the inverse scale factor turns it into the
    // logical units the pointer uses. The view is fifteen tiles wide, so a width of 960 would give
    // 64 a tile.
    const auto view = client.single<game_ui::game_overlay::GameViewport>();
    const auto& node = *world().get<engine::ui::ComputedNode>(view);
    return {engine::testing::node_centre(world(), view),
            node.size.width * node.inverse_scale_factor / 15};
  }
};

TEST(GesturesInTheClient, AClickOnTheGameViewWalksToTheTileUnderThePointer) {
  InGameClient game;
  const auto [centre, tile] = game.view();
  // With a tile width of zero the click would land on the player's own tile, whatever the offset.
  ASSERT_GT(tile, 0);
  // Three tiles right and two up from the player at (100, 100) is (103, 98), as y grows downwards
  // on the map as well as on the screen.
  engine::testing::click_at(game.client.t, centre.x + 3 * tile, centre.y - 2 * tile);
  ASSERT_TRUE(game.hover().tile_position);
  EXPECT_EQ(*game.hover().tile_position, (Position{103, 98, 7}));
  ASSERT_EQ(game.intents->size(), 1U);
  EXPECT_EQ(game.intents->front(), (InteractionIntent{InteractionIntent::Walk{{103, 98, 7}}}));
  // The recorded intent is also acted on: the walk target exists and holds the same tile.
  const auto* walk = game.world().resource<player::pathfinding::AutoWalkTarget>();
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->position, (Position{103, 98, 7}));
}

TEST(GesturesInTheClient, TheOutlineFollowsTheHoveredTileAndHidesOffTheView) {
  InGameClient game;
  const auto [centre, tile] = game.view();
  engine::testing::hover_at(game.client.t, centre.x - tile, centre.y);
  // One more frame, because the outline is spawned first and placed afterwards.
  game.client.t.step();
  const auto outline = game.client.single<player::hover_feedback::HoverOutline>();
  ASSERT_FALSE(outline.is_null());
  // A tile is 32 units wide and world y points up. Tile 99 begins at 3168, and half a tile more is
  // 3184; row 100 begins at -3200, and half a tile down is -3216.
  const auto& at = *game.world().get<engine::Transform>(outline);
  // Tile (99, 100, 7): its centre.
  EXPECT_EQ(at.x, 3184.0F);
  EXPECT_EQ(at.y, -3216.0F);
  EXPECT_EQ(*game.world().get<engine::Visibility>(outline), engine::Visibility::Inherited);

  // The same outline entity stays alive and is only hidden, so the handle and the reference taken
  // above are still used.
  engine::testing::hover_at(game.client.t, 2, 2);  // over the left panel
  EXPECT_FALSE(game.hover().tile_position);
  EXPECT_EQ(*game.world().get<engine::Visibility>(outline), engine::Visibility::Hidden);
  // Hovering alone must not ask for anything.
  EXPECT_TRUE(game.intents->empty());
}

TEST(GesturesInTheClient, LeavingTheGameDropsTheOutlineAndTheHoverState) {
  InGameClient game;
  const auto [centre, tile] = game.view();
  engine::testing::hover_at(game.client.t, centre.x, centre.y);
  // Makes sure there is a hovered tile to lose; otherwise the checks after leaving would pass
  // without proving anything.
  ASSERT_TRUE(game.hover().tile_position);
  game.client.enter(core::GameState::LoginScreen);
  game.client.t.step();
  // The lookup gives a null entity when no outline is left.
  EXPECT_TRUE(game.client.single<player::hover_feedback::HoverOutline>().is_null());
  EXPECT_FALSE(game.hover().tile_position);
}

TEST(GesturesInTheClient, AnItemDraggedFromTheGameViewDropsIntoAContainerSlot) {
  namespace ids = make_assets::catalog::items;
  InGameClient game;
  // A crate on the grass east of the player.
  network::events::TileChanged crate;
  // The index in the items array is the place in the stack: grass at 0, the crate on top at 1. The
  // crate's count of 0 comes back as the amount in the expected move.
  crate.position = {101, 100, 7};
  crate.items[0] = {items::item::ItemId{ids::grass}, 0};
  crate.items[1] = {items::item::ItemId{ids::crate}, 0};
  game.world().trigger(crate);
  // Four slots with one stack of coins leave slot 2 empty, which makes it a free place for the
  // crate.
  network::events::OpenContainer open;
  open.container_id = {9};
  open.title = "Bag";
  open.items = {{items::item::ItemId{ids::gold_coin}, 3}};
  open.capacity = 4;
  game.world().trigger(open);
  // The window has to be built and laid out before the centre of a slot can be read.
  game.client.t.step_frames(3);
  engine::Entity slot;
  for (auto [e, s] : game.world().query<engine::Entity, const items::container::ContainerSlot>())
    if (s.index == 2) slot = e;
  // The entity starts out null and is set only if the loop finds slot 2.
  ASSERT_FALSE(slot.is_null());
  const auto to = engine::testing::node_centre(game.world(), slot);

  const auto [centre, side] = game.view();
  auto& t = game.client.t;
  // One tile width right of the centre is the crate's tile.
  engine::testing::hover_at(t, centre.x + side, centre.y);
  engine::testing::press_button(game.world());
  t.step();
  // The pointer glides onto the slot from below left, its icon following it.
  for (int i = 1; i <= 10; ++i) {
    // Runs from 0.1 to 1 in equal steps along the straight line from the crate to the slot, so the
    // last step ends on the slot's centre.
    const float k = static_cast<float>(i) / 10;
    engine::testing::hover_at(t, centre.x + side + (to.x - centre.x - side) * k,
                              centre.y + (to.y - centre.y) * k);
  }
  // It comes to rest a few pixels down and to the right, where the icon of
  // the last frame lies under it.
  engine::testing::hover_at(t, to.x + 4, to.y + 4);
  // Exactly one icon must follow the pointer, which shows that the drag is still under way just
  // before the release.
  ASSERT_EQ(game.world()
                .query<engine::Entity>(engine::With<items::ui_item::UiItemDragging>{})
                .entities()
                .size(),
            1U);
  engine::testing::release_button(game.world());
  t.step();
  // The whole crate moves: its count, as the server gave it.
  const InteractionIntent moved{
      InteractionIntent::MoveItem{0,
                                  items::item::ItemId{ids::crate},
                                  {player::interaction::mode::ItemLocation::Tile{{101, 100, 7}, 1}},
                                  {player::interaction::mode::ItemLocation::Container{9, 2}}}};
  // The whole list is compared, so a stray walk or a second move caused by the release would fail
  // too.
  EXPECT_EQ(*game.intents, std::vector<InteractionIntent>{moved});
}

// Grass east of the player with a crate on its first tile, and a bag of
// three gold coins in a window of the right-hand panel.
struct GroundAndBag : InGameClient {
  using Point = engine::ui::Point;
  // Both are read once after the layout has settled, and the tile helper measures from them.
  Point centre;
  float side = 0;

  GroundAndBag() {
    namespace ids = make_assets::catalog::items;
    // The range includes both ends, so x 100 to 103 get grass, with the crate on 101 alone. Tile
    // 103 stays bare grass and serves as the drop target on the ground.
    for (std::uint16_t x = 100; x <= 103; ++x) {
      network::events::TileChanged grass;
      grass.position = {x, 100, 7};
      grass.items[0] = {items::item::ItemId{ids::grass}, 0};
      if (x == 101) grass.items[1] = {items::item::ItemId{ids::crate}, 0};
      world().trigger(grass);
    }
    network::events::OpenContainer open;
    open.container_id = {9};
    open.title = "Bag";
    open.items = {{items::item::ItemId{ids::gold_coin}, 3}};
    open.capacity = 4;
    world().trigger(open);
    client.t.step_frames(3);
    // Only now does the view have its final size. An earlier reading would send the pointer to the
    // wrong tiles.
    std::tie(centre, side) = view();
  }

  /// The middle of the view's tile `dx` tiles east of the player.
  Point tile(float dx) { return {centre.x + dx * side, centre.y}; }
  // Looks the slot up anew on each call, because its place on the screen can change when the
  // window moves or is rebuilt.
  Point slot(std::size_t index) {
    for (auto [e, s] : world().query<engine::Entity, const items::container::ContainerSlot>())
      if (s.index == index) return engine::testing::node_centre(world(), e);
    // Fatal assertions return nothing and so cannot be used in a function with a result. The
    // failure is recorded and the origin is returned.
    ADD_FAILURE() << "no slot " << index;
    return {};
  }
  /// The middle of the bag window's title bar, left of its buttons.
  Point title() {
    // The window is found through the container's content, which refers to it by id. The title bar
    // wanted is the one whose parent window carries that id.
    std::optional<game_ui::window::WindowId> bag;
    for (auto [loot, ref] :
         world()
             .query<const items::container::LootContainerUI, const game_ui::window::UiWindowRef>())
      bag = ref.window;
    for (auto [e, bar] : world().query<engine::Entity, const game_ui::window::UIWindowTitleBar>()) {
      const auto* window = world().get<game_ui::window::UIWindow>(world().parent(e));
      if (window && bag && window->id == *bag) {
        const auto middle = engine::testing::node_centre(world(), e);
        return {middle.x - 20, middle.y};
      }
    }
    ADD_FAILURE() << "no title bar of the bag";
    return {};
  }

  // move and press only queue input, while rest_at and release also run a frame. The cases below
  // depend on this: whatever is queued between two frames reaches the client in a single one.
  void move(Point p) { engine::testing::move_pointer(world(), p.x, p.y); }
  void rest_at(Point p) { engine::testing::hover_at(client.t, p.x, p.y); }
  void press() { engine::testing::press_button(world()); }
  void release() {
    engine::testing::release_button(world());
    client.t.step();
  }
};

// Takes the amount first and then the item id, in the order MoveItem stores them.
InteractionIntent move_intent(std::uint8_t count, std::uint16_t id,
                              player::interaction::mode::ItemLocation from,
                              player::interaction::mode::ItemLocation to) {
  return InteractionIntent{
      InteractionIntent::MoveItem{count, items::item::ItemId{id}, std::move(from), std::move(to)}};
}

TEST(GesturesInTheClient, ADragTakesTheItemWhereTheButtonWentDown) {
  namespace ids = make_assets::catalog::items;
  using Location = player::interaction::mode::ItemLocation;
  const Location bag_slot_0{Location::Container{9, 0}};
  const Location ground{Location::Tile{{103, 100, 7}, 0}};
  // The cases vary how press and first motion fall into frames. In each, the item must come from
  // where the button went down, not from where the pointer is when the frame is processed.
  const struct {
    const char* name;
    std::function<void(GroundAndBag&)> gesture;
    InteractionIntent moved;
  } cases[] = {
      {"from the bag: pressed and moved onto the view in one frame",
       [](GroundAndBag& g) {
         // The pointer rests on the coins for a frame, but by the time the press is processed it
         // is already queued to be three tiles east.
         g.rest_at(g.slot(0));
         g.press();
         g.move(g.tile(3));
         g.client.t.step();
         // A last small motion puts the pointer over the dragged icon of the previous frame, which
         // must not hide the tile beneath.
         g.rest_at({g.tile(3).x + 2, g.tile(3).y + 2});
         g.release();
       },
       move_intent(3, ids::gold_coin, bag_slot_0, ground)},
      {"from the bag: the first motion a frame later leaves the slot at once",
       [](GroundAndBag& g) {
         g.rest_at(g.slot(0));
         g.press();
         // Unlike the case before, the press gets a frame of its own, and the next motion leaves
         // the slot in a single jump.
         g.client.t.step();
         g.rest_at(g.tile(3));
         g.rest_at({g.tile(3).x + 2, g.tile(3).y + 2});
         g.release();
       },
       move_intent(3, ids::gold_coin, bag_slot_0, ground)},
      {"from the ground: the pointer came, pressed and moved on in one frame",
       [](GroundAndBag& g) {
         // The hover state still names the player's tile when the button goes down on the crate's
         // tile, and the frame ends with the pointer further east. Neither of those may become the
         // source.
         g.rest_at(g.tile(0));
         g.move(g.tile(1));
         g.press();
         g.move(g.tile(2.5F));
         g.client.t.step();
         g.rest_at(g.slot(2));
         g.rest_at({g.slot(2).x + 4, g.slot(2).y + 4});
         g.release();
       },
       move_intent(0, ids::crate, Location{Location::Tile{{101, 100, 7}, 1}},
                   Location{Location::Container{9, 2}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GroundAndBag game;
    c.gesture(game);
    // A single move also shows that the release was not taken for a click on the ground.
    EXPECT_EQ(*game.intents, std::vector<InteractionIntent>{c.moved});
  }
}

TEST(GesturesInTheClient, OnlyAPressOnTheGameViewOrAnItemActs) {
  const InteractionIntent walk{InteractionIntent::Walk{{102, 100, 7}}};
  const struct {
    const char* name;
    std::function<void(GroundAndBag&)> gesture;
    std::vector<InteractionIntent> intents;
  } cases[] = {
      {"a click on the game view walks",
       [](GroundAndBag& g) {
         // The positive case: it proves that tile 2 answers to clicks, so the empty results below
         // mean something.
         g.rest_at(g.tile(2));
         g.press();
         g.release();
       },
       {walk}},
      {"a click on the bag's title",
       [](GroundAndBag& g) {
         g.rest_at(g.title());
         g.press();
         g.release();
       },
       {}},
      {"the bag dragged by its title and let go over the game view",
       [](GroundAndBag& g) {
         // Both points are taken before the drag, because the title bar moves with the window and
         // would give another place later.
         const auto from = g.title();
         const auto to = g.tile(2);
         g.rest_at(from);
         g.press();
         g.client.t.step();
         // The window holds on to the pointer from its first small motion.
         g.rest_at({from.x - 2, from.y});
         // Three stops at 30, 60 and 100 percent of the way, the last exactly on the tile.
         for (const float k : {0.3F, 0.6F, 1.0F})
           g.rest_at({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
         g.release();
       },
       {}},
      {"the title's first motion crosses a slot of the bag, let go over the game view",
       [](GroundAndBag& g) {
         g.rest_at(g.title());
         g.press();
         g.client.t.step();
         // The pointer jumps straight onto the coins with the button held. Since the press was on
         // the title, they must not be picked up.
         g.rest_at(g.slot(0));
         g.rest_at(g.tile(2));
         g.rest_at({g.tile(2).x + 2, g.tile(2).y});
         g.release();
       },
       {}},
      {"a click on the game view after the bag went back to its place",
       [](GroundAndBag& g) {
         g.rest_at(g.title());
         g.press();
         g.client.t.step();
         g.rest_at(g.tile(2));
         g.release();
         // Gives the window time to return to its place, so that it no longer lies between the
         // pointer and the tile.
         g.client.t.step_frames(2);
         // Sends the pointer to the same spot again, so the new click begins with the view under
         // it.
         g.rest_at(g.tile(2));
         g.press();
         g.release();
       },
       {walk}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GroundAndBag game;
    c.gesture(game);
    EXPECT_EQ(*game.intents, c.intents);
  }
}

TEST(GesturesInTheClient, AModifierCountsForAClickWhenItWasHeldAtTheClick) {
  // A long frame takes in all of a quick gesture at once, in the order the
  // player made it.
  using engine::KeyCode;
  using Location = player::interaction::mode::ItemLocation;
  // Tile 102 holds nothing but grass, so the item looked at is at stack index 0.
  const InteractionIntent look{InteractionIntent::Look{Location{Location::Tile{{102, 100, 7}, 0}}}};
  const InteractionIntent walk{InteractionIntent::Walk{{102, 100, 7}}};
  const struct {
    const char* name;
    std::function<void(engine::World&)> frame;
    InteractionIntent intent;
  } cases[] = {
      {"Shift goes down, the button clicks and Shift goes up: a look",
       [](engine::World& w) {
         // Shift is up again when the frame ends, so reading the keys then would give a walk.
         engine::testing::press_key(w, KeyCode::ShiftLeft);
         engine::testing::press_button(w);
         engine::testing::release_button(w);
         engine::testing::release_key(w, KeyCode::ShiftLeft);
       },
       look},
      {"the button clicks and only then Shift goes down: a walk",
       [](engine::World& w) {
         // Here Shift is down when the frame ends, so reading the keys then would give a look.
         engine::testing::press_button(w);
         engine::testing::release_button(w);
         engine::testing::press_key(w, KeyCode::ShiftRight);
       },
       walk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GroundAndBag game;
    game.rest_at(game.tile(2));
    c.frame(game.world());
    // One frame takes in the whole queued gesture, so the order of the input events is all that
    // tells the two cases apart.
    game.client.t.step();
    EXPECT_EQ(*game.intents, std::vector<InteractionIntent>{c.intent});
  }
}

TEST(GesturesInTheClient, ADragEndsWhenTheSlotItBeganOnIsBuiltAnew) {
  namespace ids = make_assets::catalog::items;
  GroundAndBag game;
  // Counts afresh on each call, so the same check works before and after the update.
  const auto dragged_icons = [&] {
    return game.world()
        .query<engine::Entity>(engine::With<items::ui_item::UiItemDragging>{})
        .entities()
        .size();
  };
  game.rest_at(game.slot(0));
  game.press();
  game.client.t.step();
  game.rest_at(game.tile(3));
  // Without a drag under way here, the checks after the update would hold trivially.
  ASSERT_EQ(dragged_icons(), 1U);
  // The server changes the bag while the coins are on their way: every slot
  // of its window gets new contents, the pressed icon among them.
  network::events::UpdateContainer update;
  // The id matches the open bag, so its contents are replaced. The coins keep their slot and
  // count, which means the drag ends because the slot was rebuilt and not because the item is
  // gone.
  update.container_id = {9};
  update.items = {{items::item::ItemId{ids::gold_coin}, 3},
                  {items::item::ItemId{ids::gold_coin}, 1}};
  game.world().trigger(update);
  game.client.t.step_frames(2);

  EXPECT_EQ(dragged_icons(), 0U);
  EXPECT_TRUE(std::holds_alternative<player::interaction::mode::InteractionMode::Normal>(
      game.world().res<player::interaction::mode::InteractionMode>().value));
  // Tile 103 would accept the coins, so a drag that was still alive would show up as a move.
  game.rest_at({game.tile(3).x + 2, game.tile(3).y + 2});
  game.release();
  EXPECT_TRUE(game.intents->empty()) << "a cancelled drag drops nothing";

  // The next click is a click.
  game.rest_at(game.tile(2));
  // The cancelled drag must not leave a pressed button or an old source behind: a full click on
  // free ground gives one walk and nothing else.
  game.press();
  game.release();
  const InteractionIntent walk{InteractionIntent::Walk{{102, 100, 7}}};
  EXPECT_EQ(*game.intents, std::vector<InteractionIntent>{walk});
}

}  // namespace
