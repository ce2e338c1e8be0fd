// The frame loop's side of the client version check: one check at start-up
// and one more whenever the sign-in asks for it, each on a background task
// whose outcome lands in `VersionCheck`. A check already running stands; a
// new request while it runs is ignored, so its outcome is never mixed up.
#pragma once

#include <engine/ecs/world.hpp>
#include <engine/tasks/task.hpp>

#include "network/version.hpp"

namespace network::version {

/// Starts a version check.
struct CheckVersion {};

/// The running check; present until `poll_version_check` takes its outcome.
struct VersionCheckTask {
  engine::Task<VersionCheck> task;
};

/// Triggers the first check (Startup).
void start_version_check(engine::World& world);

/// Sets `VersionCheck` to `Pending` at once and starts a check, unless one runs.
void on_check_version(engine::World& world, engine::On<CheckVersion>& event);

/// Takes the finished check's outcome (`Unreachable` when the task ended
/// without one) into `VersionCheck`; never waits.
void poll_version_check(engine::World& world);

}  // namespace network::version
