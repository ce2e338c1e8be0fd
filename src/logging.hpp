// Logging of the whole client: one shared logger per module path (its name is
// the target shown on every line), writing to the console and, once the file
// layer is set up, to "client.log" in the data folder. Fatal errors and
// uncaught exceptions are logged at error level before their usual report.
#pragma once

#include <filesystem>
#include <memory>
#include <source_location>
#include <string_view>

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

namespace logging {

/// The shared logger of a module path such as "network::systems". Made on
/// first use at that target's level; safe to call from any thread.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

/// The level a target logs at: info, except the framework's noisy parts,
/// which are lowered to warn or error. A filter entry names a module and
/// everything below it ("engine::render" covers "engine::render::gpu").
spdlog::level::level_enum level_for(std::string_view target);

/// Sets up "client.log" in `dir`: creates the folder, moves a previous
/// "client.log" to "client.old.log" (replacing it), opens a fresh "client.log"
/// for every logger and installs the fatal-error hooks. Gives the file sink,
/// or null when the folder or the file cannot be made; logging then stays on
/// the console only. Calling it again replaces the earlier file.
std::shared_ptr<spdlog::sinks::sink> file_layer_in(const std::filesystem::path& dir);

/// `file_layer_in` of the per-user data folder; run once at start-up. When
/// the folder cannot be written, says so once on standard error: neither the
/// log nor the settings of the session are kept.
std::shared_ptr<spdlog::sinks::sink> file_layer();

/// Stops the program: logs the report (the location and `message`) at error
/// level when the file layer is set up, prints it on standard error and exits
/// with a failure status.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

}  // namespace logging
