// The chat's cost per arriving line: a line appended to a local tab that
// already holds its 500 lines (so the oldest row goes and a new one comes)
// and the frame after it, with the layout and draw list of the visible list.
// Each iteration is one append and one whole app frame. Then the same with
// the real fonts for a tab that keeps one line: an ordinary line against
// one of 60 kB, what each arrival and its frame cost, and the memory the
// long line keeps and the peak it causes. Last, the whole in-game screen
// (the game's interface with the demo assets and real fonts) while strangers
// whisper: 2,000 private lines from the three partners of an ordinary
// session against lines from 2,000 partners, with the bound on private tabs
// and without it; what a frame costs while they arrive and afterwards, and
// the memory they keep and the peak they cause.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include <benchmark/benchmark.h>

#include <engine/app/app.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/ecs/query.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/draw_list.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

#include "core/game_state.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/messages.hpp"
#include "game_ui/chat/plugin.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/chat/tabs.hpp"
#include "game_ui/plugin.hpp"
#include "network/events.hpp"
#include "support/memory.hpp"

namespace {

using namespace engine::ui;
using engine::Entity;
namespace chat = game_ui::chat;

struct ChatScreen {
  engine::App app;
  int next = 0;

  // Real fonts: the UI plugin's own measurer over the built-in face.
  explicit ChatScreen(bool real_fonts = false, std::size_t lines = 500) {
    if (!real_fonts)
      app.world().insert_resource(UiTextMeasurer{std::make_shared<FixedWidthMeasurer>(6, 13)});
    app.init_state(core::GameState::InGame);
    app.add_plugins(engine::InputPlugin{}, UiPlugin{}, chat::ChatPlugin{});
    app.world().insert_resource(UiViewport{{1280, 720}, 1});
    Node panel;
    panel.style.width = px(600);
    panel.style.height = px(170);
    panel.style.flex_direction = FlexDirection::Column;
    panel.style.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
    panel.scroll_position = {0, chat::messages::kScrollToEnd};
    const Entity view = app.world().spawn(panel, chat::panel::MessagePanel{}, Hovered{});
    Node column;
    column.style.width = pct(100);
    column.style.flex_direction = FlexDirection::Column;
    column.style.flex_shrink = 0;
    app.world().add_child(view, app.world().spawn(column, chat::panel::MessageScroller{}));
    for (std::size_t i = 0; i < lines; ++i) append();
    app.update();
    app.update();
  }

  void keep_lines(std::uint64_t lines) {
    app.world().res_mut<chat::state::ChatState>().edit().max_messages = lines;
  }

  void say(std::string text) {
    app.world().commands().trigger(chat::events::AppendChatMessage{
        std::move(text), "Bram", std::nullopt, chat::state::ChannelKey::local()});
    app.world().flush();
  }

  // The glyphs the frame's draw list holds.
  std::size_t drawn_glyphs() {
    std::size_t glyphs = 0;
    for (const UiDrawItem& item : app.world().res<UiDrawList>().items)
      if (const auto* run = std::get_if<UiGlyphRun>(&item.primitive))
        glyphs += run->layout->glyphs.size();
    return glyphs;
  }

  void append() {
    app.world().commands().trigger(chat::events::AppendChatMessage{
        "line " + std::to_string(next++) + " of the chatter about the wolves by the mill", "Bram",
        std::nullopt, chat::state::ChannelKey::local()});
    app.world().flush();
  }
};

void BM_ChatLineIntoAFullTab(benchmark::State& state) {
  ChatScreen s;
  for (auto _ : state) {
    s.append();
    s.app.update();
  }
  state.counters["rows"] = static_cast<double>(
      s.app.world().query<Entity>(engine::With<chat::messages::ChatMessageNode>{}).count());
}
BENCHMARK(BM_ChatLineIntoAFullTab)->Unit(benchmark::kMicrosecond);

// 60 kB of ordinary words, a little different each time so no cache answers.
std::string long_line(int n) {
  std::string line = std::to_string(n);
  while (line.size() < 60000) line += " the wolves came down from the hills by the mill";
  line.resize(60000);
  return line;
}

void arrivals(benchmark::State& state, bool long_lines) {
  ChatScreen s(true, 1);
  s.keep_lines(1);
  int n = 0;
  const auto next_line = [&] {
    return long_lines ? long_line(n++) : "line " + std::to_string(n++) + " about the mill";
  };
  const auto cost = bench_memory::cost_of([&] {
    s.say(next_line());
    s.app.update();
  });
  for (auto _ : state) {
    s.say(next_line());
    s.app.update();
  }
  state.counters["drawn_glyphs"] = static_cast<double>(s.drawn_glyphs());
  state.counters["kept_MB"] = cost.kept_mb;
  state.counters["peak_MB"] = cost.peak_mb;
}

void BM_AnOrdinaryLineArrivesWithRealFonts(benchmark::State& state) { arrivals(state, false); }
BENCHMARK(BM_AnOrdinaryLineArrivesWithRealFonts)->Unit(benchmark::kMillisecond);

void BM_A60kBLineArrivesWithRealFonts(benchmark::State& state) { arrivals(state, true); }
BENCHMARK(BM_A60kBLineArrivesWithRealFonts)->Unit(benchmark::kMillisecond);

// The frames after: nothing new, the 60 kB line on screen or not.
void steady(benchmark::State& state, bool long_line_shown) {
  ChatScreen s(true, 20);
  if (long_line_shown) s.say(long_line(0));
  s.app.update();
  s.app.update();
  for (auto _ : state) s.app.update();
  state.counters["drawn_glyphs"] = static_cast<double>(s.drawn_glyphs());
}

void BM_AFrameOfTwentyLines(benchmark::State& state) { steady(state, false); }
BENCHMARK(BM_AFrameOfTwentyLines)->Unit(benchmark::kMillisecond);

void BM_AFrameOfTwentyLinesAndA60kBLine(benchmark::State& state) { steady(state, true); }
BENCHMARK(BM_AFrameOfTwentyLinesAndA60kBLine)->Unit(benchmark::kMillisecond);

// The in-game screen headless, as the client builds it.
struct GameScreen {
  engine::testing::TestApp t;

  GameScreen() {
    t.app().init_state(core::GameState::InGame);
    t.app().add_plugins(
        engine::InputPlugin{},
        engine::assets::AssetPlugin(std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"),
        UiPlugin{}, game_ui::GameUiPlugin{});
    t.world().insert_resource(UiViewport{{1280, 720}, 1});
    t.step_frames(10);
  }

  // 2,000 private lines, 20 a frame, from `partners` strangers in turn.
  // Returns the frames they took.
  int whispers(int partners) {
    int frames = 0;
    for (int i = 0; i < 2000; ++i) {
      network::events::ChatMessageReceived line{};
      line.author = "Stranger" + std::to_string(i % partners);
      line.message_type = core::text::ChatMessageType::Private;
      line.text = "psst, want to buy a sword?";
      t.world().commands().trigger(std::move(line));
      t.world().flush();
      if (i % 20 == 19) {
        t.step();
        ++frames;
      }
    }
    return frames;
  }
};

// range(0): partners; range(1): 1 with the bound on private tabs, 0 without.
// The counters tell what the 2,000 lines cost (their frames' mean time, the
// memory kept and the peak); the timed loop is a frame afterwards.
void BM_PrivateLinesOnTheGameScreen(benchmark::State& state) {
  GameScreen s;
  if (state.range(1) == 0)
    s.t.world().res_mut<chat::state::ChatState>().edit().max_private_tabs = 65536;
  const auto partners = static_cast<int>(state.range(0));
  int frames = 0;
  const auto started = std::chrono::steady_clock::now();
  const auto cost = bench_memory::cost_of([&] { frames = s.whispers(partners); });
  const std::chrono::duration<double, std::milli> arrival =
      std::chrono::steady_clock::now() - started;
  s.t.step_frames(3);
  for (auto _ : state) s.t.step();
  state.counters["tabs"] = static_cast<double>(
      s.t.world().query<Entity>(engine::With<chat::tabs::ChannelTab>{}).count());
  state.counters["arrival_frame_ms"] = arrival.count() / frames;
  state.counters["kept_MB"] = cost.kept_mb;
  state.counters["peak_MB"] = cost.peak_mb;
}
// Fixed iterations: the lines arrive once per run, not once per trial.
BENCHMARK(BM_PrivateLinesOnTheGameScreen)
    ->ArgNames({"partners", "bounded"})
    ->Args({3, 1})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
