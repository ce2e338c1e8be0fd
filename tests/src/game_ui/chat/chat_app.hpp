// A headless app with the chat's plugin in the game, and a log that names
// the chat's events and the requests to the server in the order they ran.
#pragma once

#include <string>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/world.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/event_log.hpp>
#include <engine/testing/test_app.hpp>

#include "core/game_state.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/plugin.hpp"
#include "game_ui/chat/state.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "support/test_app.hpp"

namespace chat_tests {

using game_ui::chat::state::ChannelConfig;
using game_ui::chat::state::ChannelKey;
using game_ui::chat::state::ChatMode;
using game_ui::chat::state::ChatState;
namespace events = game_ui::chat::events;

// Writes a key as "kind:id", the kind being its enum number. The id of a local key is replaced by
// 0, so log lines compare equal whatever id it carries.
inline std::string key_text(ChannelKey key) {
  return fmt::format("{}:{}", static_cast<int>(key.kind),
                     key.kind == game_ui::chat::state::ChannelKind::Local ? 0 : key.id);
}

/// Logs every chat event and every `SendMessage`, one line each.
inline void log_chat_events(engine::World& world) {
  using engine::On;
  using engine::World;
  using engine::testing::log_event;
  world.add_observer<events::ActivateChannel>([](World& w, On<events::ActivateChannel>& on) {
    log_event(w, "activate " + key_text(on->key));
  });
  // Logged without a key, unlike the activate line, so a test can tell when a channel opened but
  // not which one.
  world.add_observer<events::ChannelOpenedUi>(
      [](World& w, On<events::ChannelOpenedUi>&) { log_event(w, "opened"); });
  world.add_observer<events::ChannelClosedUi>(
      [](World& w, On<events::ChannelClosedUi>&) { log_event(w, "closed"); });
  // The id tells messages apart, so a log shows which one was appended and, in the trimmed lines,
  // which one went.
  world.add_observer<events::MessageAppendedUi>([](World& w, On<events::MessageAppendedUi>& on) {
    log_event(w, fmt::format("appended {} {}", key_text(on->key), on->id));
  });
  world.add_observer<events::MessageTrimmedUi>([](World& w, On<events::MessageTrimmedUi>& on) {
    log_event(w, fmt::format("trimmed {} {}", key_text(on->key), on->id));
  });
  world.add_observer<events::ExitChatMode>(
      [](World& w, On<events::ExitChatMode>&) { log_event(w, "exit"); });
  world.add_observer<network::events::ShowFloatingText>(
      [](World& w, On<network::events::ShowFloatingText>& on) {
        // A text without a speaker is logged as "by -".
        log_event(w, fmt::format("float {} by {}", on->text, on->speaker.value_or("-")));
      });
  world.add_observer<network::systems::SendMessage>(
      [](World& w, On<network::systems::SendMessage>& on) {
        log_event(w, "send " + on->message.debug_form());
      });
}

/// Adds the chat's plugins to an app.
using AddChat = void (*)(engine::App&);
// The default for ChatApp. AddChat is a plain function pointer, so a test can pass another
// function or a lambda without captures to choose its own plugins.
inline void add_chat(engine::App& app) { app.add_plugins(game_ui::chat::ChatPlugin{}); }

// The chat in a running game, past its first frame and with an empty log. Helpers such as world()
// come from AppHelpers, which takes this type as its argument.
struct ChatApp : test_support::AppHelpers<ChatApp> {
  explicit ChatApp(AddChat add = add_chat) {
    test_support::set_up(t).starting_in(core::GameState::InGame);
    add(t.app());
    log_chat_events(t.world());
    t.step();
    // Throws away what the first frame logged, so that a test sees only the events it causes.
    t.take_log();
  }

  // A reference to the live resource, not a copy, so it shows later changes too.
  const ChatState& chat() { return world().res<ChatState>(); }

  /// Triggers `event` as a system would and applies what follows from it.
  template <class E>
  void trigger(E event) {
    // Queued and then flushed without a step: observers and the commands they queue run, but no
    // frame passes. A test that needs per-frame systems has to step as well.
    world().commands().trigger(std::move(event));
    world().flush();
  }

  // Takes the lines out of the log, so the next call returns only what was logged since.
  std::vector<std::string> log() { return t.take_log(); }

  engine::testing::TestApp t;
};

inline ChannelConfig channel_config(std::uint16_t id, std::string name) {
  return ChannelConfig{std::move(name), game_ui::chat::state::kTabColor, ChannelKey::channel(id),
                       true};
}

}  // namespace chat_tests
