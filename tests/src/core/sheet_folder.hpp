// An asset folder for sprite-model tests: a 2x2 PNG under "sheets/" for each
// sheet name given, an asset server reading it, and a bounded wait for a
// background image load.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <engine/assets/server.hpp>
#include <engine/testing/wait.hpp>

#include "support/temp_dir.hpp"

namespace core_tests {

struct SheetFolder {
  support::TempDir dir;

  explicit SheetFolder(std::initializer_list<std::string_view> sheet_names = {}) {
    std::filesystem::create_directories(dir / "sheets");
    for (auto name : sheet_names) put(name);
  }

  void put(std::string_view sheet_name) const {
    const std::vector<std::uint8_t> pixels(2 * 2 * 4, 200);
    std::string bytes;
    auto append = [](void* out, void* data, int size) {
      static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &bytes, 2, 2, 4, pixels.data(), 2 * 4) == 0)
      ADD_FAILURE() << "no PNG";
    support::write_file(dir.path() / "sheets" / sheet_name, bytes);
  }

  engine::assets::AssetServer server() const { return engine::assets::AssetServer(dir.path()); }
};

/// Polls `server` until `handle` has finished loading (failing the test at
/// the time-out); gives where the load ended.
inline engine::assets::LoadState wait_loaded(
    engine::assets::AssetServer& server,
    const engine::assets::Handle<engine::assets::Image>& handle) {
  EXPECT_TRUE(engine::testing::wait_until([&] {
    server.poll();
    return server.load_state(handle) != engine::assets::LoadState::Loading;
  })) << "the load never ended";
  return server.load_state(handle);
}

}  // namespace core_tests
