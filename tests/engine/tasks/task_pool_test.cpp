/*
 * Runs small jobs through engine::TaskPool and checks when their results, failures and log lines
 * appear. The test follows a spawned job through its Task handle: is_finished first, then poll,
 * which hands the outcome over once. Where timing matters, a promise serves as a gate: jobs wait
 * on copies of its shared_future, so they stay unfinished until the test opens it. Where the
 * pool's end is what finishes the jobs, the counters they touch live outside the pool's block,
 * because its destructor waits for them.
 */
#include <engine/tasks/task_pool.hpp>
#include <engine/testing/wait.hpp>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits for a task by polling `is_finished` only, as the frame loop does.
template <class T>
void wait_until_finished(const engine::Task<T>& task) {
  // A fatal assertion returns from this helper alone, so after a time-out the calling test carries
  // on with its next line.
  ASSERT_TRUE(engine::testing::wait_until([&] { return task.is_finished(); }))
      << "task never finished";
}

// Captures what the task machinery logs, for the duration of a test.
class CapturedLog {
 public:
  // Registering throws if the name is already taken, so two of these cannot be alive at once.
  CapturedLog() {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
    sink->set_pattern("%l %n %v");
    spdlog::register_logger(std::make_shared<spdlog::logger>("engine::tasks", sink));
  }
  // Frees the name again, so that the next test can register its own logger.
  ~CapturedLog() { spdlog::drop("engine::tasks"); }
  // Reads the stream without taking the sink's lock, so call it when no job is left that could
  // still log.
  std::string text() const { return out_.str(); }

 private:
  // The sink writes through a reference to this stream. Declare the object before the pool, so
  // that the workers are gone before the stream is.
  std::ostringstream out_;
};

TEST(TaskPool, PollNeverWaitsAndGivesTheResultOnce) {
  engine::TaskPool pool{2};
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  auto task = pool.spawn([opened] {
    opened.wait();
    return std::string("done");
  });

  // The closed gate makes this certain: however fast the worker is, the job cannot have returned
  // yet.
  EXPECT_FALSE(task.is_finished());
  EXPECT_EQ(task.poll(), std::nullopt);

  gate.set_value();
  wait_until_finished(task);
  EXPECT_EQ(task.poll(), "done");
  // An empty poll has two meanings, not done yet or already collected; is_finished tells them
  // apart, as it stays true after the result is taken.
  EXPECT_EQ(task.poll(), std::nullopt);
  EXPECT_TRUE(task.is_finished());
}

TEST(TaskPool, VoidTaskPollsTrueOnce) {
  engine::TaskPool pool{1};
  auto task = pool.spawn([] {});
  wait_until_finished(task);
  EXPECT_TRUE(task.poll());
  EXPECT_FALSE(task.poll());
}

TEST(TaskPool, FailureIsRethrownByPollOnce) {
  engine::TaskPool pool{1};
  auto task = pool.spawn([]() -> int { throw std::runtime_error("no file"); });
  wait_until_finished(task);
  EXPECT_THROW(
      {
        try {
          (void)task.poll();
        } catch (const std::runtime_error& e) {
          // The message is checked inside the block and the exception thrown on, because
          // EXPECT_THROW sees only the type.
          EXPECT_STREQ(e.what(), "no file");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(task.poll(), std::nullopt);
}

TEST(TaskPool, RunsMoveOnlyJobsAndSpreadsOverWorkers) {
  engine::TaskPool pool{4};
  EXPECT_EQ(pool.thread_count(), 4u);
  std::vector<engine::Task<std::pair<int, std::thread::id>>> tasks;
  // No job ends before a second one has started, so one worker alone cannot
  // have run them all.
  std::atomic<int> started{0};
  for (int i = 0; i < 64; ++i) {
    // The unique_ptr capture makes the closure move-only, so this compiles only if spawn and the
    // queue never copy a job.
    tasks.push_back(pool.spawn([value = std::make_unique<int>(i), &started] {
      ++started;
      // The first job to start holds its worker here until another worker starts a second job.
      // From then on the count stays at 2 or more and later jobs pass straight through.
      EXPECT_TRUE(engine::testing::wait_until([&] { return started.load() >= 2; }));
      return std::pair{*value * *value, std::this_thread::get_id()};
    }));
  }
  std::set<std::thread::id> workers;
  for (int i = 0; i < 64; ++i) {
    wait_until_finished(tasks[i]);
    auto result = tasks[i].poll();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->first, i * i);
    workers.insert(result->second);
  }
  EXPECT_GT(workers.size(), 1u);
  // The waiting thread must not have run jobs itself while it polled.
  EXPECT_FALSE(workers.contains(std::this_thread::get_id()));
}

TEST(TaskPool, DroppedOrDetachedTasksKeepRunning) {
  std::atomic<int> ran{0};
  {
    engine::TaskPool pool{1};
    // Destroyed before the pool, as it is declared later; the job's own copy of the shared_future
    // keeps the state it waits on alive.
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    {
      auto dropped = pool.spawn([opened, &ran] {
        opened.wait();
        ++ran;
      });
    }
    // The single worker is still held by the first job, so this one waits in the queue behind it.
    pool.spawn([&ran] { ++ran; }).detach();
    gate.set_value();
  }  // the pool's end waits for both
  EXPECT_EQ(ran.load(), 2);
}

TEST(TaskPool, EndingThePoolRunsEverythingQueuedIncludingNestedSpawns) {
  std::atomic<int> ran{0};
  {
    engine::TaskPool pool{1};
    for (int i = 0; i < 10; ++i) {
      pool.spawn([&pool, &ran] {
            // Keeps the only worker busy for about 10 ms in all, so the pool's destructor starts
            // while jobs are still queued and their nested spawns arrive during the shutdown by
            // destructor.
            std::this_thread::sleep_for(1ms);
            pool.spawn([&ran] { ++ran; }).detach();
            ++ran;
          })
          .detach();
    }
  }
  // Ten outer jobs and one nested job from each make 20; a pool that refused spawns while ending
  // would give fewer.
  EXPECT_EQ(ran.load(), 20);
}

// Shutting down still runs what was spawned before, queued jobs included,
// and joins the workers when they are done within the limit.
TEST(TaskPoolShutdown, WaitsForJobsSpawnedBefore) {
  engine::TaskPool pool{1};
  std::atomic<int> ran{0};
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  std::vector<engine::Task<int>> tasks;
  for (int i = 0; i < 3; ++i) {
    tasks.push_back(pool.spawn([&ran, opened, i] {
      opened.wait();
      ++ran;
      return i;
    }));
  }
  // The jobs are held until the shutdown has begun, which shows in a late
  // spawn failing at once (before, the busy worker could not have run it).
  std::thread opener([&] {
    EXPECT_TRUE(engine::testing::wait_until([&] {
      // A probe spawned too early queues behind the held job and reads as unfinished, so the wait
      // tries again. Its dropped handle does no harm: the empty job runs later and leaves the
      // counter alone.
      auto probe = pool.spawn([] {});
      if (!probe.is_finished()) return false;
      EXPECT_THROW(probe.poll(), engine::TaskPoolShutDown);  // collected, so not logged
      return true;
    }));
    // Has to happen on a second thread, since the main one is inside shutdown until the held jobs
    // are done.
    gate.set_value();
  });
  EXPECT_TRUE(pool.shutdown(10s));
  opener.join();
  EXPECT_EQ(ran.load(), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tasks[i].is_finished());
    // Results outlive the workers: the handles still give 0, 1 and 2 after the pool has shut down.
    EXPECT_EQ(tasks[i].poll(), i);
  }
}

// A job that is blocked (a request waiting out its time-out) does not hold
// the caller past the limit; the pool reports that it did not drain.
TEST(TaskPoolShutdown, GivesUpOnABlockedJobAtTheLimit) {
  // Two workers, so that the blocked job takes one and the quick job can still finish on the
  // other.
  engine::TaskPool pool{2};
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  auto blocked = pool.spawn([opened] { opened.wait(); });
  auto quick = pool.spawn([] { return 1; });

  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(pool.shutdown(100ms));
  const auto waited = std::chrono::steady_clock::now() - started;
  // The lower bound shows that the pool used the whole limit before giving up; the generous upper
  // one leaves room for a slow machine.
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 5s) << "the limit bounds the wait";
  EXPECT_FALSE(blocked.is_finished());
  EXPECT_TRUE(quick.is_finished());

  // Released, the job ends and the pool can go.
  gate.set_value();
  // The late job still completes its handle, even though shutdown has already returned false.
  wait_until_finished(blocked);
}

// Waiting for idle counts queued jobs and running ones, and gives up at the
// limit while one is blocked.
TEST(TaskPool, WaitIdleWaitsForQueuedAndRunningJobs) {
  engine::TaskPool pool{1};
  EXPECT_EQ(pool.pending(), 0u);
  // A zero limit makes this a plain check. Waiting does not close the pool either, as the spawns
  // below are still accepted.
  EXPECT_TRUE(pool.wait_idle(0ms)) << "an unused pool is idle";

  std::promise<void> gate;
  auto opened = gate.get_future().share();
  std::atomic<int> ran{0};
  pool.spawn([opened, &ran] {
        opened.wait();
        ++ran;
      })
      .detach();
  pool.spawn([&ran] { ++ran; }).detach();
  // Holds whether or not the worker has taken the first job yet, because queued and running jobs
  // count alike.
  EXPECT_EQ(pool.pending(), 2u);
  EXPECT_FALSE(pool.wait_idle(20ms));
  EXPECT_EQ(ran.load(), 0);

  gate.set_value();
  EXPECT_TRUE(pool.wait_idle(10s));
  EXPECT_EQ(ran.load(), 2) << "idle only once the queued job ran too";
  EXPECT_EQ(pool.pending(), 0u);
}

TEST(TaskPoolShutdown, LateSpawnFailsAtOnceWithoutRunning) {
  engine::TaskPool pool{1};
  ASSERT_TRUE(pool.shutdown(1s));
  // A plain bool is enough, as the job must never run on another thread.
  bool ran = false;
  auto task = pool.spawn([&ran] {
    ran = true;
    return 1;
  });
  ASSERT_TRUE(task.is_finished());
  // The refusal comes through the handle, not from spawn itself, so callers handle it where they
  // handle a job's own failures.
  EXPECT_THROW(static_cast<void>(task.poll()), engine::TaskPoolShutDown);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(pool.shutdown(1s)) << "a second shutdown finds the pool drained";
}

TEST(TaskPool, ZeroThreadsStillRunsWork) {
  engine::TaskPool pool{0};
  // A request for no threads is raised to one; otherwise the job below would wait forever.
  EXPECT_EQ(pool.thread_count(), 1u);
  auto task = pool.spawn([] { return 7; });
  wait_until_finished(task);
  EXPECT_EQ(task.poll(), 7);
}

// A failure nobody can collect is logged, whether the handle goes before or
// after the task ends.
struct UncollectedCase {
  // Also becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // True lets the handle go while the gate still holds the job; false waits until the failure is
  // already stored in the task.
  bool drop_before_failure;
  // Chooses between calling detach and letting the handle's destructor run.
  bool detach;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const UncollectedCase& c, std::ostream* os) { *os << c.name; }

class UncollectedFailure : public testing::TestWithParam<UncollectedCase> {};

TEST_P(UncollectedFailure, IsLoggedOnce) {
  const auto& c = GetParam();
  CapturedLog log;
  {
    engine::TaskPool pool{1};
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    auto task = pool.spawn([opened]() -> int {
      opened.wait();
      throw std::runtime_error("disk full");
    });
    auto let_go = [&] {
      if (c.detach) {
        task.detach();
      } else {
        // Moves the handle into a local that dies at the end of this branch; task itself would
        // live until the block ends.
        auto gone = std::move(task);
      }
    };
    if (c.drop_before_failure) let_go();
    gate.set_value();
    if (!c.drop_before_failure) {
      wait_until_finished(task);
      let_go();
    }
  }
  // Read after the block, when the pool has ended and its worker can write no more.
  const auto text = log.text();
  EXPECT_NE(text.find("error engine::tasks a detached task failed: disk full"), std::string::npos)
      << text;
  // First and last match at the same place mean one line. Two missing matches would also be equal,
  // which the check above rules out.
  EXPECT_EQ(text.find("disk full"), text.rfind("disk full")) << "logged twice: " << text;
}

INSTANTIATE_TEST_SUITE_P(TaskPool, UncollectedFailure,
                         testing::Values(UncollectedCase{"DroppedWhileRunning", true, false},
                                         UncollectedCase{"DetachedWhileRunning", true, true},
                                         UncollectedCase{"DroppedAfterFailing", false, false},
                                         UncollectedCase{"DetachedAfterFailing", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TaskPool, CollectedFailureIsNotLogged) {
  CapturedLog log;
  engine::TaskPool pool{1};
  auto task = pool.spawn([]() -> int { throw std::runtime_error("handled"); });
  wait_until_finished(task);
  EXPECT_THROW((void)task.poll(), std::runtime_error);
  // Differs from the DetachedAfterFailing case only by the poll before it: once poll has rethrown
  // the failure, detach has nothing left to report.
  task.detach();
  EXPECT_EQ(log.text(), "");
}

TEST(IoTaskPool, OnePoolForEveryCallerEvenOnConcurrentFirstUse) {
  std::vector<std::future<engine::TaskPool*>> callers;
  for (int i = 0; i < 8; ++i) {
    // The async policy forces a real thread per caller, where the default could run the calls one
    // after another inside get.
    callers.push_back(std::async(std::launch::async, [] { return &engine::IoTaskPool::get(); }));
  }
  auto* first = callers[0].get();
  for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), first);
  EXPECT_EQ(first->thread_count(), engine::IoTaskPool::thread_count);

  auto task = engine::IoTaskPool::get().spawn([] { return 42; });
  wait_until_finished(task);
  EXPECT_EQ(task.poll(), 42);
}

}  // namespace
