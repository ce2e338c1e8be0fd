// Loggers named after the module that logs ("engine::ecs", "network::systems").
// By default each named logger is a clone of spdlog's default logger made on
// first use; a program with its own log set-up installs a factory so that the
// engine's lines share its outputs and filters.
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace engine {

/// The logger whose target is `module_path`. Do not keep it across a change
/// of the default logger; look it up where you log.
std::shared_ptr<spdlog::logger> logger(std::string_view module_path);

/// Lets the program hand out its own loggers (its sinks, format and per-module
/// levels) for the engine's targets too.
using LoggerFactory = std::shared_ptr<spdlog::logger> (*)(std::string_view module_path);
void set_logger_factory(LoggerFactory factory);

}  // namespace engine
