/*
 * Returns the logger registered under a name or clones the default one, locked because spdlog
 * throws on a second registration.
 */
#include "tools/devserver/log.hpp"

#include <mutex>

namespace devserver {

std::shared_ptr<spdlog::logger> logger(const std::string& name) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (auto existing = spdlog::get(name)) return existing;
  auto made = spdlog::default_logger()->clone(name);
  spdlog::register_logger(made);
  return made;
}

}  // namespace devserver
