// Test fixtures for the asset tests: a fresh temporary asset folder (removed
// with its contents), PNG bytes made with stb_image_write, a log capture for
// "engine::assets", and a bounded poll loop that never hangs a test.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <stb/stb_image_write.h>

#include <engine/assets/server.hpp>
#include <engine/log.hpp>
#include <engine/testing/wait.hpp>

#include "support/temp_dir.hpp"

namespace asset_tests {

/// PNG file bytes of a `width` x `height` image with `channels` bytes a pixel.
inline std::vector<std::uint8_t> png_bytes(int width, int height, int channels,
                                           const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out;
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    static_cast<std::vector<std::uint8_t>*>(context)->insert(
        static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(),
                             width * channels) == 0) {
    ADD_FAILURE() << "stb_image_write could not make a PNG";
  }
  return out;
}

/// PNG bytes of an RGBA image filled with one colour.
inline std::vector<std::uint8_t> solid_png(int width, int height, engine::assets::Rgba8 colour) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), colour.begin(), colour.end());
  return png_bytes(width, height, 4, pixels);
}

/// A temporary folder: `root` is the asset folder, and `outside` a real PNG
/// next to it that no asset path may reach.
struct AssetFolder {
  support::TempDir dir;
  std::filesystem::path base = dir.path();
  std::filesystem::path root = base / "assets";
  std::filesystem::path outside = base / "outside.png";

  AssetFolder() {
    std::filesystem::create_directories(root / "ui");
    write_bytes(outside, solid_png(1, 1, {1, 2, 3, 255}));
  }

  static void write_bytes(const std::filesystem::path& file, std::string_view bytes) {
    support::write_file(file, bytes);
  }
  static void write_bytes(const std::filesystem::path& file,
                          const std::vector<std::uint8_t>& bytes) {
    write_bytes(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  /// Writes `bytes` to `path` inside the asset folder.
  void put(std::string_view path, const std::vector<std::uint8_t>& bytes) const {
    write_bytes(root / path, bytes);
  }
  void put(std::string_view path, std::string_view bytes) const { write_bytes(root / path, bytes); }
};

/// Polls `server` until `done` holds (failing the test at the time-out);
/// every report is kept so tests can count what was announced.
inline std::vector<engine::assets::PollReport> poll_until(engine::assets::AssetServer& server,
                                                          const std::function<bool()>& done) {
  std::vector<engine::assets::PollReport> reports;
  const bool finished = engine::testing::wait_until([&] {
    reports.push_back(server.poll());
    return done();
  });
  if (!finished) ADD_FAILURE() << "the awaited load did not finish";
  return reports;
}

/// Collects the asset server's log lines for one test.
struct CapturedLog {
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  std::shared_ptr<spdlog::logger> log = engine::logger("engine::assets");
  CapturedLog() {
    sink->set_pattern("%l %v");
    log->sinks().push_back(sink);
  }
  ~CapturedLog() { log->sinks().pop_back(); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  std::vector<std::string> lines() const {
    auto out = sink->last_formatted();
    for (auto& line : out) line.erase(line.find_last_not_of('\n') + 1);
    return out;
  }
};

}  // namespace asset_tests
