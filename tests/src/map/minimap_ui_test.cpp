// The minimap window: the palette, the zoom buttons, where the image lies
// and which square of it is shown, and which chunks are drawn into it.
#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/text.hpp>

#include "map/minimap.hpp"
#include "map/minimap_ui.hpp"
#include "map/position.hpp"
#include "src/items/windows_app.hpp"

namespace item_windows {
namespace {

using map::minimap::MinimapData;
using map::minimap_ui::MinimapImageHandle;
using map::minimap_ui::MinimapImageNode;
using map::minimap_ui::MinimapWindow;
using map::minimap_ui::MinimapZoom;
using map::position::Position;

// Each channel has six steps of 51, and the index is 36 * red + 6 * green + blue: 86 is 2 * 36 + 2
// * 6 + 2, so 102 each. From 216 the count restarts: 255 - 216 = 39 is 1, 0, 3, which gives 51, 0,
// 153.
TEST(Palette, IsASixLevelColourCubeRepeatedPast215) {
  const struct {
    std::uint8_t color;
    engine::assets::Rgba8 rgba;
  } cases[] = {{0, {0, 0, 0, 255}},        {5, {0, 0, 255, 255}},     {30, {0, 255, 0, 255}},
               {86, {102, 102, 102, 255}}, {180, {255, 0, 0, 255}},   {215, {255, 255, 255, 255}},
               {216, {0, 0, 0, 255}},      {251, {0, 255, 255, 255}}, {255, {51, 0, 153, 255}}};
  for (const auto& c : cases) EXPECT_EQ(map::minimap_ui::palette(c.color), c.rgba) << int{c.color};
}

// The corner is the player's tile minus the image origin minus half the side, held between 0 and
// 2048 - side. In the first case y is 2000 - 976 - 40 = 984. At (2040, 2047) with side 160 both
// axes stop at 1888.
TEST(ViewCorner, FollowsThePlayerAndStaysInsideTheImage) {
  const struct {
    MinimapWindow window;
    Position player;
    std::uint32_t level;
    std::array<std::uint32_t, 2> corner;
  } cases[] = {{{{0, 976}, 7}, {1000, 2000, 7}, 2, {960, 984}},
               {{{0, 0}, 7}, {100, 100, 7}, 2, {60, 60}},
               {{{0, 0}, 7}, {30, 30, 7}, 2, {0, 0}},
               {{{0, 0}, 7}, {2040, 2047, 7}, 3, {1888, 1888}},
               {{{0, 0}, 7}, {100, 100, 7}, 0, {90, 90}}};
  for (const auto& c : cases) {
    const auto side = map::minimap_ui::view_size(c.level);
    EXPECT_EQ(map::minimap_ui::view_corner(c.window, c.player, side), c.corner);
  }
}

// The image covers 2048 tiles a side and is kept until the player comes within 256 of its far
// edge, at 2048 - 256 = 1792 from the origin.
TEST(KeepsPlace, RecentresNearTheFarEdgesOrOnAnotherFloor) {
  const MinimapWindow at_zero{{0, 0}, 7};
  EXPECT_TRUE(map::minimap_ui::keeps_place(at_zero, {100, 100, 7}));  // the low edge keeps it
  EXPECT_TRUE(map::minimap_ui::keeps_place(at_zero, {1791, 500, 7}));
  EXPECT_FALSE(map::minimap_ui::keeps_place(at_zero, {1792, 500, 7}));
  EXPECT_FALSE(map::minimap_ui::keeps_place(at_zero, {100, 100, 6}));
  // A default window does not keep even a position that at_zero keeps, so the first draw has to
  // choose a place.
  EXPECT_FALSE(map::minimap_ui::keeps_place(MinimapWindow{}, {100, 100, 7}));
  // The new origin puts the player in the middle, 1792 - 1024 = 768, and stops at 0 where 500 -
  // 1024 would go below it.
  EXPECT_EQ(map::minimap_ui::wanted_origin({1792, 500, 7}), (std::array<std::uint32_t, 2>{768, 0}));
}

class Minimap : public WindowsApp {
 protected:
  Entity player;

  void SetUp() override {
    enter();
    player = world().spawn(player::components::Player{}, Position{100, 100, 7});
    t.step();  // the first draw centres the image on him
  }
  MinimapData& cells() { return world().res_mut<MinimapData>().bypass(); }
  const engine::assets::Image& image() {
    return *world().res<engine::assets::AssetServer>().get(
        world().res<MinimapImageHandle>().handle);
  }
  // Takes image coordinates, that is tile minus origin, not map coordinates. The pixels lie row by
  // row, 2048 to a row and four bytes each.
  engine::assets::Rgba8 pixel(std::uint32_t x, std::uint32_t y) {
    const auto p = image().pixels().subspan((std::size_t{y} * 2048 + x) * 4, 4);
    return {p[0], p[1], p[2], p[3]};
  }
  std::optional<engine::assets::URect> shown() {
    return world().get<engine::ui::UiImage>(all<MinimapImageNode>().front())->rect;
  }
  void move_to(Position p) {
    world().insert(player, p);
    t.step();
  }
  // The label sits two levels below the node that takes the click. The first label with this text
  // wins, and a null entity means there is none.
  Entity button(const char* text) {
    for (auto [e, label] : world().query<Entity, const engine::ui::UiText>())
      if (label.text == text) return world().parent(world().parent(e));
    return Entity::null();
  }
};

TEST_F(Minimap, TheWindowStandsFirstInTheDockWithItsCrossAndButtons) {
  const auto windows = children(dock);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(computed(windows[0]).size.height, 144);
  const Entity node = all<MinimapImageNode>().front();
  EXPECT_EQ(children(node).size(), 2u);  // the two cross bars
  EXPECT_EQ(world().res<MinimapZoom>().level, 2u);
  EXPECT_FALSE(button("+").is_null());
  EXPECT_FALSE(button("\u2212").is_null());
}

TEST_F(Minimap, TheButtonsZoomWithinTheFourLevels) {
  t.step();  // laid out
  std::vector<std::uint32_t> sizes;
  // The side shown is 20 tiles doubled once per level, so from level 2 the clicks give 40, 20 and
  // 20 again, as level 0 is the end.
  for (int i = 0; i < 3; ++i) {
    click(button("+"));
    sizes.push_back(shown()->width);
  }
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{40, 20, 20}));
  EXPECT_EQ(world().res<MinimapZoom>().level, 0u);
  sizes.clear();
  for (int i = 0; i < 4; ++i) click(button("\u2212"));
  EXPECT_EQ(world().res<MinimapZoom>().level, 3u);
  EXPECT_EQ(shown()->width, 160u);
  EXPECT_EQ(shown()->x, 20u);
}

TEST_F(Minimap, TheImageShowsTheCellsOfThePlayersFloorAroundHim) {
  cells().store({100, 100, 7}, 100, 180);
  // This cell is on another floor and must stay out of the image until the player goes there.
  cells().store({101, 100, 6}, 100, 30);
  t.step();
  EXPECT_EQ(world().res<MinimapWindow>().origin, (std::array<std::uint32_t, 2>{0, 0}));
  EXPECT_EQ(world().res<MinimapWindow>().floor, std::optional<std::uint8_t>{7});
  EXPECT_EQ(shown(), (engine::assets::URect{60, 60, 80, 80}));
  EXPECT_EQ(pixel(100, 100), (engine::assets::Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(pixel(101, 100), (engine::assets::Rgba8{0, 0, 0, 255}));
  // The other floor's chunk waits for its own turn.
  EXPECT_TRUE(cells().chunks.at(map::minimap::ChunkKey::of({101, 100, 6})).redraw);

  const auto drawn = image().generation();
  t.step();
  EXPECT_EQ(image().generation(), drawn);  // nothing changed, nothing sent again

  // A floor change has to blank the image as well as draw the new cells. Otherwise the red pixel
  // of floor 7 would still be there.
  move_to({101, 100, 6});
  EXPECT_EQ(pixel(101, 100), (engine::assets::Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(pixel(100, 100), (engine::assets::Rgba8{0, 0, 0, 255}));
}

TEST_F(Minimap, NearTheFarEdgeTheImageIsRecentredAndRedrawn) {
  cells().store({1790, 1000, 7}, 100, 5);
  move_to({1791, 1000, 7});
  EXPECT_EQ(world().res<MinimapWindow>().origin, (std::array<std::uint32_t, 2>{0, 0}));
  move_to({1792, 1000, 7});
  EXPECT_EQ(world().res<MinimapWindow>().origin, (std::array<std::uint32_t, 2>{768, 0}));
  // The same cell is now found at 1790 - 768 = 1022, so its old place must be blanked too.
  EXPECT_EQ(pixel(1790 - 768, 1000), (engine::assets::Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(pixel(1790, 1000), (engine::assets::Rgba8{0, 0, 0, 255}));  // cleared
  // The limit moves with the origin: 768 + 1792 = 2560 is the first x that recentres, to 2560 -
  // 1024 = 1536.
  move_to({2559, 1000, 7});
  EXPECT_EQ(world().res<MinimapWindow>().origin, (std::array<std::uint32_t, 2>{768, 0}));
  move_to({2560, 1000, 7});
  EXPECT_EQ(world().res<MinimapWindow>().origin, (std::array<std::uint32_t, 2>{1536, 0}));
  EXPECT_EQ(pixel(1790 - 1536, 1000), (engine::assets::Rgba8{0, 0, 255, 255}));
}

TEST_F(Minimap, LeavingTheGameTakesTheWindowsResources) {
  leave_game();
  EXPECT_FALSE(world().has_resource<MinimapImageHandle>());
  EXPECT_FALSE(world().has_resource<MinimapZoom>());
  EXPECT_FALSE(world().has_resource<MinimapWindow>());
}

}  // namespace
}  // namespace item_windows
