// The title backdrop and the busy spinner: when they come and go as the
// login moves (and when they stay the same entities), where they sit, and
// how the dots look at given clock readings.
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/look.hpp>
#include <text_outline/component.hpp>

#include "game_ui/login/title.hpp"
#include "screens_app.hpp"

namespace {

using namespace login_screens;
using engine::ui::BackgroundColor;
using engine::ui::ComputedNode;
using game_ui::login::title::dot_look;
using game_ui::login::title::dot_place;
using game_ui::login::title::LoginBackdrop;
using game_ui::login::title::LoginSpinner;
using game_ui::login::title::SpinnerDot;

constexpr float kEps = 1e-5f;

TEST(Spinner, DotsAtTheHeadAndHalfADotLater) {
  const struct {
    float head;
    std::size_t dot;
    float x;  // 1 at the head, 0 one dot behind it
  } cases[] = {
      {0, 0, 1},         {0, 1, 0},
      {0, 9, 8.0f / 9},  {0, 5, 1 - 5.0f / 9},
      {0.5f, 1, 0.5f},   {0.5f, 0, 1 - 0.5f / 9},
      {9.75f, 0, 0.75f}, {3, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "head " << c.head << ", dot " << c.dot);
    const auto look = dot_look(c.head, c.dot);
    EXPECT_NEAR(look.alpha, 0.2f + 0.8f * c.x, kEps);
    EXPECT_NEAR(look.scale, 0.4f + 0.6f * c.x, kEps);
  }
}

TEST(Spinner, DotsNeverVanishNorShrinkBelowTwoFifths) {
  for (int step = 0; step < 1000; ++step) {
    const float head = static_cast<float>(step) / 100;
    for (std::size_t dot = 0; dot < 10; ++dot) {
      const auto look = dot_look(head, dot);
      ASSERT_GE(look.alpha, 0.2f - kEps) << head << " " << dot;
      ASSERT_LE(look.alpha, 1.0f + kEps) << head << " " << dot;
      ASSERT_GE(look.scale, 0.4f - kEps) << head << " " << dot;
    }
  }
}

TEST(Spinner, DotsRunClockwiseFromTheRight) {
  EXPECT_NEAR(dot_place(0).left, 37.5f, kEps);
  EXPECT_NEAR(dot_place(0).top, 22.5f, kEps);
  EXPECT_NEAR(dot_place(5).left, 7.5f, 1e-4f);
  EXPECT_NEAR(dot_place(5).top, 22.5f, 1e-4f);
  // y grows downwards: the second dot lies below the first.
  EXPECT_GT(dot_place(1).top, dot_place(0).top);
  EXPECT_LT(dot_place(9).top, dot_place(0).top);
}

struct TitleApp {
  TitleApp() { app.enter(GameState::LoginScreen); }
  std::vector<Entity> backdrops() { return app.all<LoginBackdrop>(); }
  std::vector<Entity> spinners() { return app.all<LoginSpinner>(); }
  ScreensApp app;
};

TEST(TitleScreen, BackdropFillsTheWindowWithTheOutlinedTitle) {
  TitleApp s;
  s.app.t.step();  // laid out
  ASSERT_EQ(s.backdrops().size(), 1u);
  const Entity backdrop = s.backdrops().front();
  World& w = s.app.world();
  const auto& ui = w.res<game_ui::assets::GameUiAssets>();
  EXPECT_EQ(w.get<engine::ui::UiImage>(backdrop)->image, ui.title_background);
  EXPECT_EQ(w.get<engine::ui::UiImage>(backdrop)->mode, engine::ui::ImageMode::Stretch);
  EXPECT_EQ(w.get<engine::ui::UiRenderLayer>(backdrop)->layer, 1u);
  EXPECT_FALSE(w.has<engine::ui::GlobalZIndex>(backdrop)) << "dialogs stack above it";
  EXPECT_EQ(w.get<ComputedNode>(backdrop)->size, (engine::ui::Size{800, 600}));

  const auto texts = s.app.find<engine::ui::UiText>(backdrop);
  ASSERT_EQ(texts.size(), 1u);
  const auto& title = *w.get<engine::ui::UiText>(texts[0]);
  EXPECT_EQ(title.text, "VELMORAN");
  EXPECT_EQ(title.size, 56);
  EXPECT_EQ(title.weight, engine::text::FontWeight::Bold);
  EXPECT_EQ(title.font, ui.font_bold);
  EXPECT_EQ(title.color, (engine::ui::Color{0.91f, 0.78f, 0.38f, 1}));
  EXPECT_EQ(*w.get<text_outline::TextOutline>(texts[0]),
            (text_outline::TextOutline{.width = 3, .color = engine::ui::Color::black()}));
  // "VELMORAN" is 8 characters of 8 pixels in the test measurer, centred,
  // 40 pixels below the top.
  const auto& placed = *w.get<ComputedNode>(texts[0]);
  EXPECT_EQ(placed.position.y, 40);
  EXPECT_EQ(placed.center().x, 400);
  EXPECT_TRUE(s.spinners().empty()) << "the sign-in form is not a wait";
}

TEST(TitleScreen, SpinnerTurnsInTheMiddleWhileTheLoginWaits) {
  TitleApp s;
  s.app.enter(LoginPhase::LoadingCharacters);
  s.app.t.step();
  ASSERT_EQ(s.spinners().size(), 1u);
  const Entity plate = s.spinners().front();
  World& w = s.app.world();
  EXPECT_EQ(w.parent(plate), s.backdrops().front());
  EXPECT_EQ(w.get<ComputedNode>(plate)->size, (engine::ui::Size{52, 52}));
  EXPECT_EQ(w.get<ComputedNode>(plate)->center(), (engine::ui::Point{400, 300}));
  EXPECT_EQ(w.get<BackgroundColor>(plate)->color, (engine::ui::Color{0, 0, 0, 0.45f}));

  const auto dots = s.app.find<SpinnerDot>(plate);
  ASSERT_EQ(dots.size(), 10u);
  for (std::size_t i = 0; i < dots.size(); ++i) EXPECT_EQ(w.get<SpinnerDot>(dots[i])->index, i);

  // The layout snaps to whole pixels, so sizes and places are read from the
  // dots' styles (logical pixels inside the plate): whatever their size, the
  // dots stay centred on their ring.
  const auto style_of = [&](std::size_t i) { return w.get<engine::ui::Node>(dots[i])->style; };
  const auto ring = [&](std::size_t i) {
    const float angle = static_cast<float>(i) / 10 * 6.2831855f;
    return engine::ui::Point{26 + 15 * std::cos(angle), 26 + 15 * std::sin(angle)};
  };

  // At a whole second the head is on dot 0; half a tenth later dot 1 is
  // half-way up.
  const auto look_at = [&](double seconds) {
    const auto now = w.res<engine::Time>().elapsed();
    s.app.t.step_for(std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9 + 0.5)) -
                     now);
  };
  look_at(3.0);
  // The frame that lands on 3.0 s animated the dots; the layout of the same
  // frame sized them.
  const struct {
    std::size_t dot;
    float alpha;
    float scale;
  } at_three[] = {{0, 1, 1}, {1, 0.2f, 0.4f}, {9, 0.2f + 0.8f * 8 / 9, 0.4f + 0.6f * 8 / 9}};
  for (const auto& c : at_three) {
    SCOPED_TRACE(c.dot);
    EXPECT_NEAR(w.get<BackgroundColor>(dots[c.dot])->color.a, c.alpha, kEps);
    EXPECT_EQ(w.get<BackgroundColor>(dots[c.dot])->color.r, 0.91f);
    const engine::ui::Style style = style_of(c.dot);
    EXPECT_EQ(style.position_type, engine::ui::PositionType::Absolute);
    EXPECT_NEAR(style.width.value, 7 * c.scale, 1e-4f);
    EXPECT_NEAR(style.height.value, 7 * c.scale, 1e-4f);
    EXPECT_NEAR(style.left.value + style.width.value / 2, ring(c.dot).x, 1e-4f);
    EXPECT_NEAR(style.top.value + style.height.value / 2, ring(c.dot).y, 1e-4f);
  }
  look_at(3.05);
  EXPECT_NEAR(w.get<BackgroundColor>(dots[1])->color.a, 0.6f, 1e-4f);
  EXPECT_NEAR(style_of(1).width.value, 7 * 0.7f, 1e-4f);
}

TEST(TitleScreen, SpinnerNeedsTheBackdrop) {
  TitleApp s;
  s.app.world().despawn(s.backdrops().front());
  s.app.enter(LoginPhase::LoadingCharacters);
  EXPECT_TRUE(s.spinners().empty());
  EXPECT_TRUE(s.app.all<SpinnerDot>().empty());
}

TEST(TitleScreen, BackdropAndSpinnerFollowTheLogin) {
  TitleApp s;
  const Entity backdrop = s.backdrops().front();

  // The wait for the characters ends with the list: the spinner goes.
  s.app.enter(LoginPhase::LoadingCharacters);
  ASSERT_EQ(s.spinners().size(), 1u);
  s.app.enter(LoginPhase::CharacterList);
  EXPECT_TRUE(s.spinners().empty());
  EXPECT_TRUE(s.app.all<SpinnerDot>().empty());

  // Choosing a character and then connecting keep one spinner throughout.
  s.app.enter(LoginPhase::EnteringGame);
  ASSERT_EQ(s.spinners().size(), 1u);
  const Entity spinner = s.spinners().front();
  s.app.enter(GameState::Connecting);
  EXPECT_FALSE(s.app.phase());
  EXPECT_EQ(s.spinners(), std::vector<Entity>{spinner});
  EXPECT_EQ(s.backdrops(), std::vector<Entity>{backdrop});
  EXPECT_EQ(s.app.all<SpinnerDot>().size(), 10u);

  // In the game neither is shown.
  s.app.enter(GameState::InGame);
  EXPECT_TRUE(s.backdrops().empty());
  EXPECT_TRUE(s.spinners().empty());
  EXPECT_TRUE(s.app.all<SpinnerDot>().empty());

  // Back from the game: the backdrop again, without a spinner until a
  // character is chosen.
  s.app.enter(GameState::LoginScreen);
  EXPECT_EQ(s.backdrops().size(), 1u);
  EXPECT_TRUE(s.spinners().empty());
  s.app.enter(LoginPhase::CharacterList);
  s.app.enter(LoginPhase::EnteringGame);
  EXPECT_EQ(s.spinners().size(), 1u);
}

TEST(TitleScreen, AFailedConnectionEndsTheWaitButKeepsTheBackdrop) {
  TitleApp s;
  const Entity backdrop = s.backdrops().front();
  s.app.enter(LoginPhase::EnteringGame);
  s.app.enter(GameState::Connecting);
  ASSERT_EQ(s.spinners().size(), 1u);
  s.app.enter(GameState::LoginScreen);
  EXPECT_EQ(s.backdrops(), std::vector<Entity>{backdrop});
  EXPECT_TRUE(s.spinners().empty());
}

}  // namespace
