// Waiting in tests for work that runs off the frame loop: loads and requests
// on the I/O task pool, peers on other threads. Every wait has a time-out and
// reports whether its condition came true, so a hang fails the test instead
// of hanging it, and nothing waits a fixed time. Assert on the result:
// `ASSERT_TRUE(engine::testing::step_until(app, [&] { return loaded(); }));`
#pragma once

#include <chrono>
#include <functional>

#include <engine/testing/test_app.hpp>

namespace engine::testing {

/// How long a wait gives background work before it fails: far beyond what a
/// passing run needs even under sanitizers, so only a real hang fails.
inline constexpr std::chrono::seconds kPatience{10};

/// Blocks until the I/O task pool has nothing queued or running; false when
/// it was still busy at `limit`.
/// `ASSERT_TRUE(wait_for_io_idle());`
[[nodiscard]] bool wait_for_io_idle(std::chrono::steady_clock::duration limit = kPatience);

/// Runs frames of `app` until `done()` holds (checked before each frame);
/// false when it still did not at `limit`. Between frames it blocks until
/// the I/O pool is idle, or for at most a millisecond while a long job (a
/// game connection) keeps the pool busy, so loads finish without the loop
/// racing through frames.
/// `ASSERT_TRUE(step_until(app, [&] { return state() == GameState::LoginScreen; }));`
[[nodiscard]] bool step_until(TestApp& app, const std::function<bool()>& done,
                              std::chrono::steady_clock::duration limit = kPatience);

/// Checks `done()` until it holds; false when it still did not at `limit`.
/// `done` may poll (a system, an asset server) as well as check. Between
/// checks it waits on the I/O pool as `step_until` does.
/// `ASSERT_TRUE(wait_until([&] { return server.frames().size() == 2; }));`
[[nodiscard]] bool wait_until(const std::function<bool()>& done,
                              std::chrono::steady_clock::duration limit = kPatience);

}  // namespace engine::testing
