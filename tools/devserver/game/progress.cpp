/*
 * Turns attacks and kills into skill progress and returns the messages that report it, with raise
 * carrying full progress over into levels.
 */
#include "tools/devserver/game/progress.hpp"

namespace devserver::game {

using namespace protocol;

// Replaces the level and experience; the other skills keep the values the class declares.
Progress::Progress(std::uint16_t level, std::uint16_t level_percent_bp, std::uint64_t experience)
    : experience_(experience) {
  skills_[Skill::Level] = {level, level_percent_bp};
}

server::PlayerSkills Progress::all() const {
  server::PlayerSkills all;
  all.experience = experience_;
  for (const auto& [skill, progress] : skills_) all.skills.push_back(SkillEntry{skill, progress});
  return all;
}

SkillProgress& Progress::raise(Skill skill, std::uint16_t by) {
  auto& p = skills_[skill];
  // Summed in a wider type before the split. Sword at level 12 with 7000 goes to 8250, 9500, then
  // 10750, which becomes level 13 with 750 left over.
  const unsigned total = unsigned{p.percent_bp} + by;
  p.level = static_cast<std::uint16_t>(p.level + total / 10000);
  p.percent_bp = static_cast<std::uint16_t>(total % 10000);
  return p;
}

std::vector<ServerMessage> Progress::on_attack() {
  return {server::SkillUpdated{Skill::Sword, raise(Skill::Sword, kAttackProgress)}};
}

std::vector<ServerMessage> Progress::on_kill() {
  experience_ += kKillExperience;
  const auto level = raise(Skill::Level, kKillProgress);
  return {server::ExperienceUpdated{experience_}, server::SkillUpdated{Skill::Level, level}};
}

}  // namespace devserver::game
