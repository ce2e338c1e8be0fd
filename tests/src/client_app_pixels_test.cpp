// The client assembled with its window and renderer: the options it is
// built with reach the renderer.
#include <filesystem>

#include <gtest/gtest.h>

#include <engine/testing/test_app.hpp>

#include "client_app.hpp"
#include "src/headless_client.hpp"
#include "support/client_test_app.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(ClientAppPixels, TheWindowIsSavedWhereTheOptionsSay) {
  support::TempDir folder;
  const auto file = folder / "window.png";
  {
    engine::testing::TestApp t;
    test_support::set_up_client(t).no_web_site();
    client_app::build_client_app(
        t.app(), {.windowed = true, .log_folder = folder.path(), .periodic_screenshot = file});
    t.step();
    client_tests::finish_version_check(t);
  }
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
