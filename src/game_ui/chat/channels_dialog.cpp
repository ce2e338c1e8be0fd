#include "game_ui/chat/channels_dialog.hpp"

#include <engine/ecs/query.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/input.hpp"
#include "game_ui/style.hpp"
#include "network/systems.hpp"

namespace game_ui::chat::channels_dialog {

namespace {

using engine::Entity;
using engine::World;
using engine::ui::Node;
using engine::ui::px;
using engine::ui::UiText;

UiText label(std::string text, const assets::GameUiAssets& ui) {
  return UiText{.text = std::move(text),
                .font = ui.font_bold,
                .size = 11,
                .weight = engine::text::FontWeight::Bold,
                .color = style::kLabelGrey};
}

Node sunken_box() {
  Node node;
  node.style.width = engine::ui::pct(100);
  node.style.border = engine::ui::Edges::all(px(1));
  return node;
}

Entity spawn_row(engine::Commands& commands, const state::ChannelConfig& config, Entity root,
                 const assets::GameUiAssets& ui) {
  Node node;
  node.style.width = engine::ui::pct(100);
  node.style.padding = engine::ui::Edges::axes(px(4), px(2));
  const Entity row =
      commands.spawn(std::move(node), engine::ui::BackgroundColor{engine::Color::transparent()});
  commands.add_child(row, commands.spawn(Node{}, label(config.name, ui)));
  commands.observe<engine::ui::Pointer<engine::ui::Click>>(
      row, [config, root](World& world, engine::On<engine::ui::Pointer<engine::ui::Click>>& on) {
        if (on->button != engine::ui::PointerButton::Primary) return;
        auto& commands = world.commands();
        commands.trigger(events::OpenChannel{config});
        commands.despawn(root);
      });
  return row;
}

}  // namespace

void on_open_channels_dialog(World& world, engine::On<OpenChannelsDialog>&) {
  if (!world.query<Entity>(engine::With<ChannelsDialog>{}).empty()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (ui == nullptr || !order) return;
  auto& commands = world.commands();
  const modal::SpawnedDialog dialog = modal::ModalDialog{
      "Channels",
      engine::ui::Length::px(300),
      {{modal::DialogResponse::ok(), "Ok"},
       {modal::DialogResponse::cancel(),
        "Cancel"}}}.spawn(commands, *ui, order.edit());
  commands.insert(dialog.root, ChannelsDialog{});

  Node list_node = sunken_box();
  list_node.style.padding = engine::ui::Edges::all(px(2));
  list_node.style.flex_direction = engine::ui::FlexDirection::Column;
  const Entity list = commands.spawn(std::move(list_node), style::sunken_bevel(),
                                     engine::ui::BackgroundColor{style::kWell});
  const auto& chat = world.res<state::ChatState>();
  for (const state::ChannelConfig& config : chat.available)
    if (chat.find(config.key) == nullptr)
      commands.add_child(list, spawn_row(commands, config, dialog.root, *ui));

  Node label_node;
  label_node.style.margin.top = px(6);
  const Entity caption = commands.spawn(std::move(label_node), label("Private channel:", *ui));

  Node box_node = sunken_box();
  box_node.style.height = px(24);
  box_node.style.padding = engine::ui::Edges::all(px(3));
  const Entity box = commands.spawn(std::move(box_node), style::sunken_bevel(),
                                    engine::ui::BackgroundColor{style::kWell});
  Node field_node;
  field_node.style.flex_grow = 1;
  const Entity field =
      commands.spawn(PrivateNameField{}, std::move(field_node),
                     engine::ui::TextInput{.max_length = kMaxNameLength,
                                           .prompt = "",
                                           .prompt_color = style::kPromptText,
                                           .font = ui->font_bold,
                                           .size = 11,
                                           .weight = engine::text::FontWeight::Bold,
                                           .color = style::kBrightText});
  commands.add_child(box, field);

  commands.add_child(dialog.content, list);
  commands.add_child(dialog.content, caption);
  commands.add_child(dialog.content, box);
}

void on_channels_dialog_button(World& world, engine::On<modal::DialogButtonPressed>& on) {
  const Entity root = on->root;
  if (!world.has<ChannelsDialog>(root)) return;
  auto& commands = world.commands();
  if (on->response == modal::DialogResponse::ok()) {
    auto field =
        world.query<const engine::ui::TextInputValue>(engine::With<PrivateNameField>{}).single();
    if (field) {
      std::string name = input::trim_unicode_space(field->text);
      if (!name.empty())
        commands.trigger(::network::systems::SendMessage{
            ::network::messages::client::OpenPmChat{std::move(name)}});
    }
  }
  commands.despawn(root);
}

}  // namespace game_ui::chat::channels_dialog
