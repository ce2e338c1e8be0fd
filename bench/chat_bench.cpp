// The chat's cost per arriving line: a line appended to a local tab that
// already holds its 500 lines (so the oldest row goes and a new one comes)
// and the frame after it, with the layout and draw list of the visible list.
// Each iteration is one append and one whole app frame.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

#include "core/game_state.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/messages.hpp"
#include "game_ui/chat/plugin.hpp"

namespace {

using namespace engine::ui;
using engine::Entity;
namespace chat = game_ui::chat;

struct ChatScreen {
  engine::App app;
  int next = 0;

  ChatScreen() {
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
    for (int i = 0; i < 500; ++i) append();
    app.update();
    app.update();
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

}  // namespace

BENCHMARK_MAIN();
