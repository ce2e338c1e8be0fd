// The frame loop's side of the version check against a local HTTPS site:
// `Pending` at once, one check at a time, the outcome picked up by polling.
#include "network/version_systems.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include <engine/testing/run_system.hpp>
#include <engine/testing/wait.hpp>

#include "config.hpp"
#include "support/cert_file.hpp"
#include "support/https_server.hpp"

namespace {

using namespace std::chrono_literals;
using network::version::VersionCheck;
using network::version::VersionCheckTask;
using support::HttpReply;
using support::HttpRequest;
using support::HttpsTestServer;
using Kind = VersionCheck::Kind;
namespace version = network::version;

// For outcomes compared by kind alone; the other members keep their defaults.
VersionCheck of(Kind kind) {
  VersionCheck check;
  check.kind = kind;
  return check;
}

// The site is trusted, through SSL_CERT_FILE, for as long as it lives.
struct Site {
  // The reply is captured by value, as the handler runs long after the constructor's parameter is
  // gone.
  explicit Site(HttpReply reply) : server([reply](const HttpRequest&) { return reply; }) {}

  // A world aimed at this site, with the plugin's first value.
  void prepare(engine::World& world) const {
    config::ClientConfig settings;
    settings.site_url = server.url();
    world.insert_resource(std::move(settings));
    world.insert_resource(VersionCheck{});
    // The plugin itself is not added here, so the observer that lets a `CheckVersion` trigger
    // start a check is registered by hand.
    world.add_observer<version::CheckVersion>(version::on_check_version);
  }

  // Declared before `server`, so the trust is set up first and taken down last.
  support::ScopedCertFile trust = support::trust_test_ca();
  HttpsTestServer server;
};

// Polls as the frame loop would until the running check is picked up.
bool poll_until_done(engine::World& world) {
  // The task resource marks a running check, and the poll removes it once the outcome is in. With
  // no check running this succeeds at once.
  return engine::testing::wait_until([&] {
    if (!world.has_resource<VersionCheckTask>()) return true;
    engine::testing::run_system_once(world, version::poll_version_check);
    return false;
  });
}

TEST(VersionCheckSystems, StartsAtStartupAndPicksTheOutcomeUp) {
  struct Case {
    const char* name;
    HttpReply reply;
    VersionCheck expected;
  };
  const Case cases[] = {
      {"current", HttpReply::json(200, R"({"version":"0.2.0","download_url":""})"),
       of(Kind::Current)},
      {"outdated",
       HttpReply::json(200, R"({"version":"0.3.0","download_url":"https://dl.test/c"})"),
       VersionCheck::outdated("0.3.0", "https://dl.test/c")},
      {"unreachable", HttpReply::json(503, "{}"), of(Kind::Unreachable)},
  };
  for (const Case& c : cases) {
    Site site(c.reply);
    engine::World world;
    site.prepare(world);

    version::start_version_check(world);
    world.flush();
    // Without this, `poll_until_done` would also succeed when no check had been started.
    ASSERT_TRUE(world.has_resource<VersionCheckTask>()) << c.name;
    ASSERT_TRUE(poll_until_done(world)) << c.name;

    EXPECT_EQ(world.res<VersionCheck>(), c.expected) << c.name;
    EXPECT_EQ(site.server.requests().size(), 1u) << c.name;
  }
}

TEST(VersionCheckSystems, NewCheckShowsPendingAtOnceAndOneRunningCheckStands) {
  Site site(HttpReply::json(200, R"({"version":"0.2.0","download_url":""})"));
  engine::World world;
  site.prepare(world);
  // Starts from a finished outcome, so the `Pending` read below can only come from the trigger.
  world.insert_resource(of(Kind::Unreachable));

  world.trigger(version::CheckVersion{});
  EXPECT_EQ(world.res<VersionCheck>().kind, Kind::Pending) << "before any network traffic";
  // Nothing polls between these triggers, so the first check still counts as running however fast
  // the site answers.
  world.trigger(version::CheckVersion{});
  world.trigger(version::CheckVersion{});
  ASSERT_TRUE(poll_until_done(world));

  EXPECT_EQ(world.res<VersionCheck>().kind, Kind::Current);
  EXPECT_EQ(site.server.requests().size(), 1u) << "checks asked for while one runs are ignored";

  world.trigger(version::CheckVersion{});
  EXPECT_EQ(world.res<VersionCheck>().kind, Kind::Pending) << "a finished check can be repeated";
  ASSERT_TRUE(poll_until_done(world));
  // The site counts over its whole life: one request from the first round and one from this
  // repeat.
  EXPECT_EQ(site.server.requests().size(), 2u);
}

}  // namespace
