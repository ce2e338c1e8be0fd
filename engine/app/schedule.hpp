// One schedule: its systems in insertion order, their ordering constraints,
// and the run order derived from them. The run order is a topological sort
// that breaks ties by insertion order, so systems with no constraint between
// them run in the order they were added. A cycle, or a before/after naming a
// system the schedule lacks, stops the program when the schedule is built
// (at app start-up), naming both ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <engine/app/condition.hpp>
#include <engine/app/system.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/ecs/tick.hpp>
#include <engine/ecs/world.hpp>

namespace engine {

class Schedule {
 public:
  explicit Schedule(ScheduleLabel label) : label_(std::move(label)), name_(label_.name()) {}

  const ScheduleLabel& label() const { return label_; }
  void add(SystemConfigs configs);
  void configure_set(SetConfig config);
  std::size_t size() const { return nodes_.size(); }

  /// Derives the run order; stops the program on a cycle or an unknown
  /// before/after target. Called at start-up and after later additions.
  void build();
  /// Runs every system in order: conditions, then the system, then its
  /// commands, each system with its own change-detection window. While the
  /// world holds `SystemTimings`, each system's run is added to it.
  void run(World& world);

  /// System names in run order (builds first when needed).
  std::vector<std::string> system_names();

 private:
  // A run condition shared by the systems of a group: evaluated at most once
  // per run of the schedule.
  struct SharedCondition {
    Condition condition;
    std::uint64_t evaluated_in = 0;
    bool result = false;
  };
  struct Node {
    SystemFn fn;
    std::string name;
    SystemFnPtr fn_ptr = nullptr;
    std::vector<SystemSet> sets;
    std::vector<OrderTarget> before;
    std::vector<OrderTarget> after;
    std::vector<std::shared_ptr<SharedCondition>> shared_conditions;
    std::vector<std::shared_ptr<SharedCondition>> set_conditions;  // derived at build
    std::vector<Condition> conditions;
    Tick last_run = 0;
  };
  struct Inherited {
    std::vector<SystemSet> sets;
    std::vector<OrderTarget> before;
    std::vector<OrderTarget> after;
    std::vector<std::shared_ptr<SharedCondition>> shared_conditions;
  };

  void flatten(SystemConfigs& configs, const Inherited& inherited,
               std::vector<std::size_t>& leaves);
  std::vector<std::size_t> resolve(const OrderTarget& target, const std::string& from,
                                   std::string_view relation) const;
  [[noreturn]] void report_cycle(const std::vector<std::vector<std::size_t>>& successors,
                                 const std::vector<std::size_t>& indegree) const;

  ScheduleLabel label_;
  std::string name_;
  std::vector<Node> nodes_;
  std::vector<SetConfig> set_configs_;
  // One entry per condition given to a set, in the order the sets were
  // configured; shared by every member of that set.
  std::vector<std::pair<SystemSet, std::shared_ptr<SharedCondition>>> set_conditions_;
  std::vector<std::pair<std::size_t, std::size_t>> chain_edges_;
  std::vector<std::size_t> order_;
  bool dirty_ = true;
  std::uint64_t runs_ = 0;
};

}  // namespace engine
