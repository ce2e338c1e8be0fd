// Loggers named after the module that logs ("engine::ecs", "network::systems").
// Each named logger is a clone of the default logger made on first use, so it
// writes wherever the default logger writes at that moment; the program's
// log set-up installs its sinks before anything logs.
#pragma once

#include <memory>
#include <string_view>

#include <spdlog/spdlog.h>

namespace engine {

/// The logger whose target is `module_path`. Do not keep it across a change
/// of the default logger; look it up where you log.
std::shared_ptr<spdlog::logger> logger(std::string_view module_path);

}  // namespace engine
