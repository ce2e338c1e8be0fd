#include "game_ui/login/title.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <text_outline/component.hpp>

#include "camera.hpp"
#include "core/game_state.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/style.hpp"

namespace game_ui::login::title {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

constexpr std::size_t kDots = 10;
// The plate is 52 pixels wide; the dots' centres lie on a circle of radius
// 15 around its centre, so a dot's corner is 26 - 3.5 = 22.5 off that circle.
constexpr float kPlateSize = 52;
constexpr float kRingRadius = 15;
constexpr float kRingOrigin = kPlateSize / 2 - kDotSize / 2;

// The largest radius there is: the draw list limits it to half the shorter
// side, so every corner is a full quarter circle at any size.
BorderRadius round() { return BorderRadius::all(px(std::numeric_limits<float>::max())); }

// Elapsed frame time in seconds as a 32-bit float, whole seconds and the
// fraction converted apart so the fraction keeps its precision.
float elapsed_seconds(const engine::Time& time) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(time.elapsed());
  const auto rest = time.elapsed() - whole;
  return static_cast<float>(whole.count()) + static_cast<float>(rest.count()) / 1e9f;
}

// A dot's node at `scale` times its size, shrunk about its own centre so the
// ring keeps its shape while the dots pulse.
Style dot_style(std::size_t index, float scale) {
  const DotPlace place = dot_place(index);
  const float size = kDotSize * scale;
  const float inset = (kDotSize - size) / 2;
  return {.position_type = PositionType::Absolute,
          .left = px(place.left + inset),
          .top = px(place.top + inset),
          .width = px(size),
          .height = px(size)};
}

}  // namespace

DotPlace dot_place(std::size_t index) {
  const float angle = static_cast<float>(index) / 10.0f * 6.2831855f;
  return {kRingOrigin + kRingRadius * std::cos(angle), kRingOrigin + kRingRadius * std::sin(angle)};
}

DotLook dot_look(float head, std::size_t index) {
  // How far the head has moved past this dot, in dot positions, 0 <= d < 10.
  float d = std::fmod(head - static_cast<float>(index), 10.0f);
  if (d < 0) d += 10.0f;
  // Brightest at the head, fading over the nine positions behind it, and
  // swelling again in the last tenth of a turn before the head comes back.
  const float x = d > 9.0f ? d - 9.0f : 1.0f - d / 9.0f;
  return {0.2f + 0.8f * x, 0.4f + 0.6f * x};
}

void spawn_backdrop(World& world) {
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (!ui) return;
  spawn(world.commands(),
        node({.position_type = PositionType::Absolute,
              .width = pct(100),
              .height = pct(100),
              .flex_direction = FlexDirection::Row,
              .justify_content = JustifyContent::Center},
             LoginBackdrop{}, engine::StateScoped{TitleScreen::Shown},
             UiImage{
                 .image = ui->title_background, .mode = ImageMode::Stretch, .tint = Color::white()},
             UiRenderLayer{camera::kUiLayer})
            .children(node({.margin = {.top = px(40)}},
                           UiText{.text = "VELMORAN",
                                  .font = ui->font_bold,
                                  .size = 56,
                                  .weight = engine::text::FontWeight::Bold,
                                  .color = style::kTitleGold},
                           text_outline::TextOutline{.width = 3, .color = Color::black()})));
}

void spawn_spinner(World& world) {
  const auto backdrop = world.single<Entity>(engine::With<LoginBackdrop>{});
  if (!backdrop) return;
  std::vector<UiTree> dots;
  for (std::size_t i = 0; i < kDots; ++i)
    dots.push_back(
        node(dot_style(i, 1), SpinnerDot{i}, round(), BackgroundColor{Color::transparent()}));
  spawn(world.commands(),
        existing(*backdrop).children(
            node({.position_type = PositionType::Absolute,
                  .left = pct(50),
                  .top = pct(50),
                  .width = px(kPlateSize),
                  .height = px(kPlateSize),
                  .margin = {px(-kPlateSize / 2), px(0), px(-kPlateSize / 2), px(0)}},
                 LoginSpinner{}, engine::StateScoped{LoginBusy::Busy}, round(),
                 BackgroundColor{style::kLoadingShade})
                .children(std::move(dots))));
}

void animate_spinner(World& world) {
  const float t = elapsed_seconds(world.res<engine::Time>());
  const float head = (t - std::trunc(t)) * 10.0f;
  for (auto [dot, node, background] : world.query<const SpinnerDot, Node, BackgroundColor>()) {
    const DotLook look = dot_look(head, dot.index);
    background.edit().color =
        Color{style::kTitleGold.r, style::kTitleGold.g, style::kTitleGold.b, look.alpha};
    node.edit().style = dot_style(dot.index, look.scale);
  }
}

void TitleScreenPlugin::build(engine::App& app) {
  app.add_computed_state<TitleScreen, core::GameState>(compute_title_screen);
  app.add_computed_state<LoginBusy, core::GameState, std::optional<LoginPhase>>(compute_login_busy);
  app.add_systems(engine::OnEnter(TitleScreen::Shown), engine::system<&spawn_backdrop>());
  app.add_systems(engine::OnEnter(LoginBusy::Busy), engine::system<&spawn_spinner>());
  app.add_systems(engine::Update,
                  engine::system<&animate_spinner>().run_if(engine::state_exists<LoginBusy>()));
}

}  // namespace game_ui::login::title
