// The logger of the codec, with target "network::messages". It is the logger
// registered under that name when the program's log set-up made one, or else a
// copy of the default logger under that name, made on first use.
#pragma once

#include <memory>

#include <spdlog/logger.h>

namespace network::messages {

std::shared_ptr<spdlog::logger> messages_logger();

}  // namespace network::messages
