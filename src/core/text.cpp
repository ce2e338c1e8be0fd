/*
 * Builds the debug string of a say target by visiting its variant with one overload per
 * alternative, so a new alternative does not compile until it gets its own.
 */
#include "core/text.hpp"

namespace core::text {

std::string debug_form(const SayTarget& target) {
  struct Visitor {
    std::string operator()(const SayTarget::Local&) const { return "Local"; }
    std::string operator()(const SayTarget::Channel& c) const {
      return fmt::format("Channel({})", c.channel);
    }
    std::string operator()(const SayTarget::Player& p) const {
      return fmt::format("Player({:?})", p.name);
    }
  };
  return std::visit(Visitor{}, target.value);
}

}  // namespace core::text
