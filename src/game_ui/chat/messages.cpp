/*
 * Draws the active tab's stored lines as rows of text nodes and keeps the view at the end while
 * the tab is pinned. Activating a tab discards the rows and builds them anew from `ChatState`;
 * after that an appended line adds one row and a trimmed line removes its own. Each row carries
 * the line's id and its tab's key, by which a trim finds it. Scrolling feeds back into the model:
 * the wheel system stores in the tab's `pinned` whether the view is near the end, and the next
 * append reads it.
 */
#include "game_ui/chat/messages.hpp"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

namespace game_ui::chat::messages {

namespace {

using engine::Entity;
using engine::World;
using engine::ui::Node;
using engine::ui::UiText;
using state::ChatState;

// Writes a constant instead of a measured offset: the rows just added are still in the command
// queue and have no layout, so the true end is not known yet.
void scroll_to_end(World& world) {
  const Entity panel = panel::find_node<panel::MessagePanel>(world);
  if (panel.is_null()) return;
  if (auto node = world.get_mut<Node>(panel)) node.edit().scroll_position.y = kScrollToEnd;
}

}  // namespace

void spawn_message_row(engine::Commands& commands, Entity scroller,
                       const state::StoredMessage& message, state::ChannelKind kind,
                       std::uint16_t id, engine::Color tab_color, const assets::FontHandle& font) {
  // A line's own colour wins over the tab's and covers the stamp and the speaker as well as the
  // text.
  const engine::Color color = message.color.value_or(tab_color);
  Node row;
  row.style.width = engine::ui::pct(100);
  row.style.flex_direction = engine::ui::FlexDirection::Row;
  // The entity is known at once although its components wait in the queue, so the commands that
  // follow can already use it as a parent.
  const Entity row_entity =
      commands.spawn(ChatMessageNode{message.id, state::ChannelKey{kind, id}}, std::move(row));
  commands.add_child(scroller, row_entity);
  // The stamp and the speaker keep their width; only the text wraps beside
  // them. A speaker's name comes from the server: past half the row it
  // wraps too, so that the line always fits the panel.
  const auto text = [&](std::string content, bool wraps) {
    Node node;
    if (!wraps) {
      node.style.flex_shrink = 0;
      node.style.max_width = engine::ui::pct(50);
    }
    const Entity e =
        commands.spawn(std::move(node), UiText{.text = std::move(content),
                                               .font = font,
                                               .size = 11,
                                               .weight = engine::text::FontWeight::Bold,
                                               .color = color});
    commands.add_child(row_entity, e);
  };
  // The order of these calls is the order from left to right. A line without a speaker has two
  // nodes instead of three.
  text(fmt::format("[{}] ", message.time.clock_text()), false);
  if (message.speaker) text(fmt::format("{}: ", *message.speaker), false);
  text(message.text, true);
}

void on_activate_channel_render(World& world, engine::On<events::ActivateChannel>& on) {
  const Entity scroller = panel::find_node<panel::MessageScroller>(world);
  if (scroller.is_null()) return;
  auto& commands = world.commands();
  // The old rows go before the tab is looked up, so an unknown key leaves the panel empty instead
  // of showing another tab's lines. The despawns are queued ahead of the new rows, and this query
  // cannot meet those.
  for (auto [row] : world.query<Entity>(engine::With<ChatMessageNode>{})) commands.despawn(row);
  const auto& chat = world.res<ChatState>();
  const state::Channel* tab = chat.find(on->key);
  if (tab == nullptr) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  const assets::FontHandle font = ui ? ui->font_bold : assets::FontHandle{};
  for (const state::StoredMessage& message : tab->messages)
    spawn_message_row(commands, scroller, message, on->key.kind, on->key.id, tab->config.color,
                      font);
  // Activation goes to the end whatever `pinned` says, unlike an append.
  scroll_to_end(world);
}

void on_message_appended_ui_render(World& world, engine::On<events::MessageAppendedUi>& on) {
  const auto& chat = world.res<ChatState>();
  // A line for a background tab gets no row now; it waits in the model and is drawn when that tab
  // is activated.
  if (!(on->key == chat.active)) return;
  const state::Channel* tab = chat.find(on->key);
  if (tab == nullptr) return;
  // The event brings only the id, so the text is fetched from the tab. If the tab no longer holds
  // the line, nothing is drawn.
  const auto it = std::ranges::find_if(
      tab->messages, [&](const state::StoredMessage& m) { return m.id == on->id; });
  if (it == tab->messages.end()) return;
  const Entity scroller = panel::find_node<panel::MessageScroller>(world);
  if (scroller.is_null()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  spawn_message_row(world.commands(), scroller, *it, on->key.kind, on->key.id, tab->config.color,
                    ui ? ui->font_bold : assets::FontHandle{});
  // A reader who has scrolled up keeps their place; the new row is added below without moving the
  // view.
  if (tab->pinned) scroll_to_end(world);
}

void on_message_trimmed_ui_render(World& world, engine::On<events::MessageTrimmedUi>& on) {
  auto& commands = world.commands();
  // Id and key must both match. A trim in a background tab finds nothing here, as only the active
  // tab has rows.
  for (auto [row, node] : world.query<Entity, const ChatMessageNode>())
    if (node.id == on->id && node.key == on->key) commands.despawn(row);
}

void track_scroll_pinning(World& world) {
  const Entity panel = panel::find_node<panel::MessagePanel>(world);
  if (panel.is_null()) return;
  const auto* hovered = world.get<engine::ui::Hovered>(panel);
  // Without the pointer over the panel, wheel movement is not meant for it, and `pinned` keeps its
  // last value.
  if (hovered == nullptr || !hovered->value) return;
  const auto* computed = world.get<engine::ui::ComputedNode>(panel);
  auto node = world.get_mut<Node>(panel);
  if (computed == nullptr || !node) return;
  // The farthest scroll offset, turned from physical into logical pixels. With content 900 high, a
  // view of 300 and a scale factor of 2, it is (900 - 300) * 0.5 = 300.
  const float max =
      (computed->content_size.height - computed->size.height) * computed->inverse_scale_factor;
  if (const auto* input = world.resource<engine::InputState>()) {
    for (const engine::MouseWheel& wheel : input->wheel) {
      // The sign is turned because a positive wheel value moves towards older lines, that is to a
      // smaller offset. A `Line` event with y = -2 adds twice `kWheelLine`; other units are taken
      // as pixels.
      const float delta =
          wheel.unit == engine::MouseScrollUnit::Line ? -kWheelLine * wheel.y : -wheel.y;
      const float s = node->scroll_position.y + delta;
      // The lower bound first: with rows shorter than the view, max is negative.
      node.edit().scroll_position.y = s <= 0 ? 0 : (s >= max ? max : s);
    }
  }
  // Read after the wheel events, so `pinned` reflects this frame's movement.
  const float position = node->scroll_position.y;
  auto chat = world.res_mut<ChatState>();
  if (chat->find(chat->active) == nullptr) return;
  ChatState& state = chat.edit();
  // A tolerance, not equality, decides: stopping just short of the end still pins the tab, and
  // scrolling back near the end pins it again.
  state.find(state.active)->pinned = std::fabs(max - position) < kPinnedDistance;
}

}  // namespace game_ui::chat::messages
