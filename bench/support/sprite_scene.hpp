// The scene and the frame timing both render benchmarks share: N 32x32
// sprites at pseudo-random places and depths, cut from one 1024x1024 atlas
// of coloured discs with soft transparent edges, drawn into a 960x704 image
// that a 1280x720 window shows. The fixed seed gives both programs the very
// same sprites, so their figures can be set side by side.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace sprite_scene {

inline constexpr int kAtlasSize = 1024;
inline constexpr int kCell = 32;
/// Cells per atlas row (and rows per atlas).
inline constexpr int kColumns = kAtlasSize / kCell;
inline constexpr int kImageW = 960;
inline constexpr int kImageH = 704;
inline constexpr int kWindowW = 1280;
inline constexpr int kWindowH = 720;
/// Frames run before the timed ones, per benchmark run.
inline constexpr int kWarmUp = 10;
/// Timed frames per benchmark run.
inline constexpr int kFrames = 200;
/// Runs of each loop; they alternate so the machine's drift affects all alike.
inline constexpr int kRounds = 3;

/// One sprite: its bottom-left corner in image pixels (origin at the image's
/// bottom-left corner), its atlas cell (row-major) and its depth.
struct PlacedSprite {
  float x, y;
  int cell;
  float depth;
};

/// The same `n` sprites on every call.
inline std::vector<PlacedSprite> make_sprites(int n) {
  std::uint32_t s = 12345;
  auto next = [&] { return s = s * 1664525u + 1013904223u; };
  std::vector<PlacedSprite> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int cell = static_cast<int>((next() >> 8) % (kColumns * kColumns));
    const auto x = static_cast<float>((next() >> 8) % (kImageW - kCell));
    const auto y = static_cast<float>((next() >> 8) % (kImageH - kCell));
    out.push_back({x, y, cell, static_cast<float>((next() >> 8) % 1000)});
  }
  return out;
}

/// The atlas as RGBA8, top row first: one disc per cell, its colour from the
/// cell's number, opaque inside, half transparent on its rim, clear outside,
/// so blending has work.
inline std::vector<std::uint8_t> atlas_pixels() {
  std::vector<std::uint8_t> px(std::size_t{kAtlasSize} * kAtlasSize * 4);
  for (int y = 0; y < kAtlasSize; ++y) {
    for (int x = 0; x < kAtlasSize; ++x) {
      const int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
      const int cell = (y / kCell) * kColumns + x / kCell;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kAtlasSize + x) * 4];
      p[0] = static_cast<std::uint8_t>(cell * 37);
      p[1] = static_cast<std::uint8_t>(cell * 91);
      p[2] = static_cast<std::uint8_t>(cell * 53);
      p[3] = cx * cx + cy * cy < 14 * 14 ? 255 : (cx * cx + cy * cy < 15 * 15 ? 128 : 0);
    }
  }
  return px;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

/// Runs `frame` kWarmUp times, then times one call per benchmark iteration
/// (reported as manual time) and appends each frame's milliseconds to `all`.
/// `frame` must end with the GPU's work done (glFinish).
template <class Frame>
void measure(benchmark::State& state, std::vector<double>& all, Frame&& frame) {
  for (int i = 0; i < kWarmUp; ++i) frame();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ms.push_back(s * 1000);
    state.SetIterationTime(s);
  }
  state.counters["median_ms"] = median(ms);
  all.insert(all.end(), ms.begin(), ms.end());
}

/// One side of a comparison: its benchmark name, its function, and the
/// label its median is printed under.
struct Side {
  const char* name;
  void (*run)(benchmark::State&);
  const char* label;
};

/// Registers each of `runs` (a benchmark name and its function) for kFrames
/// frames of manual time in milliseconds, in turn over kRounds rounds, so
/// that the machine's drift affects all alike.
inline void register_rounds(
    std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>> runs) {
  for (int round = 0; round < kRounds; ++round) {
    for (const auto& [name, run] : runs)
      benchmark::RegisterBenchmark(name, run)->Iterations(kFrames)->UseManualTime()->Unit(
          benchmark::kMillisecond);
  }
}

/// Registers `a` and `b` for 2,000 and 20,000 sprites, interleaved over
/// kRounds rounds so that a busy machine slows both alike, runs them, and
/// prints the median frame time of each side (read from `ms`, keyed
/// "name/n") with their ratio and `note`.
inline void run_pair(const Side& a, const Side& b, std::map<std::string, std::vector<double>>& ms,
                     const char* note) {
  for (int round = 0; round < kRounds; ++round) {
    for (int n : {2000, 20000}) {
      for (const Side* side : {&a, &b})
        benchmark::RegisterBenchmark(side->name, side->run)
            ->Arg(n)
            ->Iterations(kFrames)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nmedian ms per frame over %d rounds of %d frames:\n", kRounds, kFrames);
  for (int n : {2000, 20000}) {
    const double x = median(ms[std::string(a.name) + "/" + std::to_string(n)]);
    const double y = median(ms[std::string(b.name) + "/" + std::to_string(n)]);
    if (x == 0 || y == 0) continue;
    std::printf("%6d sprites: %s %.2f ms, %s %.2f ms, ratio %.2f%s\n", n, a.label, x, b.label, y,
                x / y, note);
  }
}

/// Fixes llvmpipe's thread count to 16 unless the environment sets it.
inline void fix_llvmpipe_threads() {
  if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "16", 1);
  std::printf("LP_NUM_THREADS=%s\n", std::getenv("LP_NUM_THREADS"));
}

}  // namespace sprite_scene
