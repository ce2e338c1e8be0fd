// The client's entry point: builds the app (its options from the
// environment), hands it to the frame loop and, once the window is closed,
// ends the background tasks before the process does. Command-line arguments
// are not read, and the loop's exit code is not passed on: the process ends
// with success once the window is closed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <spdlog/spdlog.h>

#include <engine/app/app.hpp>
#include <engine/tasks/task_pool.hpp>

#include "client_app.hpp"
#include "logging.hpp"

namespace {

// How long the exit waits for running background tasks. A web request may
// be stuck for its whole 30 s time-out; nobody waits for its answer any more.
constexpr std::chrono::seconds kTaskGrace{2};

constexpr int kExitCode = 0;

void flush_logs() {
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
  std::fflush(nullptr);
}

}  // namespace

int main() {
  {
    engine::App app;
    client_app::build_client_app(app, client_app::options_from_environment());
    static_cast<void>(app.run());
    // The app goes first: with its resources go the channels of the game
    // connection, whose task then ends by itself.
  }
  if (!engine::IoTaskPool::get().shutdown(kTaskGrace)) {
    // A task still running would race the clean-up of static objects (the
    // TLS and HTTP libraries' among them) if main returned; leave without it.
    logging::logger("main")->warn("background tasks still running after {} s; exiting without them",
                                  kTaskGrace.count());
    flush_logs();
    std::quick_exit(kExitCode);
  }
  return kExitCode;
}
