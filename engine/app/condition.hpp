// Run conditions: predicates deciding, at each turn of a system, whether it
// runs. A condition sees change detection relative to its own system's last
// run. Conditions may keep state (the timers); each system or group owns its
// copy. `and_` / `or_` short-circuit: the right-hand side is not evaluated
// (its timer does not advance) when the left-hand side decides.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <engine/ecs/world.hpp>
#include <engine/state/state.hpp>
#include <engine/time/clock.hpp>

namespace engine {

/// A predicate over the world deciding whether a system runs.
class Condition {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, Condition> &&
           std::is_invocable_r_v<bool, std::remove_cvref_t<F>&, World&>) Condition(F&& fn)
      : fn_(std::forward<F>(fn)) {}  // implicit: any `bool(World&)` callable is a condition

  bool operator()(World& world) { return fn_(world); }

 private:
  MoveOnlyFunction<bool(World&)> fn_;
};

/// Holds when both hold; `b` is evaluated only when `a` holds.
Condition and_(Condition a, Condition b);
/// Holds when either holds; `b` is evaluated only when `a` fails.
Condition or_(Condition a, Condition b);
Condition not_(Condition c);

/// State `S` exists and has `value`.
template <class S>
requires std::is_enum_v<S> Condition in_state(S value) {
  return [value](World& world) {
    auto* state = world.resource<State<S>>();
    return state && state->get() == value;
  };
}

/// State `S` exists (a sub-state or computed state may not).
template <class S>
requires std::is_enum_v<S> Condition state_exists() {
  return [](World& world) { return world.has_resource<State<S>>(); };
}

/// The resource `R` exists.
template <class R>
Condition resource_exists() {
  return [](World& world) { return world.has_resource<R>(); };
}

/// Any of the resources exists and was inserted, replaced or marked changed
/// since the system last ran (a missing resource counts as unchanged).
template <class... Rs>
requires(sizeof...(Rs) > 0) Condition resource_changed() {
  return [](World& world) { return (world.resource_changed<Rs>() || ...); };
}

/// At least one entity has component `T`.
template <class T>
Condition any_with_component() {
  return [](World& world) {
    auto* storage = world.storage_if<T>();
    return storage && storage->size() > 0;
  };
}

/// Repeating timer on the schedule's clock (frame time, or the fixed step in
/// FixedUpdate): holds on the evaluations where at least one period
/// completed; the remainder carries over. Advances only when evaluated.
Condition on_timer(Nanos period);

/// Repeating timer on real time: holds on the evaluations where at least one
/// period of real time completed since the previous evaluation, however
/// many times a frame it is evaluated.
Condition on_real_timer(Nanos period);

}  // namespace engine
