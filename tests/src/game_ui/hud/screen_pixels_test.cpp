// The whole client drawing the in-game screen for real, in the first window
// and in the smallest one, with the development server's island around the
// player as the server describes it on login, compared with reference
// images looked at once and stored. The frames run on a manual clock: one
// second passes in the game so that the readouts have their texts, then frames without
// time until the picture stops changing (the sheets and fonts load in the
// background), so every run draws the same picture. The drawn image is
// written to the temporary folder for a look when it differs.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/image.hpp>
#include <engine/render/readback.hpp>
#include <engine/render/screenshot.hpp>
#include <engine/state/state.hpp>
#include <engine/tasks/channel.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/node.hpp>

#include "client_app.hpp"
#include "core/game_state.hpp"
#include "core/sprite.hpp"
#include "game_ui/chat/panel.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/rightpanel.hpp"
#include "network/messages/server.hpp"
#include "network/systems.hpp"
#include "src/headless_client.hpp"
#include "support/gl_test.hpp"
#include "support/temp_dir.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/devserver/protocol/server_messages.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

namespace dev = devserver::protocol;
namespace world = devserver::game::world;
using core::GameState;
using engine::render::Image;

// What the server says when the player logs in: the player, the floors he
// sees and the island's wolves where their rounds begin.
std::vector<dev::ServerMessage> login_messages() {
  namespace ids = make_assets::catalog;
  std::vector<dev::ServerMessage> out;
  dev::server::DescribePlayer player;
  player.agent_id = 1001;
  player.position = world::kSpawn;
  player.name = "Ada";
  player.level = 8;
  player.health = {140, 185};
  player.mana = {30, 90};
  player.outfit = {ids::outfits::human, 78, 69, 58, 76};
  player.speed = 220;
  player.capacity = 400;
  out.emplace_back(player);
  for (const std::uint8_t floor : world::floors_seen_from(world::kSpawn.z)) {
    out.emplace_back(world::describe_floor(world::kSpawn, floor));
  }
  for (const auto& patrol : world::patrols()) {
    dev::server::SpawnAgent wolf;
    wolf.agent_id = patrol.agent_id;
    wolf.outfit = {ids::outfits::wolf, 0, 0, 0, 0};
    wolf.position = patrol.start;
    wolf.name = std::string(patrol.name);
    wolf.health = world::kWolfHealth;
    wolf.speed = world::kWolfSpeed;
    wolf.kind = dev::AgentKind::Creature;
    out.emplace_back(wolf);
  }
  return out;
}

class InGamePixels : public ::testing::TestWithParam<std::pair<std::uint32_t, std::uint32_t>> {
 protected:
  void SetUp() override {
    const auto [width, height] = GetParam();
    auto window = client_app::window_settings();
    window.width = width;
    window.height = height;
    test_support::set_up_client(t).no_web_site().whole_client_in_window(log_folder.path(), window);
  }
  void TearDown() override { client_tests::finish_version_check(t); }

  GameState state() { return *engine::current_state<GameState>(t.world()); }

  bool sheets_loaded() {
    const auto& appearances = t.world().res<core::sprite::Appearances>();
    for (const auto& [group, sheet] : appearances.sheets) {
      if (sheet.has_texture() && appearances.asset_server.load_state(sheet.texture()) !=
                                     engine::assets::LoadState::Loaded) {
        return false;
      }
    }
    return true;
  }

  Image shot() { return test_support::screenshot(t); }

  // Feeds the server's login messages through a link of the test's own.
  void enter_the_game() {
    engine::set_next_state(t.world(), GameState::Connecting);
    t.step();
    auto [outgoing_tx, outgoing_rx] = engine::channel<network::messages::ClientMessage>(256);
    auto [incoming_tx, incoming_rx] = engine::channel<network::messages::ServerMessage>(256);
    for (const auto& message : login_messages()) {
      auto body = dev::encode_body(message);
      ASSERT_TRUE(body.has_value());
      auto decoded = network::messages::decode_message(*body);
      ASSERT_TRUE(decoded.has_value());
      ASSERT_TRUE(incoming_tx.try_send(std::move(*decoded)).has_value());
    }
    server_end_ = std::move(incoming_tx);
    requests_ = std::move(outgoing_rx);
    t.world().insert_resource(
        network::systems::ConnectionState{std::vector<network::messages::ServerMessage>{},
                                          std::move(outgoing_tx), std::move(incoming_rx)});
    for (int i = 0; i < 50 && state() != GameState::InGame; ++i) t.step();
  }

  // From the login screen into the game, then frames until the picture
  // settles (see the file's comment); gives the settled picture.
  Image settled_screen() {
    for (int i = 0; i < 5000 && state() != GameState::LoginScreen; ++i) {
      t.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(state(), GameState::LoginScreen) << "the asset configurations did not load";
    // From here every frame is counted: the world's animations start with the game.
    t.set_frame_length(std::chrono::milliseconds{10});
    enter_the_game();
    EXPECT_EQ(state(), GameState::InGame);

    // The readouts' timers come round once.
    t.set_frame_length(std::chrono::milliseconds{1100});
    t.step();
    t.set_frame_length(std::chrono::nanoseconds{0});
    return settle();
  }

  // Frames without time until every sheet the world asked for has arrived
  // and two pictures in a row agree.
  Image settle() {
    Image drawn = shot();
    bool settled = false;
    for (int i = 0; i < 500 && !settled; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Image next = shot();
      settled = sheets_loaded() && next.rgba == drawn.rgba;
      drawn = std::move(next);
    }
    EXPECT_TRUE(settled) << "the sheets did not arrive or the picture kept changing";
    return drawn;
  }

  template <class Marker>
  engine::ui::Rect rect_of() {
    const auto found = t.world().query<engine::Entity>(engine::With<Marker>{}).single();
    if (!found) return {};
    const auto* node = t.world().get<engine::ui::ComputedNode>(*found);
    return node ? node->rect() : engine::ui::Rect{};
  }

  support::TempDir log_folder;
  engine::testing::TestApp t;
  std::optional<engine::Sender<network::messages::ServerMessage>> server_end_;
  std::optional<engine::Receiver<network::messages::ClientMessage>> requests_;
};

TEST_P(InGamePixels, TheWholeScreenAroundTheWorld) {
  const auto [width, height] = GetParam();
  const Image drawn = settled_screen();
  if (HasFailure()) return;
  ASSERT_EQ(drawn.width, width);
  ASSERT_EQ(drawn.height, height);

  const std::string name = fmt::format("in_game_{}x{}.png", width, height);
  const auto drawn_path = std::filesystem::temp_directory_path() / ("velmoran_" + name);
  ASSERT_TRUE(engine::render::write_png(drawn_path, drawn).has_value());
  const std::filesystem::path reference_path =
      std::filesystem::path("tests/src/game_ui/reference") / name;
  const auto reference = test_support::read_png(reference_path);
  ASSERT_TRUE(reference) << "no reference image at " << reference_path << "; the drawn one is "
                         << drawn_path;
  ASSERT_EQ(reference->width(), drawn.width);
  ASSERT_EQ(reference->height(), drawn.height);
  // Around the game view every pixel must match. Inside it the world is
  // compared too, but a few pixels may differ: items of equal depth on one
  // tile are not always drawn in the same order (seen: a coin pile on the
  // road, under it in some runs), which is the item drawing's matter, not
  // the screen's.
  const auto found_view =
      t.world().query<engine::Entity>(engine::With<game_ui::game_overlay::GameViewport>{}).single();
  ASSERT_TRUE(found_view);
  const auto* view = t.world().get<engine::ui::ComputedNode>(*found_view);
  ASSERT_NE(view, nullptr);
  const auto in_view = [&](std::uint32_t x, std::uint32_t y) {
    return view->rect().contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
  };
  const auto want = reference->pixels();
  int differing_around = 0;
  int differing_in_view = 0;
  for (std::uint32_t y = 0; y < drawn.height; ++y) {
    for (std::uint32_t x = 0; x < drawn.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * drawn.width + x) * 4;
      bool differs = false;
      for (std::size_t c = 0; c < 4; ++c)
        differs |= std::abs(int{want[i + c]} - int{drawn.rgba[i + c]}) > 3;
      if (differs) ++(in_view(x, y) ? differing_in_view : differing_around);
    }
  }
  const double view_pixels = static_cast<double>(view->size.width) * view->size.height;
  EXPECT_EQ(differing_around, 0) << "pixels differ from " << reference_path
                                 << "; the drawn image is " << drawn_path;
  EXPECT_LT(differing_in_view, view_pixels * 0.005)
      << "the world differs from " << reference_path << "; the drawn image is " << drawn_path;
}

// Long lines said near the player, one of words and one with no space at
// all: each wraps inside the chat panel and over the speaker, and the rest
// of the screen stays where it was, pixel for pixel around the game view.
TEST_P(InGamePixels, LongLinesLeaveTheScreenWhereItWas) {
  const Image before = settled_screen();
  if (HasFailure()) return;
  using game_ui::chat::panel::MessagePanel;
  using game_ui::game_overlay::GameViewport;
  using game_ui::rightpanel::RightPanel;
  const auto right = rect_of<RightPanel>();
  const auto view = rect_of<GameViewport>();
  const auto chat = rect_of<MessagePanel>();

  std::string words;
  while (words.size() < 400) words += "the wolves came down from the hills ";
  words.resize(400);
  for (const std::string& text : {words, std::string(4000, 'w')}) {
    network::messages::server::ChatMessage line;
    line.author = "Ada";
    line.message_type = core::text::ChatMessageType::Local;
    line.position = map::position::Position{world::kSpawn.x, world::kSpawn.y, world::kSpawn.z};
    line.text = text;
    ASSERT_TRUE(server_end_->try_send(network::messages::ServerMessage{line}).has_value());
  }
  t.step();
  const Image after = settle();
  if (HasFailure()) return;

  EXPECT_EQ(rect_of<RightPanel>(), right);
  EXPECT_EQ(rect_of<GameViewport>(), view);
  EXPECT_EQ(rect_of<MessagePanel>(), chat);
  const auto found_panel = t.world().query<engine::Entity>(engine::With<MessagePanel>{}).single();
  ASSERT_TRUE(found_panel);
  const auto* panel = t.world().get<engine::ui::ComputedNode>(*found_panel);
  EXPECT_LE(panel->content_size.width, panel->size.width) << "a line is wider than the chat";
  EXPECT_GT(panel->content_size.height, 20 * panel->size.height / 10)
      << "the lines did not wrap into the chat";
  // The right panel is drawn as it was.
  int differing = 0;
  for (std::uint32_t y = 0; y < after.height; ++y) {
    for (std::uint32_t x = 0; x < after.width; ++x) {
      if (!right.contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * after.width + x) * 4;
      for (std::size_t c = 0; c < 4; ++c) differing += before.rgba[i + c] != after.rgba[i + c];
    }
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, InGamePixels,
                         ::testing::Values(std::pair<std::uint32_t, std::uint32_t>{1280, 720},
                                           std::pair<std::uint32_t, std::uint32_t>{668, 405}),
                         [](const auto& info) {
                           return fmt::format("{}x{}", info.param.first, info.param.second);
                         });

}  // namespace
