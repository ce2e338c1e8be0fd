// The renderer's logger: the program's logger for "engine::render" (its
// outputs, level and flushing), so log lines always carry the module path.
#pragma once

#include <memory>

#include <spdlog/spdlog.h>

#include <engine/log.hpp>

namespace engine::render {

inline std::shared_ptr<spdlog::logger> render_log() { return engine::logger("engine::render"); }

}  // namespace engine::render
