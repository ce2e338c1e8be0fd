/*
 * Drives one world through its schedules, frame by frame. The main schedules exist from
 * construction, while those of states are created when something is first added to them.
 * Registration only records; the first update() picks a clock, sorts every schedule and applies
 * the observer order. A schedule added to later sorts itself again on its next run.
 */
#include <engine/app/app.hpp>

namespace engine {

App::App() {
  // Relies on the enumerators of MainSchedule running from 0 to Last without gaps, because
  // schedule_for and schedule index main_ by their value.
  constexpr std::size_t kMain = static_cast<std::size_t>(MainSchedule::Last) + 1;
  for (std::size_t i = 0; i < kMain; ++i)
    main_.push_back(std::make_unique<Schedule>(static_cast<MainSchedule>(i)));
  world_.insert_resource(Time{});
  world_.insert_resource(ScheduleClock{});
  add_message<AppExit>();
}

App::~App() = default;

App& App::add_systems(const ScheduleLabel& label, SystemConfigs configs) {
  schedule_for(label).add(std::move(configs));
  return *this;
}

App& App::configure_sets(const ScheduleLabel& label, SetConfig config) {
  schedule_for(label).configure_set(std::move(config));
  return *this;
}

App& App::order_observers(std::vector<SystemSet> sequence) {
  observer_order_.add_sequence(std::move(sequence));
  if (started_) observer_order_.apply(world_);
  return *this;
}

Schedule& App::schedule_for(const ScheduleLabel& label) {
  if (label.is_main()) return *main_[static_cast<std::size_t>(label.main())];
  auto& slot = state_schedules_[label];
  // Only registration creates a schedule. Running a label that nobody added to finds null in
  // schedule() and does nothing.
  if (!slot) slot = std::make_unique<Schedule>(label);
  return *slot;
}

Schedule* App::schedule(const ScheduleLabel& label) {
  if (label.is_main()) return main_[static_cast<std::size_t>(label.main())].get();
  auto it = state_schedules_.find(label);
  return it == state_schedules_.end() ? nullptr : it->second.get();
}

void App::run_schedule(const ScheduleLabel& label) {
  if (Schedule* s = schedule(label)) s->run(world_);
}

void App::set_clock(std::unique_ptr<Clock> clock) {
  clock_ = std::move(clock);
  Time fresh(clock_->now());
  if (auto* old = world_.resource<Time>()) (void)fresh.set_fixed_step(old->fixed_step());
  world_.insert_resource(fresh);
}

void App::start() {
  started_ = true;
  // A clock must be in place before advance_time, which reads it without a check.
  if (!clock_) set_clock(std::make_unique<SteadyClock>());
  for (auto& s : main_) s->build();
  for (auto& [label, s] : state_schedules_) s->build();
  observer_order_.apply(world_);
}

void App::advance_time() { world_.res_mut<Time>().edit().update(clock_->now()); }

void App::run_fixed_steps() {
  while (world_.res_mut<Time>().edit().expend_fixed()) {
    // Raised only around FixedUpdate, so that code reading ScheduleClock can tell a fixed step
    // from the rest of the frame.
    world_.res_mut<ScheduleClock>().bypass().in_fixed_update = true;
    run_schedule(FixedUpdate);
    world_.res_mut<ScheduleClock>().bypass().in_fixed_update = false;
  }
}

void App::update() {
  if (!building_.empty())
    fatal(fmt::format("the app cannot run while plugin {} is still building", building_.back()));
  const bool first = !started_;
  if (first) start();

  // Removal records live across one frame boundary, like messages: a system
  // that runs once per frame sees each removal exactly once.
  world_.trim_removed(previous_frame_tick_);
  // Taken after the trim, so the next frame trims up to the start of this one.
  previous_frame_tick_ = world_.change_tick();

  advance_time();
  if (first) run_schedule(Startup);
  for (auto update_messages : message_updaters_) update_messages(world_);
  run_schedule(PreUpdate);
  states_.run_pass(world_, [this](const ScheduleLabel& label) { run_schedule(label); });
  run_schedule(StateTransition);
  run_fixed_steps();
  run_schedule(Update);
  run_schedule(PostUpdate);
  run_schedule(Last);
  ++frames_;
}

std::optional<int> App::exit_requested() {
  if (auto* messages = world_.resource<Messages<AppExit>>()) {
    auto sent = exit_reader_.read(*messages);
    // The reader moves on at every call, but the first code sticks: if 3 and then 5 are sent, 3 is
    // returned from then on.
    if (!exit_code_ && !sent.empty()) exit_code_ = sent.front().code;
  }
  return exit_code_;
}

int App::run() {
  while (true) {
    update();
    if (auto code = exit_requested()) return *code;
  }
}

}  // namespace engine
