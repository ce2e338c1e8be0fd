/*
 * Checks when plugins build and that a plugin type can be added just once to an app. Each build
 * method writes to an EventLog resource through note, so the order of the entries is the order of
 * the builds. A duplicate ends the process with code 101, which the tests observe through death
 * tests.
 */
#include <engine/app/app.hpp>
#include <engine/testing/event_log.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using engine::App;
using engine::testing::EventLog;
using ::testing::ElementsAre;

void note(App& app, std::string what) {
  // Creates the log at the first note and returns the existing one afterwards, so entries from
  // several plugins collect in one list.
  app.world().init_resource<EventLog>().push(std::move(what));
}

struct InnerPlugin : engine::Plugin {
  void build(App& app) override { note(app, "inner"); }
};

struct OuterPlugin : engine::Plugin {
  void build(App& app) override {
    note(app, "outer begins");
    app.add_plugin<InnerPlugin>();
    note(app, "outer ends");
  }
};

struct ConfiguredPlugin : engine::Plugin {
  // Without a default constructor the plugin has to be handed over as a finished object, as
  // add_plugins does below.
  explicit ConfiguredPlugin(std::string g) : greeting(std::move(g)) {}
  std::string greeting;
  void build(App& app) override { note(app, greeting); }
};

struct SelfAddingPlugin : engine::Plugin {
  // The inner add must fail while the outer build is still running; if a type counted as added
  // only after its build, this would recurse without end.
  void build(App& app) override { app.add_plugin<SelfAddingPlugin>(); }
};

TEST(Plugins, NestedPluginsBuildInPlaceOnce) {
  App app;
  app.add_plugin<OuterPlugin>();
  app.add_plugins(ConfiguredPlugin("configured"));
  EXPECT_THAT(app.world().res<EventLog>().entries,
              ElementsAre("outer begins", "inner", "outer ends", "configured"));
}

TEST(Plugins, SameTypeTwiceStopsTheProgram) {
  EXPECT_EXIT(App().add_plugin<InnerPlugin>().add_plugins(InnerPlugin{}),
              ::testing::ExitedWithCode(101), "plugin .*InnerPlugin was added twice");
}

TEST(Plugins, NestedDuplicateStopsTheProgram) {
  // The duplicate is met inside OuterPlugin's build, so nesting does not hide it.
  EXPECT_EXIT(App().add_plugin<InnerPlugin>().add_plugin<OuterPlugin>(),
              ::testing::ExitedWithCode(101), "plugin .*InnerPlugin was added twice");
  EXPECT_EXIT(App().add_plugin<SelfAddingPlugin>(), ::testing::ExitedWithCode(101),
              "plugin .*SelfAddingPlugin was added twice");
}

}  // namespace
