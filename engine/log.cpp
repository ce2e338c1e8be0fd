/*
 * Resolves a name through the installed factory or, without one, through spdlog's registry, adding
 * a clone there on first use.
 */
#include <engine/log.hpp>

#include <atomic>
#include <mutex>
#include <string>

namespace engine {

namespace {
std::atomic<LoggerFactory> factory{nullptr};
}  // namespace

void set_logger_factory(LoggerFactory f) { factory.store(f); }

std::shared_ptr<spdlog::logger> logger(std::string_view module_path) {
  if (auto f = factory.load()) return f(module_path);
  static std::mutex mutex;
  // Makes lookup and registration one step, since register_logger throws when the name is already
  // taken.
  std::lock_guard lock(mutex);
  std::string name(module_path);
  if (auto existing = spdlog::get(name)) return existing;
  auto made = spdlog::default_logger()->clone(name);
  spdlog::register_logger(made);
  return made;
}

}  // namespace engine
