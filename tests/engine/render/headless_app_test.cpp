// An app without window and renderer runs its game logic on the very same
// components: drawables, cameras and materials are plain data, input comes
// in through the input plugin, and no GL context is ever needed.
#include <gtest/gtest.h>

#include <engine/assets/plugin.hpp>
#include <engine/ecs/query.hpp>
#include <engine/render/components.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/window/plugin.hpp>

namespace {

using namespace engine;
using namespace engine::render;

struct Player {};

// Game logic: the player's sprite steps right while D is held and turns
// green when D was pressed this frame.
void move_player(World& w) {
  const auto& keys = w.res<InputState>().keys;
  for (auto [t, sprite] : w.query<Transform, Sprite>(With<Player>{})) {
    if (keys.pressed(KeyCode::KeyD)) t.edit().x += 1;
    if (keys.just_pressed(KeyCode::KeyD)) sprite.edit().color = Color::rgba8(0, 255, 0);
  }
}

TEST(HeadlessApp, RunsGameLogicOnDrawableComponents) {
  engine::testing::TestApp t;
  t.app().add_plugins(InputPlugin{}, TransformPlugin{}, VisibilityPlugin{}, assets::AssetPlugin{});
  t.app().add_systems(Update, system<&move_player>());
  World& w = t.world();
  const Entity camera = w.spawn(Camera2d{});
  const Entity player = w.spawn(Sprite{}, Player{}, Transform::from_xyz(0, 0, 1));
  Text2d name;
  name.text = "name";
  const Entity label = w.spawn(std::move(name), Transform::from_xyz(0, 20, 0));
  w.add_child(player, label);
  w.spawn(RectMesh{}, MeshMaterial2d{MaterialHandle(Material2d{"shaders/items.glsl", {}, {}, {}})});

  send_input_event(w, KeyboardInput{KeyCode::KeyD, ButtonState::Pressed, false});
  t.step();
  t.step();

  EXPECT_TRUE(w.has<GlobalTransform>(camera));
  EXPECT_EQ(w.get<Transform>(player)->x, 2.0f);
  EXPECT_EQ(w.get<Sprite>(player)->color, Color::rgba8(0, 255, 0));
  EXPECT_EQ(w.get<GlobalTransform>(label)->x(), 2.0f) << "children follow";
  EXPECT_TRUE(w.get<InheritedVisibility>(label)->visible);
  EXPECT_TRUE(w.get<Text2dLayout>(label)->glyphs.empty())
      << "nothing lays text out without the renderer";
}

}  // namespace
