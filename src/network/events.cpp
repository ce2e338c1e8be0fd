/*
 * Turns each server message into the trigger of its event, with the pairing settled at compile
 * time. An event's base class in one list gives that pairing, so a new message kind needs both an
 * event type and an entry in the list, or the build stops.
 */
#include "network/events.hpp"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace network::events {
namespace {

// Every event routing can trigger. Each derives from exactly one message
// kind; the kind of a message finds its event through that base.
using RoutedEvents =
    std::tuple<LoginError, DescribeMap, TileChanged, PlayerWalk, PlayerPosition, SpawnPlayer,
               ShowTextMessage, OpenContainer, UpdateContainer, ContainerClosed, PlayerWalkDenied,
               IventorySlotUpdated, PlayerCapacityUpdated, AgentChangedDirection, RemoveAgent,
               MoveAgent, SpawnAgent, TeleportAgent, ChatMessageReceived, ChannelListReceived,
               PrivateChatOpened, ShowFloatingText, TargetLost, AgentLifeChanged, ShowEffect,
               LaunchMissile, AgentManaChanged, PlayerSkills, SkillChanged, ExperienceChanged,
               SpellCast, SpellListReceived, AgentSpeedUpdated, PlayerStatusUpdated,
               PlayerDamagedBy, PlayerDied, ShopReceived, ShopClosed>;

// The pointer only carries the list's type and is never read. For example, server::TileUpdated
// gives 2, the place of TileChanged.
template <class Kind, class... Events>
constexpr std::size_t event_index(std::tuple<Events...>*) {
  constexpr bool derives[] = {std::is_base_of_v<Kind, Events>...};
  std::size_t found = sizeof...(Events);
  std::size_t count = 0;
  for (std::size_t i = 0; i < sizeof...(Events); ++i) {
    if (derives[i]) {
      found = i;
      ++count;
    }
  }
  // With several matches `found` holds the last one, so the count decides; the list's size, one
  // past the last index, stands for none or several.
  return count == 1 ? found : sizeof...(Events);
}

template <class Kind>
constexpr std::size_t kEventIndex = event_index<Kind>(static_cast<RoutedEvents*>(nullptr));

template <class Kind>
using EventFor = std::tuple_element_t<kEventIndex<Kind>, RoutedEvents>;

// Each kind but Pong must have exactly one event, checked here at compile time.
template <class... Kinds>
constexpr bool every_kind_has_one_event(std::variant<Kinds...>*) {
  return ((std::is_same_v<Kinds, messages::server::Pong> ||
           kEventIndex<Kinds> < std::tuple_size_v<RoutedEvents>)&&...);
}
static_assert(every_kind_has_one_event(static_cast<messages::ServerMessageVariant*>(nullptr)),
              "a server message kind has no event, or more than one");

}  // namespace

void route_event(messages::ServerMessage message, engine::Commands& commands) {
  std::visit(
      [&commands](auto&& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        // Pong has no event, so EventFor would index past the list; the discarded branch is never
        // instantiated.
        if constexpr (!std::is_same_v<Kind, messages::server::Pong>) {
          // The braces move the message into the event's base; a ShowFloatingText made here keeps
          // its speaker empty.
          commands.trigger(EventFor<Kind>{std::move(kind)});
        }
      },
      std::move(static_cast<messages::ServerMessageVariant&>(message)));
}

}  // namespace network::events
