// The hovered tile's outline drawn for real: a white square of one-unit
// lines whose outer edge is exactly the tile, nothing inside it.
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include <engine/render/screenshot.hpp>
#include <engine/testing/test_app.hpp>

#include "camera.hpp"
#include "client_app.hpp"
#include "player/hover_feedback.hpp"
#include "player/interaction/hover.hpp"
#include "src/headless_client.hpp"
#include "support/temp_dir.hpp"

namespace {

using engine::render::Image;

constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
constexpr std::array<std::uint8_t, 4> kBlack{0, 0, 0, 255};

TEST(HoverOutlinePixels, AWhiteSquareOnTheTileEdges) {
  support::TempDir log_folder;
  engine::testing::TestApp t;
  test_support::set_up_client(t)
      .no_web_site()
      .whole_client_in_window(log_folder.path())
      .first_frame();
  auto& w = t.world();
  // The game camera looks at the world's origin: tile (0, 0) of the ground
  // floor lies just right of and below it.
  w.res_mut<player::interaction::hover::MouseHoverState>().edit().tile_position =
      map::position::Position{0, 0, 7};
  for (int i = 0; i < 2; ++i) {  // spawned, then placed
    player::hover_feedback::sync_hover_outline(w);
    w.flush();
  }
  t.step();

  t.send(engine::render::ScreenshotRequest{w.res<camera::GameRenderTexture>().image, {}});
  t.step();
  auto shots = t.read<engine::render::Screenshot>();
  ASSERT_FALSE(shots.empty());
  const Image& image = shots.back().image;
  // Two pixels a unit: the tile covers x 480..543 and y 352..415.
  std::size_t white = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) white += image.pixel(x, y) == kWhite;
  EXPECT_EQ(white, 4u * 64u * 2u - 4u * 2u * 2u);
  for (auto [x, y] : {std::pair{480u, 352u}, std::pair{543u, 415u}, std::pair{481u, 400u}})
    EXPECT_EQ(image.pixel(x, y), kWhite) << x << "," << y;
  for (auto [x, y] :
       {std::pair{482u, 354u}, std::pair{512u, 384u}, std::pair{479u, 352u}, std::pair{544u, 415u}})
    EXPECT_EQ(image.pixel(x, y), kBlack) << x << "," << y;
  client_tests::finish_version_check(t);
}

}  // namespace
