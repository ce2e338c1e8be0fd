// The whole client headless, in the game, with a game-view node of a known
// size, a player standing on the ground floor and 10 ms frames: the stage
// for floating texts. There is no text layout without a renderer, so tests
// that need a speech block's size give it one as the layout would.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ecs/query.hpp>
#include <engine/render/components.hpp>
#include <engine/state/state.hpp>
#include <engine/ui/node.hpp>

#include "core/floating_text.hpp"
#include "core/game_state.hpp"
#include "game_ui/game_overlay.hpp"
#include "map/position.hpp"
#include "network/events.hpp"
#include "player/components.hpp"
#include "src/headless_client.hpp"

namespace core_tests {

using core::floating_text::FloatingTextType;
using map::position::Position;

struct FloatingScreen {
  client_tests::HeadlessClient client;
  engine::Entity view;
  engine::Entity player;

  /// A game view `width` logical pixels wide (at scale factor 1).
  explicit FloatingScreen(float width = 600, float height = 440) {
    world().insert_resource(engine::ui::UiViewport{{1280, 720}, 1.0f});
    view = world().spawn(node(width, height), game_ui::game_overlay::GameViewport{});
    client.keep_own_game_view();
    // The end of the asset loading moves to the login screen whatever the
    // state, so it must be over before the game is entered.
    EXPECT_TRUE(engine::testing::step_until(
        client.t, [&] { return state() == core::GameState::LoginScreen; }));
    client.enter(core::GameState::InGame);
    client.t.set_frame_length(std::chrono::milliseconds{10});
    player = world().spawn(Position{100, 100, 7}, player::components::Player{});
  }

  engine::World& world() { return client.world(); }
  core::GameState state() { return *engine::current_state<core::GameState>(world()); }
  void step() { client.t.step(); }
  void step_for(std::chrono::milliseconds d) { client.t.step_for(d); }

  static engine::ui::Node node(float width, float height) {
    engine::ui::Node n;
    n.style.width = engine::ui::Length::px(width);
    n.style.height = engine::ui::Length::px(height);
    return n;
  }

  void show(std::string text, Position at, FloatingTextType type,
            std::optional<std::string> speaker = std::nullopt,
            std::optional<network::messages::Rgb> color = std::nullopt) {
    network::events::ShowFloatingText event;
    event.text = std::move(text);
    event.position = at;
    event.text_type = type;
    event.color = color;
    event.speaker = std::move(speaker);
    world().trigger(event);
  }

  /// Every entity with `T`, in spawn order.
  template <class T>
  std::vector<engine::Entity> all() {
    return world().query<engine::Entity>(engine::With<T>{}).entities();
  }

  const std::string& text_of(engine::Entity e) {
    return world().get<engine::render::Text2d>(e)->text;
  }
  const core::floating_text::FloatingText& floating(engine::Entity e) {
    return *world().get<core::floating_text::FloatingText>(e);
  }

  /// Gives a text the size its layout would have.
  void lay_out(engine::Entity e, float width, float height) {
    world().get_mut<engine::render::Text2dLayout>(e).edit().size = {width, height};
  }
};

}  // namespace core_tests
