/*
 * Reports the message twice, through the log and on stderr, then ends the process without running
 * destructors or exit handlers.
 */
#include <engine/fatal.hpp>

#include <cstdio>
#include <cstdlib>

#include <engine/log.hpp>

namespace engine {

void fatal(std::string_view message) {
  auto log = logger("engine");
  log->error("{}", message);
  log->flush();
  std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace engine
