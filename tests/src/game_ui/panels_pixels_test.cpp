// The options, skills and trade windows drawn with the real UI fonts and
// images: a hidden tick leaves its box's well showing, a shown one fills it
// with the label grey; a skill bar is red up to its progress; the selected
// trade line lies on the selection blue and the active tab is sunken.
#include <cstdint>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/render/readback.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>

#include "core/game_state.hpp"
#include "engine/render/render_app.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/plugin.hpp"
#include "game_ui/settings/persistence.hpp"
#include "game_ui/settings/window.hpp"
#include "game_ui/shop/window.hpp"
#include "game_ui/skills/plugin.hpp"
#include "game_ui/skills/window.hpp"
#include "game_ui/window/components.hpp"
#include "network/events.hpp"
#include "support/asset_set.hpp"

namespace {

using namespace render_tests;
using engine::ui::ComputedNode;
using game_ui::assets::GameUiAssets;

constexpr std::uint32_t kWidth = 1024;
constexpr std::uint32_t kHeight = 768;
constexpr Rgba kWell{50, 52, 53, 255};
constexpr Rgba kTick{192, 192, 192, 255};

class PanelPixels : public RenderApp {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::copy_ui_asset_set(folder.root));
    start();
    t.app().init_state(core::GameState::InGame);
    // The options come from the test, and any change would go to its folder.
    t.world().insert_resource(
        game_ui::settings::persistence::SettingsPath{folder.root / "settings.json"});
    game_ui::settings::state::Settings settings;
    settings.show_ping = false;
    t.world().insert_resource(settings);
    t.app().add_plugins(engine::ui::UiPlugin{}, UiRenderPlugin{}, game_ui::GameUiPlugin{});
    target = ui_target(kWidth, kHeight);
    t.step();  // start-up: the UI assets are requested
  }

  void wait_for_assets() {
    const auto& ui = t.world().res<GameUiAssets>();
    ASSERT_TRUE(step_until([&] {
      return server().load_state(ui.font_bold) == assets::LoadState::Loaded &&
             server().load_state(ui.background_light) == assets::LoadState::Loaded;
    }));
    t.step_frames(2);  // laid out, then the mirrored values drawn
  }

  /// The middle of `e` as last laid out, in image pixels.
  std::pair<std::uint32_t, std::uint32_t> middle(Entity e) {
    const auto& n = *t.world().get<ComputedNode>(e);
    return {static_cast<std::uint32_t>(n.position.x + n.size.width / 2),
            static_cast<std::uint32_t>(n.position.y + n.size.height / 2)};
  }

  assets::Handle<assets::Image> target;
};

TEST_F(PanelPixels, AnOptionsTickShowsOnlyWhileItsFlagIsOn) {
  using namespace game_ui::settings::window;
  t.world().trigger(OpenOptionsWindow{});
  wait_for_assets();

  // The box around each tick; a hidden tick is not laid out at all.
  const auto tick = [&](SettingKey key) {
    for (auto [e, tick, parent] :
         t.world().query<Entity, const ToggleTick, const engine::ChildOf>())
      if (tick.key == key) return parent.parent;
    return Entity::null();
  };
  const Image shot_image = shot(target);
  const auto [ping_x, ping_y] = middle(tick(SettingKey::ShowPing));
  const auto [names_x, names_y] = middle(tick(SettingKey::ShowNames));
  EXPECT_TRUE(pixel_near(shot_image, ping_x, ping_y, kWell));
  EXPECT_TRUE(pixel_near(shot_image, names_x, names_y, kTick));
}

TEST_F(PanelPixels, ASkillBarIsRedUpToItsProgress) {
  // The window goes to a dock of the in-game screen.
  network::events::PlayerSkills skills;
  skills.skills = {{game_ui::skills::types::SkillType::Level, {8, 5000}}};
  t.world().trigger(skills);
  t.world().trigger(game_ui::skills::ToggleSkillsWindow{});
  wait_for_assets();

  Entity fill = Entity::null();
  for (auto [row] : t.world().query<const game_ui::skills::window::SkillRow>()) fill = row.fill;
  ASSERT_NE(fill, Entity::null());
  const auto& n = *t.world().get<ComputedNode>(fill);
  const Image shot_image = shot(target);
  const auto y = static_cast<std::uint32_t>(n.position.y + n.size.height / 2);
  // The fill spans half of the frame's inside; the frame's 1-pixel black
  // border closes it on the right, past the empty half.
  const auto left = static_cast<std::uint32_t>(n.position.x + 2);
  const auto right = static_cast<std::uint32_t>(n.position.x + n.size.width - 2);
  const auto beyond = static_cast<std::uint32_t>(n.position.x + n.size.width * 1.5f);
  EXPECT_GT(n.size.width, 20);
  EXPECT_TRUE(pixel_near(shot_image, left, y, {255, 0, 0, 255}));
  EXPECT_TRUE(pixel_near(shot_image, right, y, {255, 0, 0, 255}));
  EXPECT_FALSE(pixel_near(shot_image, beyond, y, {255, 0, 0, 255}));
}

TEST_F(PanelPixels, TheSelectedTradeLineAndTheActiveTabStandOut) {
  using namespace game_ui::shop::window;
  engine::PrimaryWindow primary;
  primary.physical_width = kWidth;
  primary.physical_height = kHeight;
  t.world().insert_resource(primary);
  core::items::ItemConfigs configs;
  auto sword = std::make_shared<items::item::ItemConfig>();
  sword->id = items::item::ItemId{175};
  sword->name = "sword";
  configs.configs[sword->id] = sword;
  t.world().insert_resource(std::move(configs));
  t.world().insert_resource(core::sprite::Appearances(core::sprite::SpriteConfigs{},
                                                      core::sprite::SheetMap{},
                                                      t.world().res<assets::AssetServer>()));
  network::events::ShopReceived shop;
  shop.npc_name = "Ulrik";
  shop.money = 100;
  shop.offers = {{items::item::ItemId{175}, 0, 0, 10, 0}, {items::item::ItemId{99}, 0, 0, 10, 0}};
  t.world().trigger(shop);
  t.step();
  for (auto [window] : t.world().query<ShopWindow>()) window.edit().selected = Ware{175, 0};
  wait_for_assets();

  Entity selected = Entity::null();
  Entity other = Entity::null();
  for (auto [e, line] : t.world().query<Entity, const OfferLine>())
    (line.ware.item_id == 175 ? selected : other) = e;
  Entity buy = Entity::null();
  for (auto [e, tab] : t.world().query<Entity, const TabButton>())
    if (tab.tab == Tab::Buy) buy = e;
  ASSERT_NE(selected, Entity::null());
  ASSERT_NE(other, Entity::null());
  const Image shot_image = shot(target);
  const auto& line = *t.world().get<ComputedNode>(selected);
  // Right of the text, inside the line.
  const auto x = static_cast<std::uint32_t>(line.position.x + line.size.width - 4);
  EXPECT_TRUE(pixel_near(shot_image, x, middle(selected).second, {64, 82, 115, 255}));
  EXPECT_TRUE(pixel_near(shot_image, x, middle(other).second, kWell));
  const auto& tab = *t.world().get<ComputedNode>(buy);
  const auto tab_x = static_cast<std::uint32_t>(tab.position.x + tab.size.width / 2);
  EXPECT_TRUE(
      pixel_near(shot_image, tab_x, static_cast<std::uint32_t>(tab.position.y), {37, 37, 37, 255}));
}

}  // namespace
