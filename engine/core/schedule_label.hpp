// Names of schedules: the main schedules of a frame and the per-value state
// schedules OnEnter / OnExit / OnTransition. A label is a plain value; two
// labels name the same schedule when kind, state type and values match.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <engine/core/type_name.hpp>
#include <engine/ecs/type_id.hpp>

namespace engine {

/// The main schedules, in the order a frame runs them (Startup only once,
/// before the first frame; FixedUpdate zero or more times per frame).
enum class MainSchedule : std::uint8_t {
  Startup,
  PreUpdate,
  StateTransition,
  FixedUpdate,
  Update,
  PostUpdate,
  Last,
};

inline constexpr MainSchedule Startup = MainSchedule::Startup;
inline constexpr MainSchedule PreUpdate = MainSchedule::PreUpdate;
inline constexpr MainSchedule StateTransition = MainSchedule::StateTransition;
inline constexpr MainSchedule FixedUpdate = MainSchedule::FixedUpdate;
inline constexpr MainSchedule Update = MainSchedule::Update;
inline constexpr MainSchedule PostUpdate = MainSchedule::PostUpdate;
inline constexpr MainSchedule Last = MainSchedule::Last;

/// Names one schedule of an app.
class ScheduleLabel {
 public:
  enum class Kind : std::uint8_t { Main, OnEnter, OnExit, OnTransition };

  ScheduleLabel(MainSchedule main)  // implicit: `add_systems(Update, ...)`
      : kind_(Kind::Main), from_(static_cast<std::int64_t>(main)) {}

  /// A state schedule; use `OnEnter` / `OnExit` / `OnTransition` instead.
  ScheduleLabel(Kind kind, TypeId state, std::int64_t from, std::int64_t to, std::string name)
      : kind_(kind), state_(state), from_(from), to_(to), name_(std::move(name)) {}

  Kind kind() const { return kind_; }
  bool is_main() const { return kind_ == Kind::Main; }
  MainSchedule main() const { return static_cast<MainSchedule>(from_); }
  /// "Update", "OnEnter(GameState::InGame)", ...
  std::string name() const;

  friend bool operator==(const ScheduleLabel& a, const ScheduleLabel& b) {
    return a.key() == b.key();
  }
  friend auto operator<=>(const ScheduleLabel& a, const ScheduleLabel& b) {
    return a.key() <=> b.key();
  }

 private:
  std::tuple<Kind, TypeId, std::int64_t, std::int64_t> key() const {
    return {kind_, state_, from_, to_};
  }

  Kind kind_;
  TypeId state_ = 0;
  std::int64_t from_ = 0;
  std::int64_t to_ = 0;
  std::string name_;
};

/// The schedule run when state `S` takes the value `value`.
template <class S>
requires std::is_enum_v<S> ScheduleLabel OnEnter(S value) {
  return {ScheduleLabel::Kind::OnEnter, type_id<S>(), static_cast<std::int64_t>(value), 0,
          "OnEnter(" + enum_name(value) + ")"};
}

/// The schedule run when state `S` leaves the value `value`.
template <class S>
requires std::is_enum_v<S> ScheduleLabel OnExit(S value) {
  return {ScheduleLabel::Kind::OnExit, type_id<S>(), static_cast<std::int64_t>(value), 0,
          "OnExit(" + enum_name(value) + ")"};
}

/// The schedule run when state `S` goes from `from` straight to `to`.
template <class S>
requires std::is_enum_v<S> ScheduleLabel OnTransition(S from, S to) {
  return {ScheduleLabel::Kind::OnTransition, type_id<S>(), static_cast<std::int64_t>(from),
          static_cast<std::int64_t>(to),
          "OnTransition(" + enum_name(from) + " -> " + enum_name(to) + ")"};
}

}  // namespace engine
