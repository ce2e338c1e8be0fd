// The panel button's size and its look following the pointer.
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/button.hpp"
#include "game_ui/style.hpp"
#include "toolkit_app.hpp"

namespace {

using namespace toolkit_tests;
using engine::ui::BackgroundColor;
using engine::ui::BorderColor;
using engine::ui::Color;
using game_ui::button::ButtonSize;
using game_ui::button::PanelButtonHighlight;
using game_ui::button::spawn_panel_button;

// Spawns a panel button inside a holder at (100, 100) and returns the button, not the holder. An
// empty size means no minimum; an empty icon means the label is shown.
Entity spawn_button(ToolkitApp& app, std::string label, std::optional<ButtonSize> size,
                    std::optional<game_ui::assets::ImageHandle> icon = std::nullopt) {
  return app.build([&](engine::Commands& c) {
    // Placed away from the corner so the pointer can come from outside.
    engine::ui::Node holder;
    // Absolute placement takes the holder out of the flow, so the button's position does not
    // depend on other nodes.
    holder.style.position_type = engine::ui::PositionType::Absolute;
    holder.style.left = engine::ui::Length::px(100);
    holder.style.top = engine::ui::Length::px(100);
    const Entity parent = c.spawn(std::move(holder));
    const Entity button = spawn_panel_button(c, std::move(label), std::move(icon), app.ui(), size);
    c.add_child(parent, button);
    return button;
  });
}

// The given size is a minimum and the face can push past it. With a minimum of 64 x 22, "Ok" needs
// 2 * 8 + 2 = 18 by 16 + 2 = 18 and so stays at 64 x 22, while the 19-character label needs 154
// and widens the button but keeps the height of 22.
TEST(PanelButton, ButtonsKeepTheirMinimumSizeAndGrowForTheirFace) {
  const struct {
    const char* name;
    const char* label;
    bool icon;
    std::optional<ButtonSize> size;
    float width, height;
  } cases[] = {
      {"short label", "Ok", false, ButtonSize{64, 22}, 64, 22},
      // 19 characters of 8 pixels and the 1-pixel bevel on both sides.
      {"long label", "A much longer label", false, ButtonSize{64, 22}, 19 * 8 + 2, 22},
      {"no size: hugs its label", "Ok", false, std::nullopt, 2 * 8 + 2, 16 + 2},
      // A 20 x 12 icon in place of the label.
      {"icon", "Logout", true, std::nullopt, 20 + 2, 12 + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitApp app;
    std::optional<game_ui::assets::ImageHandle> icon;
    if (c.icon) {
      auto& server = app.world().res_mut<engine::assets::AssetServer>().bypass();
      // Made in memory, so its size of 20 x 12 is known at once and no file has to load before
      // layout.
      icon = server.add(engine::assets::Image::filled(20, 12, {255, 255, 255, 255}));
    }
    const Entity button = spawn_button(app, c.label, c.size, icon);
    EXPECT_EQ(app.computed(button).size.width, c.width);
    EXPECT_EQ(app.computed(button).size.height, c.height);
    // The icon case passes the label "Logout" as well, so an empty result shows that the label was
    // left out and not just missing from the input.
    EXPECT_EQ(app.find<engine::ui::UiText>(button).empty(), c.icon) << "an icon replaces the label";
  }
}

// The bevel sits on the button itself, while the hover film is the background of a separate
// highlight entity beneath it, so each step checks two entities.
TEST(PanelButton, LookFollowsThePointer) {
  ToolkitApp app;
  const Entity button = spawn_button(app, "Ok", ButtonSize{64, 22});
  const Entity highlight = app.find<PanelButtonHighlight>(button).at(0);
  const auto [x, y] = app.centre(button);
  const Color film{1, 1, 1, 0.06f};

  // The steps build on each other and must stay in this order: a press sinks the bevel only
  // because the step before put the pointer over the button. The right button changes nothing, so
  // the film stays on. The last move goes to (5, 5), which lies outside the holder at (100, 100).
  const struct {
    const char* step;
    std::function<void()> act;
    BorderColor bevel;
    Color overlay;
  } steps[] = {
      {"at rest", [] {}, game_ui::style::raised_bevel(), Color::transparent()},
      {"pointer over", [&] { app.move(x, y); }, game_ui::style::raised_bevel(), film},
      {"pressed", [&] { app.press(); }, game_ui::style::sunken_bevel(), Color::transparent()},
      {"released over it", [&] { app.release(); }, game_ui::style::raised_bevel(), film},
      {"pressed with the right button", [&] { app.press(engine::MouseButton::Right); },
       game_ui::style::raised_bevel(), film},
      {"right button up", [&] { app.release(engine::MouseButton::Right); },
       game_ui::style::raised_bevel(), film},
      {"pointer gone", [&] { app.move(5, 5); }, game_ui::style::raised_bevel(),
       Color::transparent()},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.act();
    EXPECT_EQ(*app.world().get<BorderColor>(button), s.bevel);
    EXPECT_EQ(app.world().get<BackgroundColor>(highlight)->color, s.overlay);
  }
}

}  // namespace
