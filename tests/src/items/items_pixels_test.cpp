// A described map drawn by the real renderer through the items' material
// and shader: ground on every tile, a stack whose items stand on the
// elevation of those below, a large lying object whose four pieces line up
// into its picture over the tiles it covers, and a roof on the floor above
// that shows while the player stands in the open and is hidden once he
// stands under it.
#include "engine/render/render_app.hpp"

#include <filesystem>

#include <engine/state/state.hpp>

#include "core/game_state.hpp"
#include "core/items.hpp"
#include "core/sprite.hpp"
#include "items/plugin.hpp"
#include "map/plugin.hpp"
#include "network/events.hpp"
#include "player/components.hpp"

namespace {

using namespace render_tests;
using items::item::ItemConfig;
using items::item::ItemFlag;
using items::item::ItemId;
using map::position::Position;

constexpr Rgba kGreen{0, 160, 0, 255};
constexpr Rgba kRed{220, 0, 0, 255};
constexpr Rgba kYellow{255, 230, 0, 255};
constexpr Rgba kBrown{140, 70, 20, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kCyan{0, 255, 255, 255};
constexpr Rgba kClear{0, 0, 0, 0};

constexpr std::uint16_t kGrass = 1, kBox = 2, kCoin = 3, kRoof = 4, kLog = 5;

// A 128 x 32 sheet of four 32-pixel cells: grass (solid green), a box (a red
// 16-pixel square in the middle, elevation 8), a coin (a yellow 8-pixel
// square in the middle) and roof (solid brown).
std::vector<std::uint8_t> small_sheet() {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 128; ++x) {
      const int cell = x / 32, cx = x % 32;
      const bool box = cx >= 8 && cx < 24 && y >= 8 && y < 24;
      const bool coin = cx >= 12 && cx < 20 && y >= 12 && y < 20;
      const Rgba shown[] = {kGreen, box ? kRed : kClear, coin ? kYellow : kClear, kBrown};
      pixels.push_back(shown[cell]);
    }
  }
  return png(128, 32, pixels);
}

// One 64-pixel cell: the log's picture, blue on the left half, cyan on the right.
std::vector<std::uint8_t> large_sheet() {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pixels.push_back(x < 32 ? kBlue : kCyan);
  return png(64, 64, pixels);
}

core::sprite::SpriteConfigHandle sprite(const std::string& group, std::uint32_t cell,
                                        std::vector<std::array<float, 4>> boxes = {}) {
  core::sprite::SpriteConfig s;
  s.group = group;
  s.pattern_x = s.pattern_y = s.pattern_z = s.layers = 1;
  s.sprite_ids = {cell};
  s.boxes = std::move(boxes);
  return std::make_shared<const core::sprite::SpriteConfig>(std::move(s));
}

core::items::ItemConfigs item_configs() {
  using enum ItemFlag;
  const struct {
    std::uint16_t id;
    std::vector<ItemFlag> flags;
    std::optional<std::uint8_t> elevation;
  } rows[] = {{kGrass, {IsGround}, {}},
              {kBox, {}, 8},
              {kCoin, {Cumulative}, {}},
              {kRoof, {IsGround}, {}},
              {kLog, {LyingObject}, {}}};
  core::items::ItemConfigs configs;
  for (const auto& row : rows) {
    ItemConfig c;
    c.id = ItemId{row.id};
    c.flags = row.flags;
    c.elevation = row.elevation;
    configs.configs.emplace(c.id, std::make_shared<const ItemConfig>(std::move(c)));
  }
  return configs;
}

// The camera looks at the corner of tile (6, 6) on the ground floor; the
// target shows tiles 2 to 9 both ways.
constexpr int kCentreX = 192, kCentreY = -192;

class DescribedMap : public RenderApp {
 protected:
  void SetUp() override {
    RenderApp::SetUp();
    ASSERT_NO_FATAL_FAILURE(copy_program_shader("items.glsl"));
    std::filesystem::create_directories(folder.root / "sheets");
    folder.put("sheets/small.png", small_sheet());
    folder.put("sheets/large.png", large_sheet());

    core::sprite::SpriteConfigs sprites;
    sprites.items[ItemId{kGrass}] = sprite("small", 0);
    sprites.items[ItemId{kBox}] = sprite("small", 1);
    sprites.items[ItemId{kCoin}] = sprite("small", 2);
    sprites.items[ItemId{kRoof}] = sprite("small", 3);
    sprites.items[ItemId{kLog}] = sprite("large", 0, {{0, 0, 64, 64}});
    core::sprite::SheetMap sheets;
    sheets.emplace("small", core::sprite::SpriteSheet{"small.png", {4, 1}, {32, 32}});
    sheets.emplace("large", core::sprite::SpriteSheet{"large.png", {1, 1}, {64, 64}});
    World& w = t.world();
    w.insert_resource(core::sprite::Appearances{std::move(sprites), std::move(sheets), server()});
    w.insert_resource(item_configs());
    t.app().init_state(core::GameState::InGame);
    t.app().add_plugin<map::MapPlugin>();
    t.app().add_plugin<items::ItemsPlugin>();
    t.step();

    for (int y = 3; y <= 9; ++y)
      for (int x = 3; x <= 9; ++x) describe({std::uint16_t(x), std::uint16_t(y), 7}, {kGrass});
    describe({4, 4, 7}, {kGrass, kBox, kBox, kCoin});
    describe({8, 8, 7}, {kGrass, kLog});
    describe({6, 4, 6}, {kRoof});
    describe({7, 4, 6}, {kRoof});
    player = w.spawn(player::components::Player{}, Position{4, 8, 7});

    target = target_image(256, 256);
    w.insert(image_camera(target), Transform::from_xyz(kCentreX, kCentreY, 0));
  }

  void describe(const Position& p, std::initializer_list<std::uint16_t> items) {
    network::events::TileChanged changed;
    changed.position = p;
    std::size_t i = 0;
    for (std::uint16_t id : items) changed.items[i++] = std::pair{ItemId{id}, std::uint8_t{1}};
    t.world().trigger(changed);
  }

  // The pixel at world (x, y), the camera being centred on (kCentreX, kCentreY).
  static ::testing::AssertionResult shows(const Image& img, int x, int y, Rgba want) {
    return at(img, x - kCentreX, y - kCentreY, want);
  }

  assets::Handle<assets::Image> target;
  Entity player;
};

TEST_F(DescribedMap, GroundStackAndCutLyingObjectAreDrawnInPlace) {
  Image img;
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return shows(img, 200, -200, kGreen);
  })) << "the map was never drawn";
  EXPECT_TRUE(shows(img, 97, -97, kGreen)) << "ground on every tile";
  EXPECT_TRUE(shows(img, 318, -318, kGreen));

  // Tile (4, 4): its centre is (144, -144). The lower box covers 136..152
  // by -152..-136; the upper one stands 8 pixels up and to the left, the
  // coin 16.
  EXPECT_TRUE(shows(img, 150, -151, kRed)) << "the lower box's bottom-right corner";
  EXPECT_TRUE(shows(img, 129, -136, kRed)) << "the upper box, lifted by the lower";
  EXPECT_TRUE(shows(img, 128, -128, kYellow)) << "the coin, lifted by both boxes";
  EXPECT_TRUE(shows(img, 124, -125, kYellow));
  EXPECT_TRUE(shows(img, 137, -137, kRed)) << "the coin covers only its own square";
  EXPECT_TRUE(shows(img, 153, -153, kGreen)) << "nothing right of the lower box";

  // Tile (8, 8): the log's 64-pixel picture covers tiles 7..8 both ways,
  // its quarters drawn as four pieces that line up without a seam.
  for (const auto& [x, y, want] :
       {std::tuple{225, -225, kBlue}, std::tuple{255, -230, kBlue}, std::tuple{256, -230, kCyan},
        std::tuple{287, -225, kCyan}, std::tuple{225, -287, kBlue}, std::tuple{255, -256, kBlue},
        std::tuple{256, -257, kCyan}, std::tuple{287, -287, kCyan}}) {
    EXPECT_TRUE(shows(img, x, y, want)) << x << ", " << y;
  }
  EXPECT_TRUE(shows(img, 289, -250, kGreen)) << "nothing beyond the log";
  EXPECT_TRUE(shows(img, 250, -289, kGreen));
}

TEST_F(DescribedMap, TheRoofFloorHidesOnceThePlayerStandsUnderIt) {
  // The roof of (6, 4, 6) and (7, 4, 6) lies one tile up and to the left:
  // over the ground of (5, 3) and (6, 3), 160..224 by -128..-96.
  Image img;
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return shows(img, 170, -110, kBrown);
  })) << "the roof was never drawn";
  EXPECT_TRUE(shows(img, 222, -97, kBrown));
  EXPECT_TRUE(shows(img, 226, -110, kGreen));

  // The floors' visibility reaches the picture within a frame or two.
  t.world().insert(player, Position{6, 4, 7});
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return shows(img, 170, -110, kGreen);
  })) << "the floor above was never hidden";
  EXPECT_TRUE(shows(img, 222, -97, kGreen));
  EXPECT_TRUE(shows(img, 150, -151, kRed)) << "the player's own floor stays";

  t.world().insert(player, Position{4, 8, 7});
  EXPECT_TRUE(step_until([&] {
    img = shot(target);
    return shows(img, 170, -110, kBrown);
  })) << "the roof was never shown again in the open";
}

}  // namespace
