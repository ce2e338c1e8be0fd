/*
 * Pairs every clock advance with one app update, the clock moving first.
 */
#include <engine/testing/test_app.hpp>

#include <algorithm>

namespace engine::testing {

TestApp::TestApp() {
  auto clock = std::make_unique<ManualClock>();
  clock_ = clock.get();
  app_.set_clock(std::move(clock));
  world().init_resource<EventLog>();
}

void TestApp::step() {
  clock_->advance(frame_);
  app_.update();
}

void TestApp::step_for(Nanos duration) {
  while (duration.count() > 0) {
    // At the default frame length, 40 ms runs as 16.666667, 16.666667 and 6.666666 ms; a zero
    // frame length takes it all at once.
    const auto length = frame_.count() > 0 ? std::min(frame_, duration) : duration;
    clock_->advance(length);
    app_.update();
    duration -= length;
  }
}

void TestApp::step_frames(int count) {
  for (int i = 0; i < count; ++i) step();
}

}  // namespace engine::testing
