/*
 * Turns a label into text: main schedules are spelled from their enum value, state schedules
 * return the string stored at construction.
 */
#include <engine/core/schedule_label.hpp>

namespace engine {

std::string ScheduleLabel::name() const {
  if (kind_ != Kind::Main) return name_;
  switch (main()) {
    case MainSchedule::Startup: return "Startup";
    case MainSchedule::PreUpdate: return "PreUpdate";
    case MainSchedule::StateTransition: return "StateTransition";
    case MainSchedule::FixedUpdate: return "FixedUpdate";
    case MainSchedule::Update: return "Update";
    case MainSchedule::PostUpdate: return "PostUpdate";
    case MainSchedule::Last: return "Last";
  }
  // Reached when the stored number matches no enumerator; 9 gives "MainSchedule(9)".
  return "MainSchedule(" + std::to_string(from_) + ")";
}

}  // namespace engine
