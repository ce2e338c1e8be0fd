// The states of an app and the pass that moves them: freely settable states,
// sub-states (exist only while their source has one value) and computed
// states (derived by a function; absent when it gives nothing). A pass settles
// every new value in registration order (sources first), then runs ALL exits
// leaf to root, then transitions, then ALL enters root to leaf. Requests made
// during a pass wait for the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include <engine/core/schedule_label.hpp>
#include <engine/core/type_name.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/fatal.hpp>
#include <engine/state/state.hpp>

namespace engine {

namespace detail {

// How a computed state reads one of its sources: `S` must exist,
// `std::optional<S>` may be absent.
template <class T>
struct StateSource {
  using State = T;
  static constexpr bool optional = false;
};
template <class T>
struct StateSource<std::optional<T>> {
  using State = T;
  static constexpr bool optional = true;
};

}  // namespace detail

class StateRegistry {
 public:
  using RunSchedule = std::function<void(const ScheduleLabel&)>;

  /// A freely settable state starting at `initial`. Its `State` exists from
  /// now on; the OnEnter of `initial` runs in the first pass.
  template <class S>
  void add_state(World& world, S initial) {
    Entry& entry = add_entry<S>(0);
    world.insert_resource(State<S>(initial));
    world.insert_resource(NextState<S>{});
    entry.next = [](World& w) -> std::optional<std::int64_t> {
      auto request = w.res_mut<NextState<S>>().bypass().take();
      return static_cast<std::int64_t>(request ? *request : w.res<State<S>>().get());
    };
  }

  /// A state that exists only while `Source` is `source_value`, starting at
  /// `initial` each time it comes into being, unless a request for it is
  /// pending at that moment.
  template <class Sub, class Source>
  void add_sub_state(World& world, Source source_value, Sub initial) {
    const int source_depth = depth_of<Source>(type_name<Sub>());
    add_entry<Sub>(source_depth + 1).next = [source_value,
                                             initial](World& w) -> std::optional<std::int64_t> {
      auto request = w.res_mut<NextState<Sub>>().bypass().take();
      if (current_state<Source>(w) != source_value) return std::nullopt;
      if (request) return static_cast<std::int64_t>(*request);
      if (auto current = current_state<Sub>(w)) return static_cast<std::int64_t>(*current);
      return static_cast<std::int64_t>(initial);
    };
    world.insert_resource(NextState<Sub>{});
  }

  /// A state computed from `Sources` (each `S` or `std::optional<S>`) by
  /// `compute`, which returns `std::optional<C>`. The state is absent when a
  /// required source is absent or `compute` gives nothing.
  template <class C, class... Sources, class F>
  void add_computed_state(F compute) {
    int depth = 0;
    ((depth = std::max(depth,
                       depth_of<typename detail::StateSource<Sources>::State>(type_name<C>()) + 1)),
     ...);
    add_entry<C>(depth).next = [compute =
                                    std::move(compute)](World& w) -> std::optional<std::int64_t> {
      auto sources = std::tuple{read_source<Sources>(w)...};
      bool missing = false;
      std::apply([&](auto&... s) { ((missing = missing || !present<Sources>(s)), ...); }, sources);
      if (missing) return std::nullopt;
      std::optional<C> value = std::apply(
          [&](auto&... s) { return std::optional<C>(compute(unwrap<Sources>(s)...)); }, sources);
      return value ? std::optional<std::int64_t>(static_cast<std::int64_t>(*value)) : std::nullopt;
    };
  }

  bool contains(TypeId type) const;
  /// One transition pass (see the top of this file).
  void run_pass(World& world, const RunSchedule& run_schedule);

 private:
  struct Entry {
    TypeId type;
    std::string name;
    int depth = 0;
    // The value whose OnEnter ran last; nothing before the first pass and
    // while the state does not exist.
    std::optional<std::int64_t> entered;
    std::function<std::optional<std::int64_t>(World&)> next;
    std::function<void(World&, std::optional<std::int64_t>)> store;
    std::function<ScheduleLabel(std::int64_t)> on_enter;
    std::function<ScheduleLabel(std::int64_t)> on_exit;
    std::function<ScheduleLabel(std::int64_t, std::int64_t)> on_transition;
    std::function<void(World&, std::int64_t)> despawn_scoped;
  };

  template <class S>
  Entry& add_entry(int depth) {
    static_assert(std::is_enum_v<S>, "states are enums");
    if (contains(type_id<S>())) fatal(fmt::format("state {} was registered twice", type_name<S>()));
    Entry entry;
    entry.type = type_id<S>();
    entry.name = std::string(type_name<S>());
    entry.depth = depth;
    entry.store = [](World& w, std::optional<std::int64_t> value) {
      auto current = current_state<S>(w);
      if (!value) {
        if (current) w.remove_resource<State<S>>();
      } else if (current != static_cast<S>(*value)) {
        w.insert_resource(State<S>(static_cast<S>(*value)));
      }
    };
    entry.on_enter = [](std::int64_t v) { return OnEnter(static_cast<S>(v)); };
    entry.on_exit = [](std::int64_t v) { return OnExit(static_cast<S>(v)); };
    entry.on_transition = [](std::int64_t from, std::int64_t to) {
      return OnTransition(static_cast<S>(from), static_cast<S>(to));
    };
    entry.despawn_scoped = [](World& w, std::int64_t v) {
      std::vector<Entity> doomed;
      for (auto [e, scoped] : w.query<Entity, const StateScoped<S>>())
        if (scoped.value == static_cast<S>(v)) doomed.push_back(e);
      for (Entity e : doomed)
        if (w.alive(e)) w.despawn(e);  // an ancestor's despawn may have taken it
    };
    entries_.push_back(std::move(entry));
    return entries_.back();
  }

  template <class Source>
  int depth_of(std::string_view dependant) const {
    for (auto& e : entries_)
      if (e.type == type_id<Source>()) return e.depth;
    fatal(fmt::format("state {} depends on state {}, which must be registered first", dependant,
                      type_name<Source>()));
  }

  template <class T>
  static auto read_source(const World& w) {
    return current_state<typename detail::StateSource<T>::State>(w);
  }
  template <class T, class V>
  static bool present(const V& value) {
    return detail::StateSource<T>::optional || value.has_value();
  }
  template <class T, class V>
  static auto unwrap(const V& value) {
    if constexpr (detail::StateSource<T>::optional) return value;
    else return *value;
  }

  std::vector<Entry> entries_;
};

}  // namespace engine
