/*
 * Turns server events into chat events and chat events into requests to the server. An incoming
 * line is not stored here: it is triggered as AppendChatMessage and the model's observers file it.
 * Only two things are written to ChatState directly, the list of available channels and, through
 * pm_tab, the name of a new private partner. In the other direction, the wire observers pass on
 * the opening and closing of server channels.
 */
#include "game_ui/chat/network.hpp"

#include "network/systems.hpp"

namespace game_ui::chat::network {

namespace client = ::network::messages::client;
using core::text::ChatMessageType;
using ::network::systems::SendMessage;
using state::ChannelConfig;
using state::ChannelKey;
using state::ChannelKind;
using state::ChatState;

namespace {

/// Opens (or activates) the private tab of `name`; false when no tab can
/// address one more partner.
bool open_private(engine::World& world, const std::string& name) {
  const auto index = world.res_mut<ChatState>().edit().pm_tab(name);
  if (!index) return false;
  // No check for an open tab is needed: on_open_channel adds no second tab for a key it already
  // finds.
  world.commands().trigger(events::OpenChannel{
      ChannelConfig{name, state::kTabColor, ChannelKey::private_chat(*index), true}});
  return true;
}

}  // namespace

void request_channels(engine::World& world) {
  world.commands().trigger(SendMessage{client::RequestChannels{}});
}

void on_channel_list_received(engine::World& world,
                              engine::On<::network::events::ChannelListReceived>& on) {
  // The new list replaces the old one whole, so a channel missing from it is no longer on offer.
  // Open tabs are not touched.
  std::vector<ChannelConfig> available;
  available.reserve(on->channels.size());
  for (const auto& [id, name] : on->channels)
    available.push_back(ChannelConfig{name, state::kTabColor, ChannelKey::channel(id), true});
  world.res_mut<ChatState>().edit().available = std::move(available);
}

void on_private_chat_opened(engine::World& world,
                            engine::On<::network::events::PrivateChatOpened>& on) {
  open_private(world, on->name);
}

void on_chat_message_received(engine::World& world,
                              engine::On<::network::events::ChatMessageReceived>& on) {
  const auto& line = on.event();
  auto& commands = world.commands();
  // A message type without a case here adds nothing to the chat.
  switch (line.message_type) {
    case ChatMessageType::Local:
      if (line.position) {
        ::network::events::ShowFloatingText floating{};
        floating.text = line.text;
        floating.position = *line.position;
        floating.text_type = core::floating_text::FloatingTextType::PlayerMessage;
        floating.speaker = line.author;
        commands.trigger(std::move(floating));
      }
      commands.trigger(
          events::AppendChatMessage{line.text, line.author, std::nullopt, ChannelKey::local()});
      return;
    case ChatMessageType::Private: {
      // This may record a new partner before any tab exists. Without an index the line is dropped.
      const auto index = world.res_mut<ChatState>().edit().pm_tab(line.author);
      if (!index) return;
      const ChannelKey key = ChannelKey::private_chat(*index);
      if (world.res<ChatState>().find(key) == nullptr) {
        // A stranger's first line opens the tab unread, without taking the
        // player away from the tab he may be typing into.
        commands.trigger(
            events::OpenChannel{ChannelConfig{line.author, state::kTabColor, key, true}, false});
      }
      // Must come after the OpenChannel above, because on_append_chat_message skips a key that has
      // no open tab.
      commands.trigger(events::AppendChatMessage{line.text, line.author, std::nullopt, key});
      return;
    }
    case ChatMessageType::Channel: {
      const ChannelKey key = ChannelKey::channel(line.channel);
      // Unlike a private line, a channel line does not open its tab; it is dropped when the tab is
      // closed.
      if (world.res<ChatState>().find(key) == nullptr) return;
      commands.trigger(events::AppendChatMessage{line.text, line.author, std::nullopt, key});
      return;
    }
  }
}

void on_look_message_logged(engine::World& world,
                            engine::On<::network::events::ShowTextMessage>& on) {
  // Other kinds of text message leave no line in the chat from here.
  if (on->message_type != core::text::TextMessageType::Look) return;
  world.commands().trigger(
      events::AppendChatMessage{on->text, std::nullopt, kLookColor, ChannelKey::local()});
}

void on_open_channel_wire(engine::World& world, engine::On<events::OpenChannel>& on) {
  const ChannelKey key = on->config.key;
  if (key.kind != ChannelKind::Channel) return;
  world.commands().trigger(SendMessage{client::OpenChannel{key.id}});
}

void on_close_channel_wire(engine::World& world, engine::On<events::CloseChannel>& on) {
  // The key comes from the event because the model's observer runs first and has already removed
  // the tab.
  const ChannelKey key = on->key;
  if (key.kind != ChannelKind::Channel) return;
  world.commands().trigger(SendMessage{client::CloseChannel{key.id}});
}

}  // namespace game_ui::chat::network
