/*
 * Collects systems, sorts them by their ordering constraints and runs them one after another on a
 * world. Nested groups are flattened into a single list of nodes, each carrying the sets,
 * constraints and shared conditions of the groups around it. Nodes are referred to by their index
 * in that list, which is also the tie-break of the sort. Adding or configuring marks the schedule
 * dirty, and build then works out the order anew before the next run.
 */
#include <engine/app/schedule.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <queue>
#include <unordered_map>

#include <fmt/format.h>

#include <engine/app/system_timings.hpp>
#include <engine/fatal.hpp>

namespace engine {

std::string OrderTarget::describe() const {
  if (auto* s = set()) return fmt::format("set {}", s->name());
  if (auto* n = name()) return fmt::format("'{}'", *n);
  return "a function system";
}

SystemConfigs SystemConfigs::make_group(std::vector<SystemConfigs> members, bool chained) {
  SystemConfigs group;
  group.members_ = std::move(members);
  group.chained_ = chained;
  return group;
}

SystemConfigs SystemConfigs::named(std::string name) && {
  // A name belongs to one system, since before and after look it up; a group has no leaf to carry
  // it.
  if (!leaf_) fatal(fmt::format("cannot name a group of systems '{}'; name its members", name));
  leaf_->name = std::move(name);
  return std::move(*this);
}

SystemConfigs SystemConfigs::in_set(SystemSet set) && {
  sets_.push_back(std::move(set));
  return std::move(*this);
}

SystemConfigs SystemConfigs::before(OrderTarget target) && {
  before_.push_back(std::move(target));
  return std::move(*this);
}

SystemConfigs SystemConfigs::after(OrderTarget target) && {
  after_.push_back(std::move(target));
  return std::move(*this);
}

SystemConfigs SystemConfigs::run_if(Condition condition) && {
  conditions_.push_back(std::move(condition));
  return std::move(*this);
}

// ---- schedule ---------------------------------------------------------------

void Schedule::add(SystemConfigs configs) {
  std::vector<std::size_t> leaves;
  flatten(configs, Inherited{}, leaves);
  dirty_ = true;
}

void Schedule::configure_set(SetConfig config) {
  // The condition is held by a shared pointer, so all members of the set use one evaluation per
  // run. Configuring a set twice adds conditions, and all of them must hold.
  for (auto& c : config.conditions())
    set_conditions_.emplace_back(config.set(),
                                 std::make_shared<SharedCondition>(SharedCondition{std::move(c)}));
  config.conditions().clear();
  set_configs_.push_back(std::move(config));
  dirty_ = true;
}

void Schedule::flatten(SystemConfigs& configs, const Inherited& inherited,
                       std::vector<std::size_t>& leaves) {
  // A copy, so what one group adds reaches its own members but not its siblings.
  Inherited mine = inherited;
  for (auto& s : configs.sets()) mine.sets.push_back(s);
  for (auto& t : configs.befores()) mine.before.push_back(t);
  for (auto& t : configs.afters()) mine.after.push_back(t);

  if (auto& leaf = configs.leaf()) {
    Node node;
    node.fn = std::move(leaf->fn);
    node.fn_ptr = leaf->fn_ptr;
    // The default name counts from one over the whole schedule: the third system added without a
    // name ends in #3.
    node.name = leaf->name.empty() ? fmt::format("{} system #{}", label_.name(), nodes_.size() + 1)
                                   : std::move(leaf->name);
    node.sets = std::move(mine.sets);
    node.before = std::move(mine.before);
    node.after = std::move(mine.after);
    node.shared_conditions = mine.shared_conditions;
    // A condition on a single system stays its own and is evaluated on each of its turns; those of
    // a group are wrapped below and shared by the members.
    node.conditions = std::move(configs.conditions());
    leaves.push_back(nodes_.size());
    nodes_.push_back(std::move(node));
    return;
  }

  for (auto& c : configs.conditions())
    mine.shared_conditions.push_back(
        std::make_shared<SharedCondition>(SharedCondition{std::move(c)}));
  // Chaining links every system of one member to every system of the next. A chain of a, the group
  // (b, c) and d gives a to b, a to c, b to d and c to d.
  std::vector<std::size_t> previous;
  for (auto& member : configs.members()) {
    std::vector<std::size_t> current;
    flatten(member, mine, current);
    leaves.insert(leaves.end(), current.begin(), current.end());
    if (configs.chained())
      for (std::size_t from : previous)
        for (std::size_t to : current) chain_edges_.emplace_back(from, to);
    // A member without systems is passed over, so the chain still links its neighbours.
    if (!current.empty()) previous = std::move(current);
  }
}

// Finds the indices of all systems the target means: the members of a set, every system with that
// exact name, or every one made from that function.
std::vector<std::size_t> Schedule::resolve(const OrderTarget& target, const std::string& from,
                                           std::string_view relation) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (auto* set = target.set()) {
      if (std::find(n.sets.begin(), n.sets.end(), *set) != n.sets.end()) out.push_back(i);
    } else if (auto* name = target.name()) {
      if (n.name == *name) out.push_back(i);
    } else if (n.fn_ptr == target.function()) {
      out.push_back(i);
    }
  }
  // An empty set is fine (nobody joined it yet); a missing system is a
  // mistake in the caller's registration.
  if (out.empty() && !target.set())
    fatal(fmt::format("{} in {} is ordered {} {}, which is not a system of that schedule", from,
                      label_.name(), relation, target.describe()));
  return out;
}

void Schedule::build() {
  const std::size_t n = nodes_.size();
  std::vector<std::vector<std::size_t>> successors(n);
  std::vector<std::size_t> indegree(n, 0);
  auto edge = [&](std::size_t from, std::size_t to) {
    if (from == to) return;  // a system ordered against its own set
    // The same pair may arrive twice, say from a chain and a before. Both the list and the count
    // then hold it twice, so the sort below still gets down to zero.
    successors[from].push_back(to);
    ++indegree[to];
  };

  for (std::size_t i = 0; i < n; ++i) {
    const std::string from = fmt::format("system '{}'", nodes_[i].name);
    for (auto& t : nodes_[i].before)
      for (std::size_t j : resolve(t, from, "before")) edge(i, j);
    for (auto& t : nodes_[i].after)
      for (std::size_t j : resolve(t, from, "after")) edge(j, i);
  }
  for (auto& config : set_configs_) {
    const std::string from = fmt::format("set {}", config.set().name());
    // A set nobody joined gives no members and so no edges; the constraint takes effect at a later
    // build once someone joins.
    const auto members = resolve(config.set(), from, "as");
    for (auto& t : config.befores())
      for (std::size_t j : resolve(t, from, "before"))
        for (std::size_t m : members) edge(m, j);
    for (auto& t : config.afters())
      for (std::size_t j : resolve(t, from, "after"))
        for (std::size_t m : members) edge(j, m);
  }
  for (auto [from, to] : chain_edges_) edge(from, to);

  for (auto& node : nodes_) {
    // Build can run again after more systems are added; without the clear, each set condition
    // would be listed twice.
    node.set_conditions.clear();
    for (auto& [set, condition] : set_conditions_)
      if (std::find(node.sets.begin(), node.sets.end(), set) != node.sets.end())
        node.set_conditions.push_back(condition);
  }

  // Kahn's algorithm; the smallest insertion index among the ready systems
  // goes first, which keeps unconstrained systems in insertion order.
  std::vector<std::size_t> remaining = indegree;
  // Greater makes this a min-heap. With systems 0, 1 and 2, and 2 before 0, it starts with 1 and 2
  // and the order is 1, 2, 0.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t i = 0; i < n; ++i)
    if (remaining[i] == 0) ready.push(i);
  std::vector<std::size_t> order;
  order.reserve(n);
  while (!ready.empty()) {
    std::size_t i = ready.top();
    ready.pop();
    order.push_back(i);
    for (std::size_t j : successors[i])
      if (--remaining[j] == 0) ready.push(j);
  }
  // Systems on a cycle, and those behind one, never get down to zero and are left out of the
  // order.
  if (order.size() != n) report_cycle(successors, remaining);
  order_ = std::move(order);
  dirty_ = false;
}

void Schedule::report_cycle(const std::vector<std::vector<std::size_t>>& successors,
                            const std::vector<std::size_t>& remaining) const {
  // Every system left with unmet predecessors lies on or behind a cycle;
  // walk predecessors-first from one of them until a system repeats.
  const std::size_t n = nodes_.size();
  std::vector<int> state(n, 0);  // 0 unvisited, 1 on the path, 2 done
  std::vector<std::size_t> path;
  std::vector<std::size_t> cycle;
  std::function<bool(std::size_t)> visit = [&](std::size_t i) {
    state[i] = 1;
    path.push_back(i);
    for (std::size_t j : successors[i]) {
      // Systems already placed in the order cannot be on a cycle.
      if (remaining[j] == 0) continue;
      // Meeting a system that is still on the path closes a cycle, which runs from that system to
      // the end of the path; what led up to it is cut off.
      if (state[j] == 1) {
        auto start = std::find(path.begin(), path.end(), j);
        cycle.assign(start, path.end());
        return true;
      }
      if (state[j] == 0 && visit(j)) return true;
    }
    path.pop_back();
    state[i] = 2;
    return false;
  };
  for (std::size_t i = 0; i < n && cycle.empty(); ++i)
    if (remaining[i] != 0 && state[i] == 0) visit(i);

  std::string chain;
  for (std::size_t i : cycle) chain += fmt::format("'{}' runs before ", nodes_[i].name);
  // Repeats the first name to close the loop, as in 'a' runs before 'b' runs before 'a'.
  chain += fmt::format("'{}'", nodes_[cycle.front()].name);
  fatal(fmt::format("the systems of {} are ordered in a cycle: {}", label_.name(), chain));
}

void Schedule::run(World& world) {
  if (dirty_) build();
  // Numbers this run, so that decide_once can tell a result of this run from an older one.
  ++runs_;
  for (std::size_t i : order_) {
    Node& node = nodes_[i];
    // Asked again for each system, so timing can begin in the middle of a run.
    const bool timed = world.has_resource<SystemTimings>();
    const auto wall_start =
        timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    const Nanos cpu_start = timed ? thread_cpu_time() : Nanos{0};
    // Opened before the conditions, so that they and the system detect changes against the same
    // last run.
    const Tick tick = world.begin_run(node.last_run);
    bool pass = true;
    auto decide_once = [&](SharedCondition& shared) {
      // The first member to get here evaluates the condition for the whole run. Later members
      // reuse the result, even if a system in between has changed what it depends on.
      if (shared.evaluated_in != runs_) {
        shared.evaluated_in = runs_;
        shared.result = shared.condition(world);
      }
      pass = pass && shared.result;
    };
    for (auto& shared : node.set_conditions) decide_once(*shared);
    for (auto& shared : node.shared_conditions) decide_once(*shared);
    // The condition stands before pass so that it is called even when an earlier one failed; the
    // other way round, its timer would stand still.
    for (auto& condition : node.conditions) pass = condition(world) && pass;
    if (pass) {
      node.fn(world);
      // Moves only when the system ran, so changes made while it was skipped still count as new on
      // its next run.
      node.last_run = tick;
    }
    world.end_run();
    // Flushes after every turn, even a skipped one, before the next system starts. The timing
    // below therefore includes the flush and the conditions.
    world.flush();
    if (!timed) continue;
    const Nanos cpu = thread_cpu_time() - cpu_start;
    const auto wall = std::chrono::steady_clock::now() - wall_start;
    // The system may have removed the resource; then this run is not counted.
    if (auto timings = world.resource_mut<SystemTimings>())
      timings.bypass().add(this, i, name_, node.name, std::chrono::duration_cast<Nanos>(wall), cpu);
  }
}

std::vector<std::string> Schedule::system_names() {
  // Sorts first if needed, so the names come in the order the next run would use.
  if (dirty_) build();
  std::vector<std::string> out;
  for (std::size_t i : order_) out.push_back(nodes_[i].name);
  return out;
}

}  // namespace engine
