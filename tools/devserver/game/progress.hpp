// The character's skills as the development server raises them: only fights
// bring progress. Every attack ordered brings sword fighting progress, and
// every wolf killed brings experience and level progress; walking brings
// nothing. A skill's progress runs in
// hundredths of a percent and turns into a level at 10000. The level and the
// experience start where the character's account left them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game {

class Progress {
 public:
  Progress() = default;
  Progress(std::uint16_t level, std::uint16_t level_percent_bp, std::uint64_t experience);

  std::uint64_t experience() const { return experience_; }
  protocol::SkillProgress level() const { return skills_.at(protocol::Skill::Level); }

  /// Everything, as sent when the player logs in.
  protocol::server::PlayerSkills all() const;
  /// One attack ordered: the messages that tell the client.
  std::vector<protocol::ServerMessage> on_attack();
  /// One creature killed: the messages that tell the client.
  std::vector<protocol::ServerMessage> on_kill();

  /// Progress of sword fighting per attack, and experience and level progress per kill.
  static constexpr std::uint16_t kAttackProgress = 1250;
  static constexpr std::uint64_t kKillExperience = 120;
  static constexpr std::uint16_t kKillProgress = 3000;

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
