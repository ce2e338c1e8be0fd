// Text layout cost of a full chat window: 500 message rows, each set in the
// bold UI face at 11 px and wrapped at a 300 px column, as the chat panel
// does when it rebuilds. And a speech block over a speaker, laid out as the
// world's text is in a 1280 x 720 window: an ordinary line against one of
// 60 kB, with the glyph quads each gives the renderer and the memory the
// long one keeps and peaks at. And a creature's name label, ordinary and of
// 60 kB. Run from the repository root (it reads the asset fonts, or falls
// back to the built-in font).
#include <engine/app/app.hpp>
#include <engine/render/components.hpp>
#include <engine/render/text2d.hpp>
#include <engine/text/atlas.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/text/layout.hpp>
#include <engine/window/plugin.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "agent/hud.hpp"
#include "support/memory.hpp"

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

// One world-text entity in a 1280 x 720 window, laid out by the engine's
// world-text system in each frame its text changes.
struct TextScene {
  engine::App app;
  engine::Entity text;

  explicit TextScene(engine::render::Text2d first) {
    app.world().init_resource<FontAtlas>();
    engine::PrimaryWindow window;
    window.width = 1280;
    window.height = 720;
    window.physical_width = 1280;
    window.physical_height = 720;
    app.world().insert_resource(window);
    app.add_systems(engine::PostUpdate, engine::system<&engine::render::layout_text2d>());
    text = app.world().spawn(std::move(first));
    app.update();
  }

  void set(std::string line, LineBreak line_break) {
    auto shown = app.world().get_mut<engine::render::Text2d>(text);
    shown.edit().text = std::move(line);
    shown.edit().line_break = line_break;
    app.update();
  }

  std::size_t quads() { return app.world().get<engine::render::Text2dLayout>(text)->glyphs.size(); }
};

// A speech block, wrapped in its bounds above the speaker.
engine::render::Text2d speech_block() {
  engine::render::Text2d speech;
  speech.size = 11;
  speech.justify = Justify::Center;
  speech.line_break = LineBreak::WordWrap;
  speech.bounds_width = 180.0F;
  speech.anchor = engine::render::Anchor::bottom_center();
  return speech;
}

void speech(benchmark::State& state, std::size_t length) {
  TextScene scene(speech_block());
  int n = 0;
  const auto next_line = [&] {
    std::string line = "Bram says:\n" + std::to_string(n++);
    while (line.size() < length) line += " the wolves came down from the hills by the mill";
    line.resize(length);
    return line;
  };
  const auto cost = bench_memory::cost_of([&] { scene.set(next_line(), LineBreak::WordWrap); });
  for (auto _ : state) scene.set(next_line(), LineBreak::WordWrap);
  state.counters["glyph_quads"] = static_cast<double>(scene.quads());
  state.counters["kept_MB"] = cost.kept_mb;
  state.counters["peak_MB"] = cost.peak_mb;
}

void BM_AnOrdinarySpeechLine(benchmark::State& state) { speech(state, 60); }
BENCHMARK(BM_AnOrdinarySpeechLine)->Unit(benchmark::kMillisecond);

void BM_A60kBSpeechLine(benchmark::State& state) { speech(state, 60000); }
BENCHMARK(BM_A60kBSpeechLine)->Unit(benchmark::kMillisecond);

// A creature's name label, laid out in a 1280 x 720 window as the spawner
// sets it (one line, cut to what a label shows), for an ordinary name and
// for one of 60 kB; and, for reference, the 60 kB name set whole and
// wrapped, as labels were before they were cut. The glyph quads are what
// the renderer draws (five times, with the outline) in every frame the
// creature is in view.
void name_label(benchmark::State& state, std::size_t length, bool whole) {
  engine::render::Text2d first;
  first.size = 11;
  first.line_height = 13;
  first.antialias = false;
  first.anchor = engine::render::Anchor::bottom_center();
  TextScene scene(std::move(first));
  // A new name in each round, so that each is laid out anew; made before
  // the rounds, so that they time the label alone.
  std::string tail;
  while (tail.size() < length) tail += " of the hills";
  std::vector<std::string> names;
  for (int n = 0; n < 64; ++n) {
    names.push_back("Wolf " + std::to_string(n) + tail);
    names.back().resize(length);
  }
  std::size_t next = 0;
  const auto label = [&] {
    const std::string& name = names[next++ % names.size()];
    if (whole) return scene.set(name, LineBreak::WordWrap);
    scene.set(agent::hud::name_label_text(name), LineBreak::NoWrap);
  };
  const auto cost = bench_memory::cost_of(label);
  for (auto _ : state) label();
  state.counters["glyph_quads"] = static_cast<double>(scene.quads());
  state.counters["peak_MB"] = cost.peak_mb;
}

void BM_AnOrdinaryNameLabel(benchmark::State& state) { name_label(state, 12, false); }
BENCHMARK(BM_AnOrdinaryNameLabel)->Unit(benchmark::kMicrosecond);

void BM_A60kBNameLabel(benchmark::State& state) { name_label(state, 60000, false); }
BENCHMARK(BM_A60kBNameLabel)->Unit(benchmark::kMicrosecond);

void BM_A60kBNameSetWhole(benchmark::State& state) { name_label(state, 60000, true); }
BENCHMARK(BM_A60kBNameSetWhole)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
