/*
 * Holds the rules for changing the chat's model. An observer checks its request against ChatState,
 * ignores one that names no suitable tab, writes through edit() and then triggers the events that
 * tell the panel, so that their observers read the new state. Opening and closing hand the choice
 * of active tab to ActivateChannel instead of setting it themselves. Tabs are found by key each
 * time, since pointers into the vector do not outlive a change to it.
 */
#include "game_ui/chat/state.hpp"

#include <algorithm>
#include <ctime>
#include <limits>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "logging.hpp"

#include "game_ui/chat/events.hpp"

namespace game_ui::chat::state {

namespace {

constexpr char kLog[] = "game_ui::chat::state";

// Only A to Z are folded; names that differ in the case of any other letter count as two partners.
char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return fold_ascii(x) == fold_ascii(y);
         });
}

// One body serves both find overloads: the return type becomes a const pointer when the vector is
// const. The pointer holds only until a tab is added or erased.
template <class Channels>
auto find_in(Channels& channels, ChannelKey key) -> decltype(&channels.front()) {
  const auto it =
      std::ranges::find_if(channels, [key](const auto& c) { return c.config.key == key; });
  return it == channels.end() ? nullptr : &*it;
}

// Closes private tabs until one more fits under the bound: the oldest
// with unread lines first, else the oldest, never the active one. The strip
// is rebuilt by the opening that follows.
void make_room_for_private_tab(ChatState& chat) {
  const auto is_private = [](const Channel& c) {
    return c.config.key.kind == ChannelKind::Private;
  };
  // The tab about to open is not counted yet, hence >=: with 32 open and a bound of 32, one goes
  // and the new one makes 32 again.
  while (static_cast<std::size_t>(std::ranges::count_if(chat.channels, is_private)) >=
         chat.max_private_tabs) {
    const auto may_go = [&](const Channel& c) {
      return is_private(c) && !(c.config.key == chat.active);
    };
    // New tabs are appended, so the first match is the one opened longest ago.
    auto victim = std::ranges::find_if(chat.channels,
                                       [&](const Channel& c) { return may_go(c) && c.unread; });
    if (victim == chat.channels.end()) victim = std::ranges::find_if(chat.channels, may_go);
    // With nothing left that may go, the count cannot fall and the loop would not end.
    if (victim == chat.channels.end()) return;
    if (!chat.private_tabs_bounded) {
      chat.private_tabs_bounded = true;
      logging::logger(kLog)->warn(
          "More than {} private conversations at once: each new one now closes the oldest "
          "private tab with unread lines, or else the oldest",
          chat.max_private_tabs);
    }
    // The partner's name stays in pm_names, so a later line from him gets the same key and a new,
    // empty tab.
    chat.channels.erase(victim);
  }
}

}  // namespace

ArrivalTime ArrivalTime::now() {
  const auto utc = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(utc);
  std::tm local{};
  // Without the local offset the line reads as UTC.
  if (localtime_r(&t, &local) == nullptr) return {utc, std::chrono::seconds{0}};
  // The offset includes daylight saving and is stored with the line, so an old line keeps its
  // displayed time when the clocks change.
  return {utc, std::chrono::seconds{local.tm_gmtoff}};
}

std::string ArrivalTime::clock_text() const {
  // Adding the offset gives local time, and flooring to the day leaves the minutes since midnight.
  // 23:30 UTC with an offset of 7200 s becomes 01:30 the next day: minute 90, shown as "01:30".
  const auto local = std::chrono::floor<std::chrono::minutes>(utc + offset);
  const auto minute_of_day = (local - std::chrono::floor<std::chrono::days>(local)).count();
  return fmt::format("{:02}:{:02}", minute_of_day / 60, minute_of_day % 60);
}

Channel* ChatState::find(ChannelKey key) { return find_in(channels, key); }
const Channel* ChatState::find(ChannelKey key) const { return find_in(channels, key); }

std::optional<std::uint16_t> ChatState::pm_tab(std::string_view name) {
  const auto it =
      std::ranges::find_if(pm_names, [name](const std::string& n) { return same_name(n, name); });
  if (it != pm_names.end()) return static_cast<std::uint16_t>(it - pm_names.begin());
  // A wider index would wrap and address another partner.
  if (pm_names.size() > std::numeric_limits<std::uint16_t>::max()) {
    logging::logger(kLog)->warn("No room for another private conversation; {} is ignored", name);
    return std::nullopt;
  }
  pm_names.emplace_back(name);
  return static_cast<std::uint16_t>(pm_names.size() - 1);
}

void on_open_channel(engine::World& world, engine::On<events::OpenChannel>& on) {
  auto chat = world.res_mut<ChatState>();
  const ChannelConfig& config = on->config;
  auto& commands = world.commands();
  // An open tab keeps its own name and colour; those in the event are ignored.
  if (chat->find(config.key) != nullptr) {
    if (on->activate) commands.trigger(events::ActivateChannel{config.key});
    return;
  }
  if (config.key.kind == ChannelKind::Private) make_room_for_private_tab(chat.edit());
  chat.edit().channels.push_back(Channel{config, {}, 0, false, true});
  // The tab must be in the vector by now, since on_activate_channel ignores a key it cannot find.
  if (on->activate) commands.trigger(events::ActivateChannel{config.key});
  commands.trigger(events::ChannelOpenedUi{});
}

void on_close_channel(engine::World& world, engine::On<events::CloseChannel>& on) {
  auto chat = world.res_mut<ChatState>();
  const ChannelKey key = on->key;
  const Channel* tab = chat->find(key);
  // The local tab is created with closable false, so this is where a request to close it ends.
  if (tab == nullptr || !tab->config.closable) return;
  const bool was_active = chat->active == key;
  // After this, tab may point at another channel or past the end and must not be used.
  std::erase_if(chat.edit().channels, [key](const Channel& c) { return c.config.key == key; });
  auto& commands = world.commands();
  // Until this is handled, active still names the erased tab.
  if (was_active) commands.trigger(events::ActivateChannel{ChannelKey::local()});
  commands.trigger(events::ChannelClosedUi{});
}

void on_activate_channel(engine::World& world, engine::On<events::ActivateChannel>& on) {
  auto chat = world.res_mut<ChatState>();
  if (chat->find(on->key) == nullptr) return;
  ChatState& state = chat.edit();
  state.active = on->key;
  Channel* tab = state.find(on->key);
  tab->unread = false;
  // Activating a tab makes its list follow new lines again, even if the player had scrolled up in
  // it earlier.
  tab->pinned = true;
}

void on_append_chat_message(engine::World& world, engine::On<events::AppendChatMessage>& on) {
  auto chat = world.res_mut<ChatState>();
  const events::AppendChatMessage& line = on.event();
  std::vector<ChannelKey> targets;
  if (line.key) {
    targets.push_back(*line.key);
  } else {
    // A line without a key goes to each open tab and gets its own id in each.
    for (const Channel& c : chat->channels) targets.push_back(c.config.key);
  }
  auto& commands = world.commands();
  for (const ChannelKey key : targets) {
    if (chat->find(key) == nullptr) continue;
    ChatState& state = chat.edit();
    Channel& tab = *state.find(key);
    const std::uint64_t id = tab.next_id++;
    tab.messages.push_back(
        StoredMessage{line.text, line.speaker, line.color, key, ArrivalTime::now(), id});
    // One line comes in, so at most one goes out. With a limit of 500, the line with id 500 pushes
    // out the line with id 0.
    if (tab.messages.size() > state.max_messages) {
      const std::uint64_t dropped = tab.messages.front().id;
      tab.messages.pop_front();
      commands.trigger(events::MessageTrimmedUi{dropped, key});
    }
    if (!(key == state.active)) tab.unread = true;
    // Triggered after unread is set, because the tab's title takes its colour from that flag.
    commands.trigger(events::MessageAppendedUi{id, key});
  }
}

void on_enter_chat_mode(engine::World& world, engine::On<events::EnterChatMode>&) {
  // Marked even when already on, so the input's focus rule runs again.
  world.res_mut<ChatMode>().edit().active = true;
}

void on_exit_chat_mode(engine::World& world, engine::On<events::ExitChatMode>&) {
  world.res_mut<ChatMode>().edit().active = false;
}

}  // namespace game_ui::chat::state
