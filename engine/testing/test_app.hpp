// A headless app for tests: the real App, timed by a manual clock, so frames
// step by exact durations and runs repeat exactly. Messages and resources
// can be put in from the test, and an `EventLog` resource is ready for order
// assertions.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/ecs/message.hpp>
#include <engine/testing/event_log.hpp>
#include <engine/time/clock.hpp>

namespace engine::testing {

class TestApp {
 public:
  /// 1/60 s, the frame length of `step()` unless changed.
  static constexpr Nanos kDefaultFrame{16'666'667};

  TestApp();

  App& app() { return app_; }
  World& world() { return app_.world(); }
  ManualClock& clock() { return *clock_; }

  /// The length of each frame `step()` and `step_for()` run.
  void set_frame_length(Nanos length) { frame_ = length; }
  Nanos frame_length() const { return frame_; }

  /// Moves the clock one frame length and runs a frame.
  void step();
  /// Runs frames of the frame length until `duration` has passed; the last
  /// frame is shortened so the clock lands exactly on it.
  void step_for(Nanos duration);
  void step_frames(int count);

  /// Sends a message (registering its type when needed).
  template <class M>
  void send(M message) {
    app_.add_message<M>();
    world().res_mut<Messages<M>>().edit().send(std::move(message));
  }
  /// The messages of type `M` sent since the previous call (registering the
  /// type when needed).
  template <class M>
  std::vector<M> read() {
    app_.add_message<M>();
    auto& slot = readers_[type_id<M>()];
    if (!slot) slot = std::make_shared<MessageReader<M>>();
    return static_cast<MessageReader<M>*>(slot.get())->read(world().res<Messages<M>>());
  }
  template <class R>
  void insert_resource(R value) {
    world().insert_resource(std::move(value));
  }

  /// The event log's entries so far; the log is left empty.
  std::vector<std::string> take_log() { return world().init_resource<EventLog>().take(); }

 private:
  App app_;
  ManualClock* clock_;
  Nanos frame_ = kDefaultFrame;
  std::unordered_map<TypeId, std::shared_ptr<void>> readers_;
};

}  // namespace engine::testing
