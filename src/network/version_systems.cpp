#include "network/version_systems.hpp"

#include <optional>
#include <utility>

#include <engine/tasks/task_pool.hpp>

#include "config.hpp"

namespace network::version {
namespace {

void set_outcome(engine::World& world, VersionCheck outcome) {
  if (auto check = world.resource_mut<VersionCheck>()) {
    check.edit() = std::move(outcome);
  } else {
    world.insert_resource(std::move(outcome));
  }
}

}  // namespace

void start_version_check(engine::World& world) { world.commands().trigger(CheckVersion{}); }

void on_check_version(engine::World& world, engine::On<CheckVersion>&) {
  if (world.has_resource<VersionCheckTask>()) return;
  // At once, so that a sign-in waiting on the outcome never sees the old one.
  set_outcome(world, VersionCheck{});

  auto task = engine::IoTaskPool::get().spawn(
      [site = world.res<config::ClientConfig>().site_url] { return fetch(site); });
  world.insert_resource(VersionCheckTask{std::move(task)});
}

void poll_version_check(engine::World& world) {
  const auto* running = world.resource<VersionCheckTask>();
  if (running == nullptr || !running->task.is_finished()) return;
  VersionCheck outcome;
  outcome.kind = VersionCheck::Kind::Unreachable;
  try {
    if (auto result = world.resource_mut<VersionCheckTask>().bypass().task.poll())
      outcome = std::move(*result);
  } catch (...) {
    // The task ended without an outcome; the check counts as failed.
  }
  set_outcome(world, std::move(outcome));
  world.commands().remove_resource<VersionCheckTask>();
}

}  // namespace network::version
