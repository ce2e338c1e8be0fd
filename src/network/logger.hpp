// Named loggers of the network modules. Every log line carries the emitting
// module's path as its target, so each module asks for the logger of its own
// name; the first request registers a copy of the default logger (same sinks,
// same level) under that name, later requests share it.
#pragma once

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace network {

/// The shared logger whose name is the module path `target`.
inline std::shared_ptr<spdlog::logger> logger(const std::string& target) {
  if (auto found = spdlog::get(target)) return found;
  auto made = spdlog::default_logger()->clone(target);
  try {
    spdlog::register_logger(made);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered the same name first: use that one.
    if (auto raced = spdlog::get(target)) return raced;
  }
  return made;
}

}  // namespace network
