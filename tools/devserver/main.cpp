// The development server's program: a stand-in for the game's web site and
// game server on this machine, for tests and for trying the client out.
// It prints "ready web=<port> game=<port> ca=<path>" once both listen, and
// runs until it is interrupted or terminated.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "tools/devserver/devserver.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace {

int ending_pipe[2] = {-1, -1};

void on_ending_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(ending_pipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Log lines go to stderr: stdout carries only the ready line, for whoever started us.
  spdlog::set_default_logger(spdlog::stderr_color_mt("devserver"));
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      fmt::print("{}", devserver::usage());
      return 0;
    }
  }
  auto options = devserver::parse_options(args);
  if (!options) {
    fmt::print(stderr, "devserver: {}\n{}", options.error(), devserver::usage());
    return 2;
  }

  // The end is signalled through a pipe: a handler may run on any thread, and may only do
  // something async-signal-safe, such as writing one byte.
  if (::pipe2(ending_pipe, O_CLOEXEC) != 0) {
    spdlog::error("cannot make a pipe: {}", std::strerror(errno));
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto server = devserver::Server::start(*options);
  if (!server) {
    spdlog::error("{}", server.error());
    return 1;
  }
  fmt::print("{}\n", (*server)->ready_line());
  std::fflush(stdout);

  char byte = 0;
  while (::read(ending_pipe[0], &byte, 1) < 0 && errno == EINTR) {}
  spdlog::info("stopping");
  (*server)->stop();
  return 0;
}
