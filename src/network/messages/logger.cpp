#include "network/messages/logger.hpp"

#include <spdlog/spdlog.h>

namespace network::messages {

namespace {
constexpr const char* kTarget = "network::messages";
}

std::shared_ptr<spdlog::logger> messages_logger() {
  // Looked up on every call, so that a logger registered later (the log set-up, a test's
  // capturing sink) takes over; the codec logs only on rare paths.
  if (auto logger = spdlog::get(kTarget)) return logger;
  auto logger = spdlog::default_logger()->clone(kTarget);
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered one first; use that one.
    if (auto registered = spdlog::get(kTarget)) return registered;
  }
  return logger;
}

}  // namespace network::messages
