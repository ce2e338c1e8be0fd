// The character's skills as the development server raises them: every step
// walked brings experience and progress towards the next level, and every
// attack ordered brings sword fighting progress. A skill's progress runs in
// hundredths of a percent and turns into a level at 10000.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game {

class Progress {
 public:
  /// Everything, as sent when the player logs in.
  protocol::server::PlayerSkills all() const;
  /// One step walked: the messages that tell the client.
  std::vector<protocol::ServerMessage> on_step();
  /// One attack ordered: the messages that tell the client.
  std::vector<protocol::ServerMessage> on_attack();

  /// Experience per step, and progress of the level and of sword fighting.
  static constexpr std::uint64_t kStepExperience = 25;
  static constexpr std::uint16_t kStepProgress = 500;
  static constexpr std::uint16_t kAttackProgress = 1250;

 private:
  protocol::SkillProgress& raise(protocol::Skill skill, std::uint16_t by);

  std::uint64_t experience_ = 4200;
  std::map<protocol::Skill, protocol::SkillProgress> skills_{
      {protocol::Skill::Level, {8, 2500}},      {protocol::Skill::Magic, {3, 4000}},
      {protocol::Skill::Sword, {12, 7000}},     {protocol::Skill::Axe, {10, 0}},
      {protocol::Skill::Club, {10, 0}},         {protocol::Skill::Distance, {11, 3300}},
      {protocol::Skill::Shielding, {13, 9100}},
  };
};

}  // namespace devserver::game
