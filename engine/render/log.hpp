// The renderer's logger: the one registered under "engine::render" when the
// application set one up, else one writing to the default sinks under that
// name, so log lines always carry the module path.
#pragma once

#include <memory>

#include <spdlog/spdlog.h>

namespace engine::render {

inline std::shared_ptr<spdlog::logger> render_log() {
  constexpr const char* kName = "engine::render";
  if (auto logger = spdlog::get(kName)) return logger;
  const auto& sinks = spdlog::default_logger()->sinks();
  return std::make_shared<spdlog::logger>(kName, sinks.begin(), sinks.end());
}

}  // namespace engine::render
