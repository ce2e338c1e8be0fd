// A headless in-game screen for the item windows: the input, UI, window, map
// and items plugins over an 800 x 600 viewport with fixed-width text, a
// right-hand panel at x 600..784 whose dock is the `RightPanelDock`, a sprite
// model of one 32-pixel sheet, item configurations named by what they are,
// the player's equipment and the pointer state, all in place before the
// game is entered on the first step. Every UI image has a handle of its own,
// so tests can tell which picture a node shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <engine/assets/server.hpp>
#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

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
#include "network/systems.hpp"
#include "player/components.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/mode.hpp"
#include "src/core/sheet_folder.hpp"
#include "support/client_test_app.hpp"

namespace item_windows {

using engine::Entity;
using engine::World;
using items::item::InventorySlot;
using items::item::ItemConfig;
using items::item::ItemFlag;
using items::item::ItemId;

/// The item ids the fixture configures.
namespace ids {
inline constexpr std::uint16_t kSword = 1;     // one picture
inline constexpr std::uint16_t kCoin = 2;      // cumulative, 4 x 2 pile pictures
inline constexpr std::uint16_t kArrow = 3;     // cumulative, one picture
inline constexpr std::uint16_t kFlask = 4;     // fluid container, 4 x 2 fluid pictures
inline constexpr std::uint16_t kBackpack = 5;  // container
inline constexpr std::uint16_t kTorch = 6;     // two animation phases
inline constexpr std::uint16_t kUnknown = 99;  // in neither configuration
}  // namespace ids

inline std::shared_ptr<const ItemConfig> config(std::uint16_t id, std::vector<ItemFlag> flags) {
  ItemConfig c;
  c.id = ItemId{id};
  c.flags = std::move(flags);
  return std::make_shared<const ItemConfig>(std::move(c));
}

inline core::items::ItemConfigs configs() {
  using enum ItemFlag;
  core::items::ItemConfigs out;
  for (auto c : {config(ids::kSword, {}), config(ids::kCoin, {Cumulative}),
                 config(ids::kArrow, {Cumulative}), config(ids::kFlask, {LiquidContainer}),
                 config(ids::kBackpack, {IsContainer, Usable}), config(ids::kTorch, {})}) {
    out.configs.emplace(c->id, c);
  }
  return out;
}

/// A sprite of `px` x `py` patterns whose cells start at `first`; `phases`
/// animation phases of 100 ms each.
inline core::sprite::SpriteConfigHandle sprite(std::uint32_t px, std::uint32_t py,
                                               std::uint32_t first, std::uint32_t phases = 1) {
  core::sprite::SpriteConfig s;
  s.group = "small";
  s.pattern_x = px;
  s.pattern_y = py;
  s.pattern_z = s.layers = 1;
  for (std::uint32_t i = 0; i < px * py * phases; ++i) s.sprite_ids.push_back(first + i);
  if (phases > 1) {
    core::sprite::UniformAnimation uniform;
    uniform.phase_count = phases;
    uniform.phase_duration = std::chrono::milliseconds(100);
    s.animation.form = uniform;
  }
  return std::make_shared<const core::sprite::SpriteConfig>(std::move(s));
}

inline core::sprite::Appearances appearances(const core_tests::SheetFolder& folder) {
  core::sprite::SpriteConfigs sprites;
  sprites.items[ItemId{ids::kSword}] = sprite(1, 1, 0);
  sprites.items[ItemId{ids::kCoin}] = sprite(4, 2, 8);
  sprites.items[ItemId{ids::kArrow}] = sprite(1, 1, 1);
  sprites.items[ItemId{ids::kFlask}] = sprite(4, 2, 16);
  sprites.items[ItemId{ids::kBackpack}] = sprite(1, 1, 2);
  sprites.items[ItemId{ids::kTorch}] = sprite(1, 1, 4, 2);
  core::sprite::SheetMap sheets;
  sheets.emplace("small", core::sprite::SpriteSheet{"small.png", {8, 4}, {32, 32}});
  return core::sprite::Appearances{std::move(sprites), std::move(sheets), folder.server()};
}

/// UI assets whose every image is a distinct 1 x 1 picture.
inline game_ui::assets::GameUiAssets ui_assets(engine::assets::AssetServer& server) {
  std::uint8_t shade = 0;
  auto image = [&] {
    return server.add(engine::assets::Image::filled(1, 1, {++shade, 0, 0, 255}));
  };
  game_ui::assets::GameUiAssets ui;
  ui.window_icons = {image(), image(), image()};
  ui.inventory = {image(), image(), image(), image(), image(), image(), image(), image(), image()};
  ui.background_dark = image();
  ui.background_light = image();
  return ui;
}

inline std::shared_ptr<const items::item::Item> item(std::uint16_t id, std::uint8_t count = 1) {
  static const auto all = configs();
  return std::make_shared<const items::item::Item>(items::item::Item{all.get(ItemId{id}), count});
}

class WindowsApp : public testing::Test, public test_support::GameHelpers<WindowsApp> {
 protected:
  friend AppHelpers;
  core_tests::SheetFolder folder{"small.png"};
  engine::testing::TestApp t;
  Entity dock;

  WindowsApp() {
    auto server = folder.server();
    auto ui = ui_assets(server);
    test_support::set_up(t)
        .fixed_width_text()
        .starting_in(core::GameState::InGame)
        .resource(std::move(ui))
        .resource(std::move(server))
        .resource(configs())
        .resource(appearances(folder))
        .resource(game_ui::modal::ModalOrder{})
        .resource(player::interaction::hover::MouseHoverState{})
        .resource(player::interaction::mode::InteractionMode{})
        .plugins(engine::InputPlugin{}, engine::ui::UiPlugin{}, game_ui::window::UIWindowPlugin{},
                 map::MapPlugin{}, items::ItemsPlugin{})
        .viewport(800, 600);
    world().add_observer<network::systems::SendMessage>(
        [this](World&, engine::On<network::systems::SendMessage>& on) {
          sent.push_back(on->message);
        });
    world().add_observer<network::events::ClientOutdated>(
        [this](World&, engine::On<network::events::ClientOutdated>&) { ++outdated; });

    engine::ui::Node screen;
    screen.style.width = engine::ui::Length::percent(100);
    screen.style.height = engine::ui::Length::percent(100);
    const Entity root = world().spawn(screen);
    engine::ui::Node panel;
    panel.style.position_type = engine::ui::PositionType::Absolute;
    panel.style.left = engine::ui::Length::px(600);
    panel.style.width = engine::ui::Length::px(184);
    panel.style.height = engine::ui::Length::percent(100);
    const Entity panel_entity = world().spawn(panel);
    world().add_child(root, panel_entity);
    engine::ui::Node dock_node;
    dock_node.style.width = engine::ui::Length::percent(100);
    dock_node.style.height = engine::ui::Length::percent(100);
    dock_node.style.flex_direction = engine::ui::FlexDirection::Column;
    dock = world().spawn(dock_node,
                         game_ui::window::UIWindowDock{game_ui::window::DockId::next(world())},
                         game_ui::window::Index{0}, game_ui::rightpanel::RightPanelDock{});
    world().add_child(panel_entity, dock);
  }

  /// Enters the game with `equipment` and `capacity`.
  void enter(std::vector<std::pair<InventorySlot, std::shared_ptr<const items::item::Item>>>
                 equipment = {},
             std::uint32_t capacity = 0) {
    player::components::PlayerInventory inventory;
    for (auto& [slot, it] : equipment) inventory.items[slot] = std::move(it);
    inventory.capacity = capacity;
    t.insert_resource(std::move(inventory));
    t.step();
  }

  player::interaction::hover::MouseHoverState& hover() {
    return world().res_mut<player::interaction::hover::MouseHoverState>().bypass();
  }
  std::vector<Entity> children(Entity e) {
    const auto* c = world().children(e);
    return c ? c->list : std::vector<Entity>{};
  }
  /// Moves the pointer to the middle of `e` as last laid out and runs a frame.
  void point_at(Entity e) {
    const auto c = computed(e).center();
    send(engine::CursorMoved{{c.x, c.y}});
    t.step();
  }
  void point_at(float x, float y) {
    send(engine::CursorMoved{{x, y}});
    t.step();
  }
  /// Points at `e`, presses and releases, each in a frame of its own.
  void press_release_on(Entity e) {
    point_at(e);
    send(engine::MouseButtonInput{engine::MouseButton::Left, engine::ButtonState::Pressed});
    t.step();
    send(engine::MouseButtonInput{engine::MouseButton::Left, engine::ButtonState::Released});
    t.step();
  }

  std::vector<network::messages::ClientMessage> sent;
  int outdated = 0;
};

}  // namespace item_windows
