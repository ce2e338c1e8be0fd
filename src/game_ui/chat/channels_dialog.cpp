/*
 * Builds a modal list of channels to open, with a name field for a private conversation below it,
 * and turns the player's choice into events. There are two ways out: a click on a row opens that
 * channel and removes the dialog at once, while a dialog button arrives as `DialogButtonPressed`,
 * where Ok also sends the typed name. The shared modal code supplies the root and the content
 * node. The marker put on the root is what both the check for an open dialog and the button
 * observer go by.
 */
#include "game_ui/chat/channels_dialog.hpp"

#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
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
using namespace engine::ui;

UiText label(std::string text, const assets::GameUiAssets& ui) {
  return UiText{.text = std::move(text),
                .font = ui.font_bold,
                .size = 11,
                .weight = engine::text::FontWeight::Bold,
                .color = style::kLabelGrey};
}

UiTree row(const state::ChannelConfig& config, Entity root, const assets::GameUiAssets& ui) {
  // The observer keeps its own copies of the channel and the root, because the click comes long
  // after this call, when the list the channel was read from may have changed.
  return node({.width = pct(100), .padding = Edges::axes(px(4), px(2))},
              BackgroundColor{engine::Color::transparent()})
      .observe<Pointer<Click>>([config, root](World& world, engine::On<Pointer<Click>>& on) {
        if (on->button != PointerButton::Primary) return;
        auto& commands = world.commands();
        // Both steps are queued, so the row is not destroyed while its own observer is still
        // running.
        commands.trigger(events::OpenChannel{config});
        commands.despawn(root);
      })
      .children(node({}, label(config.name, ui)));
}

}  // namespace

void on_open_channels_dialog(World& world, engine::On<OpenChannelsDialog>&) {
  // A second request does nothing while a dialog stands. The marker is inserted through the queue,
  // so this sees a dialog only once the commands that built it have been applied.
  if (!world.query<Entity>(engine::With<ChannelsDialog>{}).empty()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  // Checked before anything is queued, so a missing resource leaves no half-built dialog behind.
  if (ui == nullptr || !order) return;
  auto& commands = world.commands();
  const modal::SpawnedDialog dialog = modal::ModalDialog{
      "Channels",
      engine::ui::Length::px(300),
      {{modal::DialogResponse::ok(), "Ok"},
       {modal::DialogResponse::cancel(),
        "Cancel"}}}.spawn(commands, *ui, order.edit());
  commands.insert(dialog.root, ChannelsDialog{});

  const auto& chat = world.res<state::ChatState>();
  std::vector<UiTree> rows;
  // `find` gives null for a channel without a tab, and only those get a row. With three channels
  // available and the second one open, the list shows the first and the third; with all of them
  // open it is an empty well.
  for (const state::ChannelConfig& config : chat.available)
    if (chat.find(config.key) == nullptr) rows.push_back(row(config, dialog.root, *ui));

  spawn(commands,
        existing(dialog.content)
            .children(node({.width = pct(100),
                            .padding = Edges::all(px(2)),
                            .border = Edges::all(px(1)),
                            .flex_direction = FlexDirection::Column},
                           style::sunken_bevel(), BackgroundColor{style::kWell})
                          .children(std::move(rows)),
                      node({.margin = {.top = px(6)}}, label("Private channel:", *ui)),
                      node({.width = pct(100),
                            .height = px(24),
                            .padding = Edges::all(px(3)),
                            .border = Edges::all(px(1))},
                           style::sunken_bevel(), BackgroundColor{style::kWell})
                          .children(node({.flex_grow = 1}, PrivateNameField{},
                                         TextInput{.max_length = kMaxNameLength,
                                                   .prompt = "",
                                                   .prompt_color = style::kPromptText,
                                                   .font = ui->font_bold,
                                                   .size = 11,
                                                   .weight = engine::text::FontWeight::Bold,
                                                   .color = style::kBrightText}))));
}

// The buttons of other modal dialogs trigger this event too, so the root's marker decides whether
// the answer belongs here.
void on_channels_dialog_button(World& world, engine::On<modal::DialogButtonPressed>& on) {
  const Entity root = on->root;
  if (!world.has<ChannelsDialog>(root)) return;
  auto& commands = world.commands();
  if (on->response == modal::DialogResponse::ok()) {
    // The field can be looked up by its marker alone because no more than one of these dialogs is
    // open at a time.
    auto field =
        world.query<const engine::ui::TextInputValue>(engine::With<PrivateNameField>{}).single();
    if (field) {
      // A name of nothing but white space counts as no name: Ok then sends no request and merely
      // closes the dialog.
      std::string name = input::trim_unicode_space(field->text);
      if (!name.empty())
        commands.trigger(::network::systems::SendMessage{
            ::network::messages::client::OpenPmChat{std::move(name)}});
    }
  }
  commands.despawn(root);
}

}  // namespace game_ui::chat::channels_dialog
