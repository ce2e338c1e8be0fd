// The action bar drawn with the real UI fonts and images, over a spell icon
// strip and an item sheet whose every cell is a colour of its own, so a
// wrong cell shows a wrong colour: a spell whose cooldown has run a quarter
// (only the first quarter turn of the sweep open), an item showing one piece
// of a fluid, and hotkey labels in white with a black outline.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <engine/render/readback.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "core/items.hpp"
#include "core/spells.hpp"
#include "core/sprite.hpp"
#include "engine/render/render_app.hpp"
#include "game_ui/action_bar/bar.hpp"
#include "game_ui/action_bar/state.hpp"
#include "game_ui/assets.hpp"
#include "player/keyboard.hpp"
#include "src/game_ui/in_game_piece_pixels.hpp"
#include "src/items/item_kinds.hpp"
#include "support/asset_set.hpp"

namespace {

using namespace render_tests;
using ::engine::ui::px;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::SlotAction;
using player::hotkey::Hotkey;
using test_support::shows;
namespace bar = game_ui::action_bar::bar;

constexpr std::uint32_t kWidth = 200;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint16_t kSpell = 5;
constexpr std::uint16_t kSpellIcon = 7;
constexpr std::uint16_t kFlask = 40;
constexpr std::uint32_t kFlaskFirstCell = 8;

// The colour of cell `i` of the test strips: no two cells alike, none near
// white, black or the greys of the bar.
Rgba cell_colour(std::uint32_t i) {
  return {static_cast<int>(60 + (i % 12) * 15), static_cast<int>(200 - (i / 12) * 12), 140, 255};
}

// Writes a `columns` x `rows` strip of `cell` px cells, each filled with its
// colour, to `file` as a PNG.
void write_strip(const std::filesystem::path& file, int columns, int rows, int cell) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < rows * cell; ++y)
    for (int x = 0; x < columns * cell; ++x)
      pixels.push_back(cell_colour(static_cast<std::uint32_t>(y / cell * columns + x / cell)));
  const auto bytes = png(columns * cell, rows * cell, pixels);
  std::filesystem::create_directories(file.parent_path());
  asset_tests::AssetFolder::write_bytes(file, std::string(bytes.begin(), bytes.end()));
}

// What the sweep's grey (0.345 at two thirds cover) makes of `under`.
Rgba covered(Rgba under) {
  Rgba out = under;
  for (int c = 0; c < 3; ++c) out[c] = static_cast<int>(under[c] / 3.0 + 88 * 2 / 3.0 + 0.5);
  return out;
}

class ActionBarPixels : public game_ui_tests::InGamePiecePixels {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::copy_ui_asset_set(folder.root));
    write_strip(folder.root / "ui" / "spells.png", 12, 11, 30);
    write_strip(folder.root / "sheets" / "things.png", 8, 4, 32);
    start();
  }

  /// The item configuration and sprite of a flask drawn from "things.png".
  void add_flask() {
    using items::item::ItemFlag;
    item_tests::insert_item_kinds(
        t.world(), "things", core::sprite::SpriteSheet{"things.png", {8, 4}, {32, 32}},
        {{kFlask, {ItemFlag::LiquidContainer, ItemFlag::Multiuse}, 4, 3, kFlaskFirstCell}},
        server());
  }
};

TEST_F(ActionBarPixels, IconsACooldownSweepAndOutlinedKeyLabels) {
  const auto target = add_game_ui(kWidth, kHeight);
  add_flask();
  std::vector<core::spells::SpellInfo> spells(1);
  spells[0].id = kSpell;
  spells[0].icon = kSpellIcon;
  spells[0].group = core::spells::SpellGroup::Healing;
  t.world().insert_resource(core::spells::SpellBook{std::move(spells)});
  t.world().insert_resource(core::spells::SpellCooldowns{});
  t.world().insert_resource(player::keyboard::Keybinds{});
  t.step();

  World& w = t.world();
  // This test builds the bar by itself, without the rest of the screen.
  without_main_ui();
  const auto& ui = w.res<game_ui::assets::GameUiAssets>();
  ::engine::ui::Node strip;
  strip.style.width = ::engine::ui::Length::percent(100);
  strip.style.height = px(42);
  strip.style.padding = ::engine::ui::Edges::all(px(3));
  strip.style.column_gap = px(2);
  w.spawn(
      strip, bar::ActionBarRoot{}, ::engine::ui::UiRenderLayer{1},
      ::engine::ui::UiImage{.image = ui.background_dark, .mode = ::engine::ui::ImageMode::Tile});

  auto& slots = w.res_mut<ActionBar>().edit();
  slots.set_action(0, SlotAction{SlotAction::Spell{kSpell, std::nullopt}});
  slots.set_action(1, SlotAction{SlotAction::Item{items::item::ItemId{kFlask},
                                                  game_ui::action_bar::state::Aim::Target}});
  auto& keys = w.res_mut<player::keyboard::Keybinds>().edit();
  ASSERT_TRUE(keys.bind_slot(1, Hotkey{::engine::KeyCode::F2, true}));
  ASSERT_TRUE(keys.bind_slot(2, Hotkey{::engine::KeyCode::F3}));

  const auto sheet = w.res<core::sprite::Appearances>().get_sheet("things").texture();
  ASSERT_TRUE(step_until([&] {
    return server().load_state(ui.font_bold) == assets::LoadState::Loaded &&
           server().load_state(ui.background_dark) == assets::LoadState::Loaded &&
           server().load_state(w.res<bar::ActionBarAssets>().spells) == assets::LoadState::Loaded &&
           server().load_state(sheet) == assets::LoadState::Loaded;
  }));
  // A cooldown of 8 s that began 2 s ago: a quarter has run at the next frame.
  const auto now = w.res<::engine::Time>().real_elapsed();
  w.res_mut<core::spells::SpellCooldowns>().edit().spells[kSpell] =
      core::spells::Cooldown{now - std::chrono::seconds(2), std::chrono::seconds(8)};
  t.step();
  const Image image = shot(target);
  const auto drawn = std::filesystem::temp_directory_path() / "velmoran_action_bar.png";
  ASSERT_TRUE(write_png(drawn, image).has_value());

  std::vector<::engine::ui::Rect> cells(4);
  for (auto [cell, computed] :
       w.query<const bar::ActionSlotCell, const ::engine::ui::ComputedNode>())
    if (cell.slot < cells.size()) cells[cell.slot] = computed.rect();
  ASSERT_EQ(cells[3].max.x - cells[3].min.x, 34.0f) << "four cells are laid out";
  const auto point = [](const ::engine::ui::Rect& cell, float dx, float dy) {
    const float x = (cell.min.x + cell.max.x) / 2 + dx;
    const float y = (cell.min.y + cell.max.y) / 2 + dy;
    return ::engine::ui::Rect{{x, y}, {x + 1, y + 1}};
  };

  // The spell's icon: its first quarter turn (top right) open, the rest
  // under the sweep's grey; corners clear of the remaining-time text.
  const Rgba spell = cell_colour(kSpellIcon - 1);
  EXPECT_TRUE(shows(image, point(cells[0], 9, -10), spell, 3)) << drawn;
  for (const auto& [dx, dy] : {std::pair{9.0f, 10.0f}, {-9.0f, 10.0f}, {-9.0f, -10.0f}}) {
    EXPECT_TRUE(shows(image, point(cells[0], dx, dy), covered(spell), 6)) << dx << "," << dy;
    EXPECT_FALSE(shows(image, point(cells[0], dx, dy), spell, 6)) << dx << "," << dy;
  }

  // The flask: one piece holding the first fluid, the second picture of its
  // first row, with no sweep over it.
  const Rgba flask = cell_colour(kFlaskFirstCell + 1);
  EXPECT_TRUE(shows(image, point(cells[1], 0, 0), flask, 3)) << drawn;
  EXPECT_TRUE(shows(image, point(cells[1], -9, 10), flask, 3)) << drawn;

  // Cells with a picture are raised, the empty ones sunken.
  const Rgba light{117, 117, 117, 255};
  const Rgba dark{37, 37, 37, 255};
  for (std::size_t slot = 0; slot < cells.size(); ++slot) {
    const auto& c = cells[slot];
    const ::engine::ui::Rect top_edge{{c.min.x + 10, c.min.y}, {c.min.x + 11, c.min.y + 1}};
    EXPECT_TRUE(shows(image, top_edge, slot < 2 ? light : dark, 3)) << "slot " << slot;
  }

  // The key labels: white letters in a black outline, over a picture and
  // over an empty cell alike; the cell without a key has none.
  std::vector<std::pair<std::string, ::engine::ui::Rect>> labels;
  for (auto [text, computed] :
       w.query<const ::engine::ui::UiText, const ::engine::ui::ComputedNode>())
    if (text.text == "CF2" || text.text == "F3") labels.emplace_back(text.text, computed.rect());
  ASSERT_EQ(labels.size(), 2U);
  for (const auto& [text, rect] : labels) {
    EXPECT_TRUE(shows(image, rect, {255, 255, 255, 255}, 30)) << text << " " << drawn;
    EXPECT_TRUE(shows(image, rect, {0, 0, 0, 255}, 20)) << text << " " << drawn;
    const float right = text == "CF2" ? cells[1].max.x : cells[2].max.x;
    EXPECT_LE(rect.max.x, right - 1) << text;
    EXPECT_GE(rect.max.x, right - 3) << text << ": in the top right corner";
  }
  const ::engine::ui::Rect corner{{cells[3].max.x - 14, cells[3].min.y + 1},
                                  {cells[3].max.x - 1, cells[3].min.y + 11}};
  EXPECT_FALSE(shows(image, corner, {255, 255, 255, 255}, 30)) << drawn;
}

}  // namespace
