// Observer sets: the order among the observers of one event is stated by
// set sequences and holds whichever plugin registers first.
#include <engine/app/app.hpp>
#include <engine/testing/event_log.hpp>
#include <engine/testing/test_app.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::App;
using engine::On;
using engine::World;
using engine::testing::log_event;
using engine::testing::TestApp;
using ::testing::ElementsAre;

struct Ping {};
struct Pong {};
// The values serve as set keys. Their order here decides nothing; the sequences given to
// order_observers do, and the cycle test puts Show before Record.
enum class Stage { Record, Show, Send };

// Takes the text by value and moves it into the observer, which therefore owns it for as long as
// it is registered.
auto logs(std::string entry) {
  return [entry = std::move(entry)](World& w, On<Ping>&) { log_event(w, entry); };
}

// States the whole sequence although the Show observer belongs to another plugin, which may be
// added later or may have been added already.
struct RecordPlugin : engine::Plugin {
  void build(App& app) override {
    app.add_observer<Ping>(Stage::Record, logs("record"));
    app.order_observers({Stage::Record, Stage::Show});
  }
};
struct ShowPlugin : engine::Plugin {
  void build(App& app) override { app.add_observer<Ping>(Stage::Show, logs("show")); }
};
// Joins no set, so its place comes from registration alone.
struct LoosePlugin : engine::Plugin {
  void build(App& app) override { app.add_observer<Ping>(logs("loose")); }
};

TEST(ObserverOrder, SetsHoldWhicheverPluginRegistersFirst) {
  struct Case {
    const char* what;
    std::function<void(App&)> add;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"record first",
       [](App& a) { a.add_plugins(RecordPlugin{}, ShowPlugin{}, LoosePlugin{}); },
       {"record", "show", "loose"}},
      {"show first",
       [](App& a) { a.add_plugins(ShowPlugin{}, RecordPlugin{}, LoosePlugin{}); },
       {"record", "show", "loose"}},
      // An observer no sequence relates keeps its registration place.
      {"loose first, show before record",
       [](App& a) { a.add_plugins(LoosePlugin{}, ShowPlugin{}, RecordPlugin{}); },
       {"loose", "record", "show"}},
  };
  // Each case needs a new app, since the same plugin types are added again and the log must start
  // empty.
  for (const Case& c : cases) {
    TestApp t;
    c.add(t.app());
    t.step();
    t.world().trigger(Ping{});
    EXPECT_EQ(t.take_log(), c.log) << c.what;
  }
}

// No Ping observer sits in Stage::Show, yet Record must still precede Send through it. Send is
// registered first, so registration order alone would log "send" before "record".
TEST(ObserverOrder, SequencesChainThroughASetWithoutObserversOfTheEvent) {
  TestApp t;
  t.app().order_observers({Stage::Record, Stage::Show});
  t.app().order_observers({Stage::Show, Stage::Send});
  t.app().add_observer<Ping>(Stage::Send, logs("send"));
  t.app().add_observer<Ping>(Stage::Record, logs("record"));
  // Another event's observers are not moved by these sets.
  t.app().add_observer<Pong>(Stage::Send, [](World& w, On<Pong>&) { log_event(w, "pong send"); });
  t.app().add_observer<Pong>([](World& w, On<Pong>&) { log_event(w, "pong loose"); });
  t.step();
  t.world().trigger(Ping{});
  t.world().trigger(Pong{});
  EXPECT_THAT(t.take_log(), ElementsAre("record", "send", "pong send", "pong loose"));
}

TEST(ObserverOrder, ObserversAddedAfterStartJoinTheirPlace) {
  TestApp t;
  t.app().order_observers({Stage::Record, Stage::Show});
  t.app().add_observer<Ping>(Stage::Show, logs("show"));
  t.step();
  // Registered after the first frame and after "show", yet it must run first: the sequence also
  // holds for observers that join a started app.
  t.app().add_observer<Ping>(Stage::Record, logs("record"));
  t.world().trigger(Ping{});
  EXPECT_THAT(t.take_log(), ElementsAre("record", "show"));
}

// The observers and both sequences are accepted as they are stated; the conflict is expected to
// stop the program by the first update. The app is built inside the death test so that all of this
// happens in the child process.
TEST(ObserverOrder, ACycleStopsTheProgramAtStartNamingBothSets) {
  EXPECT_EXIT(
      {
        App app;
        app.add_observer<Ping>(Stage::Show, logs("show"));
        app.add_observer<Ping>(Stage::Record, logs("record"));
        app.order_observers({Stage::Record, Stage::Show});
        app.order_observers({Stage::Show, Stage::Record});
        app.update();
      },
      ::testing::ExitedWithCode(101),
      "the observers of .*Ping are ordered in a cycle: set Stage::Show runs before set "
      "Stage::Record runs before set Stage::Show");
}

}  // namespace
