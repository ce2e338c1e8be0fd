#include "game_ui/chat/tabs.hpp"

#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>
#include <text_outline/component.hpp>

#include "game_ui/chat/channels_dialog.hpp"
#include "game_ui/style.hpp"

namespace game_ui::chat::tabs {

namespace {

using engine::Entity;
using engine::World;
using engine::ui::Node;
using engine::ui::pct;
using engine::ui::px;
using engine::ui::UiImage;
using engine::ui::UiText;
using state::ChannelKey;
using state::ChatState;

using Click = engine::ui::Pointer<engine::ui::Click>;

/// Light top, bottom and left, dark right.
constexpr engine::ui::BorderColor tab_edges() {
  return {.top = style::kLightBevel,
          .right = style::kDarkBevel,
          .bottom = style::kLightBevel,
          .left = style::kLightBevel};
}

Entity spawn_button(engine::Commands& commands, const char* text, const assets::GameUiAssets& ui) {
  Node node;
  node.style.width = px(18);
  node.style.height = px(18);
  node.style.bottom = px(-2);
  node.style.border = {.left = px(1), .right = px(1), .top = px(1), .bottom = px(0)};
  node.style.justify_content = engine::ui::JustifyContent::Center;
  node.style.align_items = engine::ui::AlignItems::Center;
  const Entity button =
      commands.spawn(std::move(node), engine::ui::Interaction::None,
                     engine::ui::BorderColor{.top = style::kLightBevel,
                                             .right = style::kDarkBevel,
                                             .bottom = engine::Color::transparent(),
                                             .left = style::kLightBevel});
  Node face;
  face.style.position_type = engine::ui::PositionType::Absolute;
  face.style.width = pct(100);
  face.style.height = pct(100);
  commands.add_child(button,
                     commands.spawn(std::move(face), UiImage{.image = ui.background_light,
                                                             .mode = engine::ui::ImageMode::Tile}));
  commands.add_child(button,
                     commands.spawn(Node{}, UiText{.text = text,
                                                   .size = 13,
                                                   .weight = engine::text::FontWeight::Normal,
                                                   .color = style::kBrightText}));
  return button;
}

void restyle_tab(World& world, Entity tab, bool active, const assets::GameUiAssets& ui) {
  if (auto node = world.get_mut<Node>(tab)) {
    const engine::ui::Length bottom = px(active ? 0 : 2);
    if (node->style.border.bottom != bottom) node.edit().style.border.bottom = bottom;
  }
  world.commands().insert(tab, engine::ui::ZIndex{active ? 1 : 0});
  const auto* children = world.children(tab);
  if (children == nullptr || children->empty()) return;
  if (auto image = world.get_mut<UiImage>((*children)[0]))
    image.edit().image = active ? ui.background_light : ui.background_dark;
}

}  // namespace

Entity spawn_tab_entity(engine::Commands& commands, state::ChannelKind kind, std::uint16_t id,
                        const std::string& name, bool is_active, bool is_unread,
                        const assets::GameUiAssets& ui) {
  const ChannelKey key{kind, id};
  Node node;
  node.style.height = px(22);
  node.style.max_width = px(90);
  node.style.flex_grow = 1;
  node.style.flex_shrink = 1;
  node.style.border = {
      .left = px(2), .right = px(2), .top = px(2), .bottom = px(is_active ? 0 : 2)};
  const Entity tab = commands.spawn(ChannelTab{key}, engine::ui::Interaction::None, std::move(node),
                                    tab_edges(), engine::ui::ZIndex{is_active ? 1 : 0});
  commands.observe<Click>(tab, [key](World& world, engine::On<Click>&) {
    if (!(world.res<ChatState>().active == key))
      world.commands().trigger(events::ActivateChannel{key});
  });

  Node background;
  background.style.width = pct(100);
  background.style.height = pct(100);
  background.style.padding = engine::ui::Edges::all(px(2));
  background.style.flex_grow = 1;
  const Entity face = commands.spawn(
      std::move(background), UiImage{.image = is_active ? ui.background_light : ui.background_dark,
                                     .mode = engine::ui::ImageMode::Tile});
  commands.add_child(tab, face);

  Node title_node;
  title_node.style.height = pct(100);
  title_node.style.flex_grow = 1;
  const engine::Color colour =
      is_active ? kActiveTitle : (is_unread ? kUnreadTitle : kInactiveTitle);
  const Entity title = commands.spawn(ChannelTabTitle{key}, std::move(title_node),
                                      UiText{.text = name,
                                             .font = ui.font_bold,
                                             .size = 10,
                                             .weight = engine::text::FontWeight::Bold,
                                             .color = colour,
                                             .justify = engine::text::Justify::Center,
                                             .wrap = engine::ui::TextWrap::Word},
                                      text_outline::TextOutline{1.0f, engine::Color::black()});
  commands.add_child(face, title);
  return tab;
}

void rebuild_tab_strip(World& world) {
  const Entity row = panel::find_node<panel::TabsRow>(world);
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (row.is_null() || ui == nullptr) return;
  auto& commands = world.commands();
  for (auto [tab] : world.query<Entity>(engine::With<ChannelTab>{})) commands.despawn(tab);
  const auto& chat = world.res<ChatState>();
  for (const state::Channel& channel : chat.channels) {
    const ChannelKey key = channel.config.key;
    commands.add_child(row, spawn_tab_entity(commands, key.kind, key.id, channel.config.name,
                                             key == chat.active, channel.unread, *ui));
  }
}

void add_channel_buttons(Entity buttons, engine::Commands& commands, const ChatState& chat,
                         const assets::GameUiAssets& ui) {
  commands.despawn_children(buttons);
  const state::Channel* active = chat.find(chat.active);
  if (active != nullptr && active->config.closable) {
    const Entity close = spawn_button(commands, "\xC3\x97", ui);
    const ChannelKey key = chat.active;
    commands.observe<Click>(close, [key](World& world, engine::On<Click>&) {
      world.commands().trigger(events::CloseChannel{key});
    });
    commands.add_child(buttons, close);
  }
  const Entity open = spawn_button(commands, "+", ui);
  commands.observe<Click>(open, [](World& world, engine::On<Click>&) {
    world.commands().trigger(channels_dialog::OpenChannelsDialog{});
  });
  commands.add_child(buttons, open);
}

void rebuild_tabs_on_open(World& world, engine::On<events::ChannelOpenedUi>&) {
  rebuild_tab_strip(world);
}

void rebuild_tabs_on_close(World& world, engine::On<events::ChannelClosedUi>&) {
  rebuild_tab_strip(world);
}

void restyle_tabs_on_activate(World& world, engine::On<events::ActivateChannel>& on) {
  const Entity buttons = panel::find_node<panel::ChannelButtons>(world);
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (buttons.is_null() || ui == nullptr) return;
  const ChannelKey key = on->key;
  std::vector<std::pair<Entity, bool>> tabs;
  for (auto [tab, channel] : world.query<Entity, const ChannelTab>())
    tabs.emplace_back(tab, channel.key == key);
  for (const auto& [tab, active] : tabs) restyle_tab(world, tab, active, *ui);
  for (auto [text, title] : world.query<UiText, const ChannelTabTitle>()) {
    const engine::Color colour = title.key == key ? kActiveTitle : kInactiveTitle;
    if (text->color != colour) text.edit().color = colour;
  }
  add_channel_buttons(buttons, world.commands(), world.res<ChatState>(), *ui);
}

void on_message_appended_ui_tabs(World& world, engine::On<events::MessageAppendedUi>& on) {
  const auto& chat = world.res<ChatState>();
  const state::Channel* tab = chat.find(on->key);
  if (tab == nullptr) return;
  const engine::Color colour =
      (!(on->key == chat.active) && tab->unread) ? kUnreadTitle : kActiveTitle;
  for (auto [text, title] : world.query<UiText, const ChannelTabTitle>())
    if (title.key == on->key && text->color != colour) text.edit().color = colour;
}

}  // namespace game_ui::chat::tabs
