// System sets: typed labels that group systems for ordering. A set is named
// by an enum value (`AnimationSet::Advance`) or by an empty tag type
// (`SessionCleanup{}`); two sets are the same when type and value match.
// Sets need no declaration: ordering against a set nobody joined is allowed
// and orders against nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include <engine/core/type_name.hpp>
#include <engine/ecs/type_id.hpp>

namespace engine {

/// A label naming a group of systems within a schedule.
class SystemSet {
 public:
  /// The set named by an enum value.
  template <class E>
  requires std::is_enum_v<E> SystemSet(E value)  // implicit so that `.in_set(MySet::A)` reads well
      : type_(type_id<E>()), value_(static_cast<std::int64_t>(value)), name_(enum_name(value)) {}

  /// The set named by an empty tag type.
  template <class T>
  requires(std::is_class_v<T>&& std::is_empty_v<T>)
      SystemSet(T)  // implicit so that `.in_set(SessionCleanup{})` reads well
      : type_(type_id<T>()), value_(0), name_(type_name<T>()) {}

  const std::string& name() const { return name_; }

  friend bool operator==(const SystemSet& a, const SystemSet& b) {
    return a.type_ == b.type_ && a.value_ == b.value_;
  }
  std::size_t hash() const {
    return std::hash<std::uint64_t>{}((std::uint64_t{type_} << 40) ^
                                      static_cast<std::uint64_t>(value_));
  }

 private:
  TypeId type_;
  std::int64_t value_;
  std::string name_;
};

/// The sets the engine's own systems run in, so that other systems can order
/// themselves against layout and propagation.
enum class EngineSet {
  UiLayout,
  TextLayout,
  TransformPropagate,
  VisibilityPropagate,
};

}  // namespace engine

template <>
struct std::hash<engine::SystemSet> {
  std::size_t operator()(const engine::SystemSet& s) const noexcept { return s.hash(); }
};
