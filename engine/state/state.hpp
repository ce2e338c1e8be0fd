// State resources. `State<S>` holds the current value of a state and exists
// only while the state does (a sub-state or computed state may be absent);
// `NextState<S>` holds a requested change, applied at the next state
// transition pass and never earlier. Only the app's transition pass writes
// `State<S>`; everything else requests through `NextState<S>`.
#pragma once

#include <optional>
#include <type_traits>

#include <engine/ecs/world.hpp>

namespace engine {

/// The current value of state `S` (an enum).
template <class S>
requires std::is_enum_v<S>
class State {
 public:
  explicit State(S value) : value_(value) {}
  S get() const { return value_; }
  friend bool operator==(const State& a, S b) { return a.value_ == b; }

 private:
  S value_;
};

/// A pending request to change state `S`; the last request before a
/// transition pass wins. Exists for freely settable states and sub-states,
/// not for computed states.
template <class S>
requires std::is_enum_v<S>
class NextState {
 public:
  void set(S value) { pending_ = value; }
  void reset() { pending_.reset(); }
  std::optional<S> pending() const { return pending_; }
  std::optional<S> take() {
    auto out = pending_;
    pending_.reset();
    return out;
  }

 private:
  std::optional<S> pending_;
};

/// Marks an entity to be despawned (with its descendants) when state `S`
/// leaves `value`, right after that value's OnExit systems have run.
template <class S>
requires std::is_enum_v<S>
struct StateScoped {
  S value;
  friend bool operator==(const StateScoped&, const StateScoped&) = default;
};
template <class S>
StateScoped(S) -> StateScoped<S>;

/// Requests state `value` for the next transition pass. Stops the program
/// when `S` is not a settable state of this app.
template <class S>
requires std::is_enum_v<S>
void set_next_state(World& world, S value) { world.res_mut<NextState<S>>().edit().set(value); }

/// Queues the request; it lands when the queue is applied.
template <class S>
requires std::is_enum_v<S>
void set_next_state(Commands& commands, S value) {
  commands.queue([value](World& world) { set_next_state(world, value); });
}

/// The current value of `S`, or nothing while the state does not exist.
template <class S>
requires std::is_enum_v<S> std::optional<S> current_state(const World& world) {
  auto* state = world.resource<State<S>>();
  return state ? std::optional<S>(state->get()) : std::nullopt;
}

}  // namespace engine
