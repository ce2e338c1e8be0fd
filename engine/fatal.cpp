#include <engine/fatal.hpp>

#include <cstdio>
#include <cstdlib>

#include <spdlog/spdlog.h>

namespace engine {

void fatal(std::string_view message) {
  spdlog::default_logger_raw()->log(spdlog::level::err, "{}", message);
  spdlog::default_logger_raw()->flush();
  std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace engine
