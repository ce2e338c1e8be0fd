// Text layout cost of a full chat window: 500 message rows, each set in the
// bold UI face at 11 px and wrapped at a 300 px column, as the chat panel
// does when it rebuilds. Run from the repository root (it reads the asset
// fonts, or falls back to the built-in font).
#include <engine/text/atlas.hpp>
#include <engine/text/layout.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine::text;

std::shared_ptr<const Font> chat_font() {
  if (auto font = Font::load_file("assets/fonts/ui-bold.ttf")) {
    return std::make_shared<const Font>(std::move(*font));
  }
  return default_font();
}

std::vector<std::string> chat_lines() {
  const char* words[] = {"the",   "merchant", "sells",  "a",     "sword", "for",
                         "forty", "gold",     "\u2022", "meet",  "me",    "at",
                         "the",   "northern", "gate",   "\u00D7"};
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) {
    std::string line = fmt::format("{:02}:{:02} Player{}:", i / 60 % 24, i % 60, i % 17);
    for (int w = 0; w < 6 + i % 14; ++w) line += fmt::format(" {}", words[(i * 7 + w) % 16]);
    lines.push_back(std::move(line));
  }
  return lines;
}

void BM_ChatLayout500Lines(benchmark::State& state) {
  TextStyle style;
  style.font = chat_font();
  style.size = 11;
  style.weight = FontWeight::Bold;
  const auto lines = chat_lines();
  std::size_t glyphs = 0;
  for (auto _ : state) {
    glyphs = 0;
    for (const auto& line : lines) {
      const auto layout = layout_text(line, style, 300.0F);
      glyphs += layout.glyphs.size();
      benchmark::DoNotOptimize(layout.size);
    }
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_ChatLayout500Lines)->Unit(benchmark::kMillisecond);

// The per-frame part once glyphs are cached: looking every glyph up again.
void BM_ChatAtlasLookups(benchmark::State& state) {
  TextStyle style;
  style.font = chat_font();
  style.size = 11;
  GlyphAtlas atlas;
  std::vector<TextLayout> layouts;
  for (const auto& line : chat_lines()) layouts.push_back(layout_text(line, style, 300.0F));
  for (const auto& layout : layouts) {
    for (const auto& g : layout.glyphs) (void)atlas.glyph(*style.font, g.key);
  }
  for (auto _ : state) {
    for (const auto& layout : layouts) {
      for (const auto& g : layout.glyphs) benchmark::DoNotOptimize(atlas.glyph(*style.font, g.key));
    }
  }
}
BENCHMARK(BM_ChatAtlasLookups)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
