// The application: one world, its schedules, states, clocks and plugins.
// A frame: clock -> [Startup, first frame only] -> message buffers turn over
// -> PreUpdate -> StateTransition (state pass, then its systems) ->
// FixedUpdate x n -> Update -> PostUpdate -> Last; so the initial state's
// OnEnter runs after Startup. Every schedule is sorted at start (the first
// `update()`), so an ordering mistake stops the program then, not mid-game.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <engine/app/exit.hpp>
#include <engine/app/observer_order.hpp>
#include <engine/app/plugin.hpp>
#include <engine/app/schedule.hpp>
#include <engine/app/schedule_clock.hpp>
#include <engine/app/system.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/core/type_name.hpp>
#include <engine/ecs/message.hpp>
#include <engine/ecs/world.hpp>
#include <engine/fatal.hpp>
#include <engine/state/registry.hpp>
#include <engine/time/clock.hpp>
#include <engine/time/time.hpp>

namespace engine {

class App {
 public:
  /// An app with the main schedules, the `Time` and `ScheduleClock`
  /// resources and the `AppExit` message. Frames are timed by the steady
  /// clock unless the app is given another.
  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  World& world() { return world_; }
  const World& world() const { return world_; }

  // ---- plugins ----------------------------------------------------------

  /// Builds a default-constructed `P`.
  template <class P>
  App& add_plugin() {
    return add_plugins(P{});
  }
  /// Builds each plugin in turn. A plugin type added a second time stops the
  /// program: its registrations would run twice.
  template <class... Ps>
  App& add_plugins(Ps&&... plugins) {
    (build_plugin(std::forward<Ps>(plugins)), ...);
    return *this;
  }

  // ---- systems ----------------------------------------------------------

  App& add_systems(const ScheduleLabel& label, SystemConfigs configs);
  /// Several systems at once, with no order among them.
  template <class A, class B, class... Rest>
  App& add_systems(const ScheduleLabel& label, A&& a, B&& b, Rest&&... rest) {
    return add_systems(label,
                       group(std::forward<A>(a), std::forward<B>(b), std::forward<Rest>(rest)...));
  }
  /// Orders a whole set within one schedule, and gates it with the run
  /// conditions of `config`.
  App& configure_sets(const ScheduleLabel& label, SetConfig config);

  // ---- resources, messages, observers -------------------------------------

  template <class R>
  App& insert_resource(R value) {
    world_.insert_resource(std::move(value));
    return *this;
  }
  /// Inserts a default `R` unless one exists.
  template <class R>
  App& init_resource() {
    world_.init_resource<R>();
    return *this;
  }
  /// Registers the buffered message type `M`: its buffer exists and turns
  /// over once per frame. Registering again changes nothing.
  template <class M>
  App& add_message() {
    if (message_types_.insert(type_id<M>()).second) {
      world_.init_resource<Messages<M>>();
      message_updaters_.push_back([](World& w) {
        if (auto messages = w.resource_mut<Messages<M>>()) messages.bypass().update();
      });
    }
    return *this;
  }
  template <class E, class F>
  App& add_observer(F&& fn) {
    world_.add_observer<E>(std::forward<F>(fn));
    return *this;
  }
  /// Registers an observer of `E` in the observer set `set`, which
  /// `order_observers` places among the other observers of `E`.
  template <class E, class F>
  App& add_observer(SystemSet set, F&& fn) {
    const ObserverId id = world_.add_observer<E>(std::forward<F>(fn));
    observer_order_.join(type_id<E>(), std::string(type_name<E>()), id, std::move(set));
    if (started_) observer_order_.apply(world_, type_id<E>());
    return *this;
  }
  /// For every event, the observers of each set run before those of every
  /// later set, whichever plugin registered first; observers no sequence
  /// relates keep their registration order. Takes effect at start, and at
  /// once after it. A cycle stops the program then, naming both sets.
  App& order_observers(std::vector<SystemSet> sequence);

  // ---- states -------------------------------------------------------------

  /// A freely settable state; `State<S>` holds `initial` at once and its
  /// OnEnter runs in the first frame's StateTransition, after Startup.
  template <class S>
  App& init_state(S initial) {
    states_.add_state(world_, initial);
    return *this;
  }
  /// A sub-state existing only while `source_value`'s state has that value.
  template <class Sub, class Source>
  App& add_sub_state(Source source_value, Sub initial = Sub{}) {
    states_.add_sub_state(world_, source_value, initial);
    return *this;
  }
  /// A state computed from `Sources` (each `S`, or `std::optional<S>` for a
  /// source that may be absent) by `compute(...) -> std::optional<C>`.
  template <class C, class... Sources, class F>
  requires(sizeof...(Sources) > 0) App& add_computed_state(F compute) {
    states_.add_computed_state<C, Sources...>(std::move(compute));
    return *this;
  }

  // ---- running ------------------------------------------------------------

  /// Replaces the clock the frames are timed by. `Time` restarts at the
  /// clock's current reading (keeping its fixed step), so the next frame's
  /// delta is measured from now.
  void set_clock(std::unique_ptr<Clock> clock);
  /// Runs one frame.
  void update();
  /// Runs frames until an `AppExit` is sent; returns its code.
  int run();
  /// The code of the first `AppExit` sent so far, if any.
  std::optional<int> exit_requested();
  /// Runs one schedule now, if the app has it.
  void run_schedule(const ScheduleLabel& label);
  /// The schedule of `label`, or null when nothing was ever added to it.
  Schedule* schedule(const ScheduleLabel& label);
  /// Frames completed so far.
  std::uint64_t frame_count() const { return frames_; }

 private:
  template <class P>
  void build_plugin(P&& plugin) {
    using T = std::remove_cvref_t<P>;
    static_assert(std::is_base_of_v<Plugin, T>, "plugins derive from engine::Plugin");
    if (!plugin_types_.insert(type_id<T>()).second)
      fatal(fmt::format("plugin {} was added twice; each plugin builds once", type_name<T>()));
    building_.push_back(std::string(type_name<T>()));
    T built(std::forward<P>(plugin));
    built.build(*this);
    building_.pop_back();
  }

  Schedule& schedule_for(const ScheduleLabel& label);
  void start();
  void advance_time();
  void run_fixed_steps();

  World world_;
  std::vector<std::unique_ptr<Schedule>> main_;  // indexed by MainSchedule
  std::map<ScheduleLabel, std::unique_ptr<Schedule>> state_schedules_;
  StateRegistry states_;
  ObserverOrder observer_order_;

  std::unordered_set<TypeId> plugin_types_;
  std::vector<std::string> building_;
  std::unordered_set<TypeId> message_types_;
  std::vector<void (*)(World&)> message_updaters_;

  std::unique_ptr<Clock> clock_;
  MessageReader<AppExit> exit_reader_;
  std::optional<int> exit_code_;
  Tick previous_frame_tick_ = 0;
  bool started_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace engine
