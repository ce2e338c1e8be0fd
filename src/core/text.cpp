#include "core/text.hpp"

namespace core::text {

std::string_view chat_type_name(ChatMessageType type) {
  switch (type) {
    case ChatMessageType::Local: return "Local";
    case ChatMessageType::Private: return "Private";
    case ChatMessageType::Channel: return "Channel";
  }
  return "Unknown";
}

std::string_view text_type_name(TextMessageType type) {
  switch (type) {
    case TextMessageType::ActionDenied: return "ActionDenied";
    case TextMessageType::Look: return "Look";
    case TextMessageType::ServerMessage: return "ServerMessage";
  }
  return "Unknown";
}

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
