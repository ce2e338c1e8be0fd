// A container window with icons, a pile and its count, and the equipment
// window with worn items, placeholders and the capacity, drawn in the
// right-hand dock with the repository's fonts, UI images and item sheet and
// compared with a reference image that was checked by eye. When the
// reference is missing or differs, the drawn image is written to the
// temporary folder for a look.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/readback.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <text_outline/plugin.hpp>

#include "core/game_state.hpp"
#include "core/items.hpp"
#include "core/sprite.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/plugin.hpp"
#include "items/plugin.hpp"
#include "map/plugin.hpp"
#include "network/events.hpp"
#include "player/components.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/mode.hpp"
#include "src/game_ui/window/dock_panel.hpp"
#include "src/items/item_kinds.hpp"
#include "support/gl_test.hpp"

namespace {

using namespace engine;
using items::item::InventorySlot;
using items::item::ItemFlag;
using items::item::ItemId;

constexpr std::uint32_t kWidth = 200;
constexpr std::uint32_t kHeight = 420;
const std::filesystem::path kReference = "tests/src/game_ui/reference/item_windows.png";

// Ids and cells of the repository's item sheet.
const std::vector<item_tests::ItemKind> kKinds{{3031, {ItemFlag::Cumulative}, 4, 2, 37},
                                               {150, {ItemFlag::LiquidContainer}, 4, 3, 53},
                                               {160, {ItemFlag::IsContainer}, 1, 1, 76},
                                               {171, {}, 1, 1, 79},
                                               {173, {}, 1, 1, 81},
                                               {175, {}, 1, 1, 83},
                                               {177, {}, 1, 1, 85}};

// The game starts on the login screen and is entered only once the pictures are loaded; the
// container is opened after that. The order keeps half-loaded images out of the screenshot.
TEST(ItemWindowsPixels, AContainerAndTheEquipmentInTheDock) {
  engine::testing::TestApp t;
  t.app().init_state(core::GameState::LoginScreen);
  t.app().add_plugins(TransformPlugin{}, VisibilityPlugin{}, assets::AssetPlugin("assets"),
                      render::RenderPlugin{}, ui::UiPlugin{}, render::UiRenderPlugin{},
                      text_outline::TextOutlinePlugin{}, game_ui::window::UIWindowPlugin{},
                      map::MapPlugin{}, items::ItemsPlugin{});
  t.app().add_systems(engine::Startup, engine::system<&game_ui::assets::setup_game_ui_assets>());
  World& w = t.world();
  // The viewport has the size of the image target and a scale of 1, so one UI pixel is one pixel
  // of the reference.
  w.insert_resource(ui::UiViewport{{kWidth, kHeight}, 1});
  const auto target = test_support::ui_image_target(w, kWidth, kHeight, render::Color::black());

  auto looks = item_tests::item_looks("items", kKinds);
  // A reference into `looks`, which the `item` lambda reads on each call. Every item must be made
  // before `configs` is moved into the world further down.
  core::items::ItemConfigs& configs = looks.configs;
  core::sprite::SheetMap sheets;
  // The name must be the one given to `item_looks`. With ten cells to a row, cell 37, the first
  // coin picture, is in row 3, column 7.
  sheets.emplace("items", core::sprite::SpriteSheet{"items.png", {10, 10}, {32, 32}});
  const auto item = [&](std::uint16_t id, std::uint8_t count) {
    return std::make_shared<const items::item::Item>(
        items::item::Item{configs.get(ItemId{id}), count});
  };
  player::components::PlayerInventory inventory;
  inventory.items[InventorySlot::Head] = item(171, 1);
  inventory.items[InventorySlot::Chest] = item(173, 1);
  inventory.items[InventorySlot::LeftHand] = item(175, 1);
  inventory.items[InventorySlot::Backpack] = item(160, 1);
  inventory.items[InventorySlot::Feet] = item(177, 1);
  inventory.capacity = 40000;
  w.insert_resource(std::move(inventory));
  // The asset server comes from `AssetPlugin`, so this has to follow `add_plugins`. Moving
  // `looks.sprites` leaves `looks.configs` whole for the insert below.
  w.insert_resource(core::sprite::Appearances{std::move(looks.sprites), std::move(sheets),
                                              w.res<assets::AssetServer>()});
  w.insert_resource(std::move(configs));
  w.insert_resource(game_ui::modal::ModalOrder{});
  w.insert_resource(player::interaction::hover::MouseHoverState{});
  w.insert_resource(player::interaction::mode::InteractionMode{});

  window_tests::spawn_dock_panel(w, game_ui::rightpanel::RightPanelDock{});

  t.step();  // the UI assets are requested at start-up
  w.res<core::sprite::Appearances>().get_sheet("items");
  // The start-up system fills these assets in the first step, so the handles are read after it.
  const auto& look = w.res<game_ui::assets::GameUiAssets>();
  const auto sheet = w.res<core::sprite::Appearances>().get_sheet("items").texture();
  // Lists just what this scene draws: the window's backgrounds and buttons, the item sheet, and
  // the placeholders of the four slots left empty beside the five worn items. A picture added to
  // the scene must be added here too, or the screenshot may be taken without it.
  auto loaded = [&] {
    const auto& server = w.res<assets::AssetServer>();
    for (const auto& handle :
         {look.background_dark, look.background_light, look.window_icons.close,
          look.window_icons.minimize, look.window_icons.parent, look.inventory.no_amulet,
          look.inventory.no_ring, look.inventory.no_legs, look.inventory.no_weapon_right, sheet})
      if (server.load_state(handle) != assets::LoadState::Loaded) return false;
    // The font counts as well, as the title, the pile's count and the capacity are text.
    return server.load_state(look.font_bold) == assets::LoadState::Loaded;
  };
  // Stops the test when the assets never load, since a comparison without them would only report a
  // confusing difference.
  ASSERT_TRUE(engine::testing::step_until(t, loaded))
      << "run the build first: it makes the asset set";

  // The new state is only requested here; the frames after it make the change and let the
  // equipment window appear.
  w.res_mut<NextState<core::GameState>>().edit().set(core::GameState::InGame);
  t.step_frames(2);
  network::events::OpenContainer open;
  open.container_id = items::container::ContainerId{1};
  open.title = "Backpack";
  // The second number is the count: 25 coins use pile picture {2, 1} and show "25", while for item
  // 150, a fluid container, 2 is the kind of fluid and no number is drawn. Four items in a
  // capacity of 8 leave four slots empty.
  open.items = {{ItemId{3031}, 25}, {ItemId{150}, 2}, {ItemId{175}, 1}, {ItemId{160}, 1}};
  open.capacity = 8;
  open.has_parent = true;
  w.trigger(std::move(open));
  // The window is spawned by the event, so it needs frames to be laid out and drawn before the
  // image is read back.
  t.step_frames(3);

  const render::Image got = test_support::screenshot(t, target);
  // The sizes are settled first, because a comparison pixel by pixel has no meaning between images
  // of different sizes.
  ASSERT_EQ(got.width, kWidth);
  ASSERT_EQ(got.height, kHeight);
  EXPECT_TRUE(test_support::matches_reference(got, kReference, "item_windows.png", 4, 20));
}

}  // namespace
