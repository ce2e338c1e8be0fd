// The development server's program: a stand-in for the game's web site and
// game server on this machine, for tests and for trying the client out.
// It prints "ready web=<port> game=<port> ca=<path>" once both listen, and
// runs until it is interrupted or terminated.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "tools/devserver/devserver.hpp"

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

  // Wait for the end here, in sigwait; every thread started later inherits the mask.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto server = devserver::Server::start(*options);
  if (!server) {
    spdlog::error("{}", server.error());
    return 1;
  }
  fmt::print("{}\n", (*server)->ready_line());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&ending, &signal);
  spdlog::info("stopping");
  (*server)->stop();
  return 0;
}
