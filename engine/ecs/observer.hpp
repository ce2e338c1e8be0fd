// Triggered events and their observers. `On<E>` is what an observer receives:
// the event, the entity it is running for (null for an untargeted trigger),
// and the switch that stops an entity event from bubbling to the parent.
// Component lifecycle events are ordinary events named after the component.
#pragma once

#include <cstdint>
#include <functional>

#include <engine/ecs/entity.hpp>

namespace engine {

class World;

/// Handle of a registered observer, for removing it.
struct ObserverId {
  std::uint64_t value = 0;
  friend constexpr bool operator==(ObserverId, ObserverId) = default;
};

/// An entity event bubbles up `ChildOf` when its type says so:
/// `static constexpr bool kBubbles = true;`.
template <class E>
constexpr bool event_bubbles() {
  if constexpr (requires { E::kBubbles; }) return E::kBubbles;
  else return false;
}

/// What an observer receives.
template <class E>
class On {
 public:
  On(E& event, Entity target, Entity original, ObserverId observer)
      : event_(&event), target_(target), original_(original), observer_(observer) {}

  E& event() { return *event_; }
  const E& event() const { return *event_; }
  E* operator->() { return event_; }
  const E* operator->() const { return event_; }

  /// The entity this run is for: the current hop of a bubbling event, the
  /// entity of a lifecycle event, null for an untargeted trigger.
  Entity target() const { return target_; }
  /// The entity the event was first triggered on.
  Entity original_target() const { return original_; }
  /// The running observer (so it can remove itself).
  ObserverId observer() const { return observer_; }

  /// Stops the event from reaching the parent of the current target.
  void stop_propagation() { propagate_ = false; }
  bool propagating() const { return propagate_; }

 private:
  friend class World;
  E* event_;
  Entity target_;
  Entity original_;
  ObserverId observer_;
  bool propagate_ = true;
};

// Component lifecycle events. Add and Insert run after the value is stored
// (Add only when the entity did not have the component); Replace and Remove
// run before the value goes, so observers can still read it. Despawn removes
// every component, so it runs Replace and Remove for each.
template <class T>
struct OnAdd {};
template <class T>
struct OnInsert {};
template <class T>
struct OnReplace {};
template <class T>
struct OnRemove {};

}  // namespace engine
