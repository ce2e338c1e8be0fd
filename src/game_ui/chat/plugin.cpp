/*
 * Registers the chat's resources, observers and systems. A request such as OpenChannel reaches the
 * model's observer first, which changes ChatState, and then the reactions that restyle the panel
 * or write to the server. What the model triggers in turn, such as MessageAppendedUi, goes to
 * observers registered without a set. Per-frame work runs in Update, and only while in the game.
 */
#include "game_ui/chat/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>

#include "core/game_state.hpp"
#include "game_ui/chat/channels_dialog.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/input.hpp"
#include "game_ui/chat/messages.hpp"
#include "game_ui/chat/network.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/chat/tabs.hpp"

namespace game_ui::chat {

void ChatModelPlugin::build(engine::App& app) {
  using Set = ChatObservers;
  // A ChatState put into the world earlier is kept, for instance one with a smaller max_messages.
  app.world().insert_resource_if_absent(state::ChatState{});
  app.world().insert_resource_if_absent(state::ChatMode{});
  // The strip's restyling and the lines shown read the recorded activation,
  // and the server is told of a channel the model has opened or closed.
  app.order_observers({Set::Model, Set::Reactions});

  app.add_observer<events::OpenChannel>(Set::Model, state::on_open_channel);
  app.add_observer<events::CloseChannel>(Set::Model, state::on_close_channel);
  app.add_observer<events::ActivateChannel>(Set::Model, state::on_activate_channel);
  // These three events have no observer in the Reactions set. An appended line reaches the panel
  // through MessageAppendedUi and MessageTrimmedUi, which the model triggers.
  app.add_observer<events::AppendChatMessage>(Set::Model, state::on_append_chat_message);
  app.add_observer<events::EnterChatMode>(Set::Model, state::on_enter_chat_mode);
  app.add_observer<events::ExitChatMode>(Set::Model, state::on_exit_chat_mode);
}

void ChatReactionsPlugin::build(engine::App& app) {
  using Set = ChatObservers;
  using engine::system;
  // No set is needed here: the model triggers these events itself after its change, so the
  // observers find it already made.
  app.add_observer<events::MessageAppendedUi>(tabs::on_message_appended_ui_tabs);
  app.add_observer<events::ChannelOpenedUi>(tabs::rebuild_tabs_on_open);
  app.add_observer<events::ChannelClosedUi>(tabs::rebuild_tabs_on_close);
  // Run before the model, this would build the close button for the tab that was active until now.
  app.add_observer<events::ActivateChannel>(Set::Reactions, tabs::restyle_tabs_on_activate);
  app.add_observer<events::ActivateChannel>(Set::Reactions, messages::on_activate_channel_render);
  app.add_observer<events::MessageAppendedUi>(messages::on_message_appended_ui_render);
  app.add_observer<events::MessageTrimmedUi>(messages::on_message_trimmed_ui_render);
  // Hears wheel events for other nodes too; the observer itself picks out those on the row of
  // tabs.
  app.add_observer<engine::ui::Pointer<engine::ui::Scroll>>(tabs::scroll_tab_strip);

  app.add_observer<events::SubmitChatInput>(input::on_submit_chat_input);
  app.add_observer<::network::events::ChannelListReceived>(network::on_channel_list_received);
  app.add_observer<::network::events::PrivateChatOpened>(network::on_private_chat_opened);
  app.add_observer<::network::events::ChatMessageReceived>(network::on_chat_message_received);
  app.add_observer<::network::events::ShowTextMessage>(network::on_look_message_logged);
  app.add_observer<events::OpenChannel>(Set::Reactions, network::on_open_channel_wire);
  app.add_observer<events::CloseChannel>(Set::Reactions, network::on_close_channel_wire);
  app.add_observer<channels_dialog::OpenChannelsDialog>(channels_dialog::on_open_channels_dialog);
  app.add_observer<modal::DialogButtonPressed>(channels_dialog::on_channels_dialog_button);

  app.add_systems(engine::OnEnter(core::GameState::InGame), system<&network::request_channels>());
  // The condition covers the whole group, so a strip marked stale outside the game is rebuilt once
  // the game is entered. RevealActiveTab is registered as an object because it remembers the last
  // tab it revealed between runs.
  app.add_systems(engine::Update,
                  engine::group(system<&messages::track_scroll_pinning>(),
                                engine::SystemConfigs(input::OnTextInputSubmit{})
                                    .named("game_ui::chat::input::on_text_input_submit"),
                                system<&input::keyboard_exit_chat_mode>(),
                                system<&input::on_chat_mode_changed>(),
                                system<&tabs::rebuild_stale_tab_strip>(),
                                engine::SystemConfigs(tabs::RevealActiveTab{})
                                    .named("game_ui::chat::tabs::reveal_active_tab"))
                      .run_if(engine::in_state(core::GameState::InGame)));
}

void ChatPlugin::build(engine::App& app) {
  // Both are needed: the reactions read ChatState, which only the model plugin inserts here.
  app.add_plugins(ChatModelPlugin{}, ChatReactionsPlugin{});
}

}  // namespace game_ui::chat
