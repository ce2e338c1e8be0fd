/*
 * Checks the chain from pointer position to hovered thing to visible feedback. `tile_under` turns
 * a point into a tile by arithmetic alone; `update_hover_state` feeds it from the window, camera
 * and view node and stores the result in the hover state. `cursor_target` and the two feedback
 * systems then read that state, so their tests set it directly and need no pointer. Expected
 * values follow from 32 world units per tile, with world y growing upwards while tile y grows
 * downwards.
 */
#include "player/interaction/hover.hpp"

#include <cmath>

#include <gtest/gtest.h>
#include <engine/ecs/query.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

#include "camera.hpp"
#include "game_ui/game_overlay.hpp"
#include "map/draw_order.hpp"
#include "player/hover_feedback.hpp"
#include "src/player/interaction/gesture_world.hpp"

namespace {

using namespace gesture_tests;
using engine::ui::Point;
using engine::ui::Rect;
using player::interaction::hover::cursor_target;
using player::interaction::hover::tile_under;
using player::interaction::hover::ViewGeometry;

// A 600 x 440 view whose top left corner is at (100, 50), the camera on the
// centre of tile (100, 99) of the ground floor.
constexpr ViewGeometry kView{{{100, 50}, {700, 490}}, 3216, -3184};

// The 600 x 440 view shows 15 x 11 tiles, so 40 pixels make one tile. For the left edge, 300
// pixels from the centre are 240 units: 3216 - 240 = 2976, and 2976 / 32 = 93. The bottom right
// corner gives 3456 / 32 = 108 and 3360 / 32 = 105.
TEST(TileUnder, MapsThePointerThroughTheViewAndTheCamera) {
  struct Case {
    const char* name;
    Point cursor;
    ViewGeometry view;
    std::uint8_t floor;
    std::optional<Position> tile;
  };
  // The extra 64 units cancel the two-tile shift of floor 9 in x, so the result keeps x at 100
  // while y drops from 99 to 97.
  const ViewGeometry deep{kView.view, 64 + 3216, -3184};
  // At the left edge x is 200 - 240 = -40, which lies west of tile 0 even before the floor shift,
  // so it is clamped to 0. For y, 100 / 32 gives 3, less two is 1.
  const ViewGeometry corner{kView.view, 200, -100};
  // All four edges belong to the view, so an empty view can still contain the pointer; the cases
  // without width or height place it exactly there and expect no tile. A camera that is not a
  // number must also end in no tile, not in a converted coordinate.
  const std::vector<Case> cases = {
      {"the centre", {400, 270}, kView, 7, Position{100, 99, 7}},
      {"the left edge is 7.5 tiles to the west", {100, 270}, kView, 7, Position{93, 99, 7}},
      {"the bottom right corner counts", {700, 490}, kView, 7, Position{108, 105, 7}},
      {"left of the view", {99.9F, 270}, kView, 7, std::nullopt},
      {"below the view", {400, 490.1F}, kView, 7, std::nullopt},
      {"a floor below the ground shifts by two tiles", {400, 270}, deep, 9, Position{100, 97, 9}},
      {"past the world's west edge is clamped", {100, 270}, corner, 9, Position{0, 1, 9}},
      {"a floor above the ground", {400, 270}, kView, 6, Position{101, 100, 6}},
      {"a view of no width", {100, 270}, {{{100, 50}, {100, 490}}, 3216, -3184}, 7, std::nullopt},
      {"a view of no height", {400, 50}, {{{100, 50}, {700, 50}}, 3216, -3184}, 7, std::nullopt},
      {"a view without a size at all", {0, 0}, {{{0, 0}, {0, 0}}, 0, 0}, 7, std::nullopt},
      {"a camera off every number", {400, 270}, {kView.view, NAN, -3184}, 7, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tile_under(c.cursor, c.view, c.floor), c.tile) << c.name;
}

// The pieces `update_hover_state` reads: a 1280 x 720 window, the game
// camera, the player on (100, 100, 7) with the camera over him, and a game
// view node of 480 x 352 at (400, 100) on a target of scale 2.
struct HoverWorld : GestureWorld {
  // The node is given in target pixels, position being its top left corner; times 0.5 it spans x
  // 400 to 880 and y 100 to 452 in window points. Its centre is (640, 276), the point the tests
  // use for the player's own tile, and one tile is 32 points wide.
  HoverWorld() {
    world.insert_resource(engine::PrimaryWindow{.width = 1280, .height = 720});
    engine::GlobalTransform eye;
    eye.tx = 3216;
    eye.ty = -3216;
    world.spawn(camera::GameCamera{}, eye);
    for (auto [e] : world.query<engine::Entity>(engine::With<player::components::Player>{}))
      world.insert(e, kHere);
    engine::ui::ComputedNode node;
    node.position = {800, 200};
    node.size = {960, 704};
    node.inverse_scale_factor = 0.5F;
    world.insert(view, node);
  }
  // Runs the update at once, so the hover state can be checked right after the call. An empty
  // value means that the pointer has left the window.
  void pointer(std::optional<engine::WindowPoint> at) {
    world.res_mut<engine::InputState>().bypass().cursor.position = at;
    player::interaction::hover::update_hover_state(world);
  }
};

// 64 points right of the centre are two tiles, hence x 102. Of the two creatures there, the one
// placed last is reported.
TEST(UpdateHoverState, FindsTheTileAndItsLastCreature) {
  HoverWorld w;
  w.stand(AgentId{30}, {102, 100, 7});
  w.stand(kSelf, {102, 100, 7}, "Ada");
  w.pointer(engine::WindowPoint{640 + 2 * 32, 276});
  EXPECT_EQ(w.hover().screen_position, (Point{704, 276}));
  EXPECT_EQ(w.hover().tile_position, (Position{102, 100, 7}));
  EXPECT_EQ(w.hover().agent, kSelf);  // the player himself can be hovered

  // The player entity has its position on this tile, yet no creature is hovered: only creatures
  // placed with `stand` count.
  w.pointer(engine::WindowPoint{640, 276});
  EXPECT_EQ(w.hover().tile_position, kHere);
  EXPECT_EQ(w.hover().agent, std::nullopt);
}

// The tile is cleared in all three situations, but the screen position differs: beside the view it
// follows the pointer, and outside the window it keeps its last value because there is no new one.
TEST(UpdateHoverState, OffTheViewOrTheWindowNothingIsHovered) {
  HoverWorld w;
  w.over_slot(w.root, 3);  // a slot's own fields are never touched
  w.pointer(engine::WindowPoint{640, 276});
  ASSERT_TRUE(w.hover().tile_position);

  w.pointer(engine::WindowPoint{20, 276});  // beside the view
  EXPECT_EQ(w.hover().tile_position, std::nullopt);
  EXPECT_EQ(w.hover().screen_position, (Point{20, 276}));

  // Hovers the tile again first, so that the next check sees it being cleared and not merely still
  // empty.
  w.pointer(engine::WindowPoint{640, 276});
  w.pointer(std::nullopt);  // out of the window
  EXPECT_EQ(w.hover().tile_position, std::nullopt);
  EXPECT_EQ(w.hover().screen_position, (Point{640, 276}));

  w.pointer(engine::WindowPoint{640, 276});
  w.pointer(engine::WindowPoint{1500, 276});  // a drag past the window's edge
  EXPECT_EQ(w.hover().tile_position, std::nullopt);
  EXPECT_EQ(w.hover().container_slot, 3U);
}

// With position and size both zero, the pointer at (0, 0) lies on the edge of the empty view,
// which alone would count as inside. The missing size has to be caught before it is divided by.
TEST(UpdateHoverState, AMinimisedViewHoversNothing) {
  HoverWorld w;
  w.pointer(engine::WindowPoint{640, 276});
  ASSERT_TRUE(w.hover().tile_position);
  auto& node = w.world.get_mut<engine::ui::ComputedNode>(w.view).bypass();
  node.size = {0, 0};
  node.position = {0, 0};
  w.pointer(engine::WindowPoint{0, 0});
  EXPECT_EQ(w.hover().tile_position, std::nullopt);
  EXPECT_EQ(w.hover().agent, std::nullopt);
}

// Unlike a pointer beside the view, a missing view leaves the last tile in place; only the screen
// position moves on.
TEST(UpdateHoverState, WithoutOneGameViewTheTileIsKept) {
  HoverWorld w;
  w.pointer(engine::WindowPoint{640, 276});
  w.world.despawn(w.view);
  w.pointer(engine::WindowPoint{20, 20});
  EXPECT_EQ(w.hover().tile_position, kHere);
  EXPECT_EQ(w.hover().screen_position, (Point{20, 20}));
}

// A target is compared as text: location, then the window if there is one, then the item number.
// No text at all stands for no target.
TEST(CursorTarget, NamesTheItemUnderThePointerAndWhereItLies) {
  struct Case {
    const char* name;
    std::function<void(GestureWorld&, engine::Entity)> over;
    // Prefers a force-use item to the top one: on the tile here this picks altar 6 at #1 instead
    // of pot 2 at #2.
    bool force_use;
    std::optional<std::string> target;
  };
  const std::vector<Case> cases = {
      {"the top item of a tile", [](auto& w, auto) { w.over_tile(kHere); }, false,
       "tile 100/100/7#2: 2"},
      {"the force-use item beneath it", [](auto& w, auto) { w.over_tile(kHere); }, true,
       "tile 100/100/7#1: 6"},
      {"force use without a force-use item takes the top",
       [](auto& w, auto) {
         w.over_tile({101, 100, 7});
       },
       true, "tile 101/100/7#1: 5"},
      {"a tile without items",
       [](auto& w, auto) {
         w.over_tile({102, 100, 7});
       },
       false, std::nullopt},
      {"a tile the map does not hold",
       [](auto& w, auto) {
         w.over_tile({1, 1, 7});
       },
       true, std::nullopt},
      {"a container slot", [](auto& w, auto bag) { w.over_slot(bag, 1); }, false,
       "bag 4#1 in window 12: 4"},
      {"a slot past the container's last item; the equipment is not tried",
       [](auto& w, auto bag) {
         w.over_slot(bag, 2);
         // A helmet is worn on the head, so falling back to the equipment would give `worn Head:
         // 10`; the empty result proves that a hovered container slot is final.
         w.hover().inventory_slot = InventorySlot::Head;
       },
       false, std::nullopt},
      {"a node that is no container", [](auto& w, auto) { w.over_slot(w.node, 0); }, false,
       std::nullopt},
      {"a worn item", [](auto& w, auto) { w.over_worn(InventorySlot::Head); }, false,
       "worn Head: 10"},
      {"an empty equipment slot", [](auto& w, auto) { w.over_worn(InventorySlot::Feet); }, false,
       std::nullopt},
      {"nothing", [](auto& w, auto) { w.over_nothing(); }, true, std::nullopt},
  };
  for (const auto& c : cases) {
    GestureWorld w;
    w.lay(kHere, {kGround, kAltar, kPot});
    w.lay({101, 100, 7}, {kGround, kLever});
    // Laid with an empty list so that the map holds this tile, which keeps the case apart from (1,
    // 1, 7), a tile that was never laid.
    w.lay({102, 100, 7}, {});
    w.wear(InventorySlot::Head, kHelmet);
    const auto bag = w.container({kBag, kRope}, 8);
    c.over(w, bag);
    const auto found =
        cursor_target(w.hover(), w.map(), w.world,
                      w.world.resource<player::components::PlayerInventory>(), c.force_use);
    std::optional<std::string> text;
    if (found) {
      text = place(found->location) +
             (found->window ? fmt::format(" in window {}", found->window->value) : "") +
             fmt::format(": {}", found->item->config->id.value);
    }
    EXPECT_EQ(text, c.target) << c.name;
  }
}

// Comparing the full list of marked creatures also catches a marker left on the previous one.
TEST(HoveredMarker, FollowsTheHoveredCreatureAlone) {
  GestureWorld w;
  w.stand(AgentId{30}, kHere);
  w.stand(AgentId{31}, {101, 100, 7});
  const auto marked = [&] {
    std::vector<std::uint16_t> ids;
    for (auto [agent] :
         w.world.query<const agent::components::Agent>(engine::With<agent::components::Hovered>{}))
      ids.push_back(agent.id.value);
    return ids;
  };
  // The flush applies what the system queued, so that `marked` sees it.
  const auto sync = [&] {
    player::hover_feedback::sync_hovered_marker(w.world);
    w.world.flush();
  };
  w.over_tile(kHere, AgentId{30});
  sync();
  EXPECT_EQ(marked(), std::vector<std::uint16_t>{30});
  w.over_tile({101, 100, 7}, AgentId{31});
  sync();
  EXPECT_EQ(marked(), std::vector<std::uint16_t>{31});
  // An unknown creature gains no marker, but wolf-like leftovers must go too: creature 31 loses
  // the one it had.
  w.over_tile({102, 100, 7}, AgentId{99});  // not in the creature index
  sync();
  EXPECT_TRUE(marked().empty());
}

// The first run only creates the outline, hidden and at the origin although a tile is already
// hovered; placing and showing it takes a second run.
TEST(HoverOutline, SpawnsHiddenThenOutlinesTheHoveredTile) {
  GestureWorld w;
  const auto sync = [&] {
    player::hover_feedback::sync_hover_outline(w.world);
    w.world.flush();
  };
  w.over_tile({101, 99, 6});
  sync();
  const auto outline =
      *w.world.query<engine::Entity>(engine::With<player::hover_feedback::HoverOutline>{}).single();
  EXPECT_EQ(*w.world.get<engine::Visibility>(outline), engine::Visibility::Hidden);
  EXPECT_EQ(w.world.get<engine::Transform>(outline)->x, 0.0F);
  ASSERT_NE(w.world.children(outline), nullptr);
  EXPECT_EQ(w.world.children(outline)->list.size(), 4U);

  sync();
  EXPECT_EQ(*w.world.get<engine::Visibility>(outline), engine::Visibility::Inherited);
  // Floor 6 lies one tile left of and above the ground floor, whose (101, 99)
  // has its centre at (3248, -3184).
  EXPECT_EQ(w.world.get<engine::Transform>(outline)->x, 3216.0F);
  EXPECT_EQ(w.world.get<engine::Transform>(outline)->y, -3152.0F);
  // The draw order carries the true tile (101, 99, 6), while the transform holds the shifted
  // position.
  EXPECT_EQ(*w.world.get<map::draw_order::DrawOrder>(outline),
            (map::draw_order::DrawOrder{1, 96.0F, {101, 99, 6}}));

  // Losing the tile hides the outline without removing it. The count of one after three runs shows
  // that the same entity is reused.
  w.over_nothing();
  sync();
  EXPECT_EQ(*w.world.get<engine::Visibility>(outline), engine::Visibility::Hidden);
  EXPECT_EQ(w.world.query<engine::Entity>(engine::With<player::hover_feedback::HoverOutline>{})
                .entities()
                .size(),
            1U);
}

}  // namespace
