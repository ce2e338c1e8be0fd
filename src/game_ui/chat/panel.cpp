/*
 * Builds the pieces of a chat panel straight through commands: a tab button with its label, the
 * strip's small buttons and a message row. The tab is returned without a parent for the caller to
 * place, while the buttons and the row are attached to the node passed in. Earlier children are
 * left alone, so a second call on the same node adds to them.
 */
#include "game_ui/chat/panel.hpp"

#include <fmt/format.h>

#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/button.hpp"
#include "game_ui/style.hpp"

namespace game_ui::chat::panel {

namespace {

using engine::Entity;
using engine::ui::Length;
using engine::ui::Node;

constexpr engine::render::Color kActiveLabel{0.95f, 0.95f, 0.95f, 1};
constexpr engine::render::Color kUnreadLabel{0.95f, 0.55f, 0.2f, 1};

}  // namespace

Entity spawn_tab_entity(engine::Commands& commands, state::ChannelKind kind, std::uint16_t id, const std::string& name,
                        bool is_active, bool is_unread, const assets::GameUiAssets& ui) {
  Node tab;
  tab.style.padding = engine::ui::Edges::axes(Length::px(6), Length::px(2));
  // The zero bottom edge leaves the tab without a line towards what lies beneath it.
  tab.style.border = engine::ui::Edges{Length::px(1), Length::px(1), Length::px(1), Length::px(0)};
  tab.style.align_items = engine::ui::AlignItems::Center;
  const Entity button = commands.spawn(
      std::move(tab), ChatTab{{kind, id}}, style::raised_bevel(),
      engine::ui::UiImage{.image = is_active ? ui.background_light : ui.background_dark,
                          .mode = engine::ui::ImageMode::Tile});
  // Active wins over unread: a tab that is both gets the active colour.
  const engine::render::Color colour = is_active ? kActiveLabel : (is_unread ? kUnreadLabel : style::kLabelGrey);
  const Entity label = commands.spawn(
      Node{}, engine::ui::UiText{.text = name, .font = ui.font_bold, .size = 11,
                                 .weight = engine::text::FontWeight::Bold, .color = colour,
                                 .wrap = engine::ui::TextWrap::None});
  commands.add_child(button, label);
  return button;
}

void add_channel_buttons(Entity buttons, engine::Commands& commands, const state::ChatState& chat,
                         const assets::GameUiAssets& ui) {
  const button::ButtonSize size{18, 18};
  for (const auto& channel : chat.channels) {
    // Only a closable active tab gets the "x", so the box holds "x" and "+" for such a tab and "+"
    // alone otherwise.
    if (state::same_channel(channel.key, chat.active) && channel.closable) {
      commands.add_child(buttons, button::spawn_panel_button(commands, "x", std::nullopt, ui, size));
      break;
    }
  }
  commands.add_child(buttons, button::spawn_panel_button(commands, "+", std::nullopt, ui, size));
}

void spawn_message_row(engine::Commands& commands, Entity list, const state::ChatMessage& message,
                       state::ChannelKind, std::uint16_t, engine::render::Color color,
                       const assets::GameUiAssets& ui) {
  Node row;
  row.style.width = Length::percent(100);
  // An empty author drops the name and its colon. With a time that prints as 12:30, author Ann and
  // text hi, the row reads "12:30 Ann: hi", or "12:30 hi" without the author.
  const std::string text = message.author.empty()
                               ? fmt::format("{} {}", message.time, message.text)
                               : fmt::format("{} {}: {}", message.time, message.author, message.text);
  const Entity entity = commands.spawn(
      std::move(row), engine::ui::UiText{.text = text, .font = ui.font_regular, .size = 11, .color = color});
  commands.add_child(list, entity);
}

}  // namespace game_ui::chat::panel
