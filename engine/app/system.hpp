// Systems as added to a schedule: a fluent config over `void(World&)`
// callables, e.g. `chain(read_keys, move_player).run_if(in_state(S::Play))`.
// A config is one system or a group; what is set on a group applies to every
// member, and a group's run condition is evaluated once per schedule run, at
// its first member's turn, deciding for all. `chain` orders its members and
// `group` leaves them unordered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <engine/app/condition.hpp>
#include <engine/app/system_set.hpp>
#include <engine/core/type_name.hpp>
#include <engine/ecs/world.hpp>

namespace engine {

using SystemFn = MoveOnlyFunction<void(World&)>;
using SystemFnPtr = void (*)(World&);

/// What a system or set can be ordered against: a set, a system's name, or
/// a system added as a plain function.
class OrderTarget {
 public:
  OrderTarget(SystemSet set) : target_(std::move(set)) {}
  OrderTarget(std::string_view name) : target_(std::string(name)) {}
  OrderTarget(const char* name) : target_(std::string(name)) {}
  OrderTarget(SystemFnPtr fn) : target_(fn) {}
  template <class E>
  requires std::is_enum_v<E> OrderTarget(E value) : target_(SystemSet(value)) {}
  template <class T>
  requires(std::is_class_v<T>&& std::is_empty_v<T>) OrderTarget(T tag) : target_(SystemSet(tag)) {}

  const SystemSet* set() const { return std::get_if<SystemSet>(&target_); }
  const std::string* name() const { return std::get_if<std::string>(&target_); }
  SystemFnPtr function() const {
    auto* fn = std::get_if<SystemFnPtr>(&target_);
    return fn ? *fn : nullptr;
  }
  /// For messages: "set X", "'name'" or "a function system".
  std::string describe() const;

 private:
  std::variant<SystemSet, std::string, SystemFnPtr> target_;
};

/// One system, or a group of system configs, with what applies to them.
class SystemConfigs {
 public:
  struct Leaf {
    SystemFn fn;
    std::string name;              // empty: derived when added
    SystemFnPtr fn_ptr = nullptr;  // identity for before/after by function
  };

  /// A single system from any `void(World&)` callable, move-only ones too.
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, SystemConfigs> &&
           std::is_invocable_v<std::decay_t<F>&, World&>)
      SystemConfigs(F&& fn) {  // implicit: `add_systems(Update, my_system)`
    Leaf leaf;
    using Fn = std::decay_t<F>;
    if constexpr (std::is_same_v<Fn, SystemFnPtr>) {
      leaf.fn_ptr = fn;
      leaf.fn = leaf.fn_ptr;
    } else {
      if constexpr (std::is_class_v<Fn>) leaf.name = std::string(type_name<Fn>());
      leaf.fn = std::forward<F>(fn);
    }
    leaf_ = std::move(leaf);
  }

  /// A group; `chained` orders the members one after another.
  static SystemConfigs make_group(std::vector<SystemConfigs> members, bool chained);

  /// Names a single system (for messages and for before/after by name).
  SystemConfigs named(std::string name) &&;
  SystemConfigs in_set(SystemSet set) &&;
  SystemConfigs before(OrderTarget target) &&;
  SystemConfigs after(OrderTarget target) &&;
  /// Adds a run condition; every condition must hold. All conditions of a
  /// system are evaluated each time (so their timers keep counting).
  SystemConfigs run_if(Condition condition) &&;

  const std::optional<Leaf>& leaf() const { return leaf_; }
  std::optional<Leaf>& leaf() { return leaf_; }
  std::vector<SystemConfigs>& members() { return members_; }
  bool chained() const { return chained_; }
  std::vector<SystemSet>& sets() { return sets_; }
  std::vector<OrderTarget>& befores() { return before_; }
  std::vector<OrderTarget>& afters() { return after_; }
  std::vector<Condition>& conditions() { return conditions_; }

 private:
  SystemConfigs() = default;

  std::optional<Leaf> leaf_;
  std::vector<SystemConfigs> members_;
  bool chained_ = false;
  std::vector<SystemSet> sets_;
  std::vector<OrderTarget> before_;
  std::vector<OrderTarget> after_;
  std::vector<Condition> conditions_;
};

/// A system named after the function `F` ("map::flush_dirty_chunks").
template <auto F>
requires std::is_convertible_v<decltype(F), SystemFnPtr> SystemConfigs system() {
  return SystemConfigs(static_cast<SystemFnPtr>(F)).named(std::string(function_name<F>()));
}

/// The configs run one after another, in the order given; the commands of
/// each are applied before the next starts.
template <class... Ts>
SystemConfigs chain(Ts&&... configs) {
  std::vector<SystemConfigs> members;
  (members.emplace_back(std::forward<Ts>(configs)), ...);
  return SystemConfigs::make_group(std::move(members), true);
}

/// The configs with no order among them.
template <class... Ts>
SystemConfigs group(Ts&&... configs) {
  std::vector<SystemConfigs> members;
  (members.emplace_back(std::forward<Ts>(configs)), ...);
  return SystemConfigs::make_group(std::move(members), false);
}

/// Ordering and run conditions of a whole set within one schedule. A system
/// in a gated set runs only when the conditions of every set it is in and its
/// own all hold; a set's conditions are evaluated once per run of the
/// schedule, at the turn of the first member that reaches them.
class SetConfig {
 public:
  SetConfig(SystemSet set) : set_(std::move(set)) {}
  template <class E>
  requires std::is_enum_v<E> SetConfig(E value) : set_(SystemSet(value)) {}
  template <class T>
  requires(std::is_class_v<T>&& std::is_empty_v<T>) SetConfig(T tag) : set_(SystemSet(tag)) {}

  SetConfig before(OrderTarget target) && {
    before_.push_back(std::move(target));
    return std::move(*this);
  }
  SetConfig after(OrderTarget target) && {
    after_.push_back(std::move(target));
    return std::move(*this);
  }
  /// Adds a run condition for every member of the set; each must hold.
  SetConfig run_if(Condition condition) && {
    conditions_.push_back(std::move(condition));
    return std::move(*this);
  }

  const SystemSet& set() const { return set_; }
  const std::vector<OrderTarget>& befores() const { return before_; }
  const std::vector<OrderTarget>& afters() const { return after_; }
  std::vector<Condition>& conditions() { return conditions_; }

 private:
  SystemSet set_;
  std::vector<OrderTarget> before_;
  std::vector<OrderTarget> after_;
  std::vector<Condition> conditions_;
};

}  // namespace engine
