/*
 * Calls the ping system by hand in a bare world and counts the messages it triggers, flushing
 * after a call so that queued work is done before the count is read.
 */
#include "core/systems.hpp"

#include <gtest/gtest.h>

#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

#include "network/systems.hpp"

namespace {

struct Sent {
  int pings = 0;
};

TEST(SendPing, OnePingEvery128FixedSteps) {
  engine::World w;
  w.insert_resource(engine::Time{});  // fixed step 1/64 s
  w.init_resource<core::systems::PingTimer>();
  w.add_observer<network::systems::SendMessage>(
      [](engine::World& w, engine::On<network::systems::SendMessage>& on) {
        if (std::holds_alternative<network::messages::client::Ping>(on->message))
          ++w.init_resource<Sent>().pings;
      });
  std::vector<int> sent_at;
  // A fixed step is 1/64 s, so 128 steps make the timer's two seconds; 384 steps are 6 s, room for
  // three pings.
  for (int step = 1; step <= 384; ++step) {
    const int before = w.init_resource<Sent>().pings;
    core::systems::send_ping(w);
    w.flush();
    if (w.res<Sent>().pings != before) sent_at.push_back(step);
  }
  EXPECT_EQ(sent_at, (std::vector<int>{128, 256, 384}));
}

TEST(SendPing, ALongStepStillSendsOnePing) {
  engine::World w;
  engine::Time time;
  // Five seconds would hold two full periods of the timer, yet one call gives one message.
  ASSERT_TRUE(time.set_fixed_step(std::chrono::seconds{5}));
  w.insert_resource(time);
  w.init_resource<core::systems::PingTimer>();
  int sent = 0;
  w.add_observer<network::systems::SendMessage>(
      [&sent](engine::World&, engine::On<network::systems::SendMessage>&) { ++sent; });
  core::systems::send_ping(w);
  w.flush();
  EXPECT_EQ(sent, 1);
}

}  // namespace
