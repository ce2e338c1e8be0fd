// Named loggers of the development server: each module logs under its own
// path (e.g. "devserver::web") through the sinks of the default logger, so
// the program and the tests decide in one place where log lines go.
#pragma once

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace devserver {

/// The logger called `name`, made from the default logger on first use.
std::shared_ptr<spdlog::logger> logger(const std::string& name);

}  // namespace devserver
