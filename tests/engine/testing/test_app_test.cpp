/*
 * Drives TestApp frame by frame and checks its simulated clock and its message helpers. Systems
 * added to Update record what they see in a frame, and the test compares that with the durations
 * it stepped or the messages it sent.
 */
#include <engine/testing/test_app.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::Time;
using engine::World;
using engine::testing::TestApp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(TestApp, StepForLandsExactlyOnTheDuration) {
  TestApp t;
  t.set_frame_length(30ms);
  std::vector<std::chrono::nanoseconds> deltas;
  t.app().add_systems(engine::Update,
                      [&deltas](World& w) { deltas.push_back(w.res<Time>().delta()); });
  t.step_for(100ms);
  // 100 ms is three frames of 30 ms and a last one cut to 10 ms.
  EXPECT_THAT(deltas, ElementsAre(30ms, 30ms, 30ms, 10ms));
  EXPECT_EQ(t.world().res<Time>().real_elapsed(), 100ms);
  t.step_frames(2);
  EXPECT_EQ(t.app().frame_count(), 6u);
  // The cut frame did not change the frame length: two more at 30 ms take 100 to 160 ms.
  EXPECT_EQ(t.world().res<Time>().real_elapsed(), 160ms);
}

TEST(TestApp, DefaultFramesAddUpWithoutDrift) {
  TestApp t;
  t.step_for(1s);
  EXPECT_EQ(t.app().frame_count(), 60u);
  // A sixtieth of a second is not a whole number of nanoseconds; 60 frames of 16,666,666 ns would
  // end 40 ns short.
  EXPECT_EQ(t.world().res<Time>().real_elapsed(), 1s);
}

struct Greeting {
  int n;
};
struct Reply {
  int n;
};

TEST(TestApp, InjectsMessagesAndReadsWhatSystemsSend) {
  TestApp t;
  t.app().add_message<Reply>();
  t.app().add_systems(engine::Update,
                      [cursor = engine::MessageReader<Greeting>{}](World& w) mutable {
                        for (const Greeting& g : cursor.read(w.res<engine::Messages<Greeting>>()))
                          w.res_mut<engine::Messages<Reply>>().edit().send(Reply{g.n * 10});
                      });
  t.send(Greeting{1});
  t.send(Greeting{2});
  t.step();
  std::vector<int> replies;
  for (const Reply& r : t.read<Reply>()) replies.push_back(r.n);
  EXPECT_THAT(replies, ElementsAre(10, 20));
  t.step();
  EXPECT_THAT(t.read<Reply>(), IsEmpty());  // each message is read once
}

}  // namespace
