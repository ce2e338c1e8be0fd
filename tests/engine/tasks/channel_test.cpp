#include <engine/tasks/channel.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <numeric>
#include <semaphore>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using engine::RecvError;
using engine::SendError;
using namespace std::chrono_literals;

// Runs `f` on a thread of its own, which tells the test its kernel id, so the
// test can wait until that thread sleeps: in these tests only a channel call
// that waits puts it to sleep.
template <class F>
class OnThread {
 public:
  explicit OnThread(F f)
      : result_(std::async(std::launch::async, [this, f = std::move(f)]() mutable {
          tid_ = gettid();
          return f();
        })) {}
  OnThread(const OnThread&) = delete;
  OnThread& operator=(const OnThread&) = delete;

  /// Waits until the thread sleeps; false when `f` returned first, or after
  /// a limit no loaded machine comes near.
  bool blocked() {
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (result_.wait_for(1ms) == std::future_status::timeout) {
      if (sleeping()) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
    }
    return false;
  }
  auto get() { return result_.get(); }

 private:
  bool sleeping() const {
    const pid_t id = tid_.load();
    if (id == 0) return false;
    std::ifstream file("/proc/self/task/" + std::to_string(id) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), {}};
    // The state is the field after the name, which is in parentheses.
    const auto name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'S';
  }

  std::atomic<pid_t> tid_{0};
  std::future<std::invoke_result_t<F&>> result_;
};

TEST(Channel, DeliversInOrderUpToItsCapacity) {
  auto [tx, rx] = engine::channel<int>(3);
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(tx.try_send(i));

  auto full = tx.try_send(4);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().error, SendError::Full);
  EXPECT_EQ(full.error().value, 4);

  for (int i = 1; i <= 3; ++i) EXPECT_EQ(rx.try_recv(), i);
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty));
}

TEST(Channel, ZeroCapacityHoldsOneValue) {
  auto [tx, rx] = engine::channel<int>(0);
  EXPECT_TRUE(tx.try_send(1));
  EXPECT_EQ(tx.try_send(2).error().error, SendError::Full);
  EXPECT_EQ(rx.recv(), 1);
}

TEST(Channel, TimedOperationsReportTimeout) {
  auto [tx, rx] = engine::channel<int>(1);
  EXPECT_EQ(rx.recv_for(20ms), std::unexpected(RecvError::Timeout));
  ASSERT_TRUE(tx.send(1));
  auto timed_out = tx.send_for(2, 20ms);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().error, SendError::Timeout);
  EXPECT_EQ(timed_out.error().value, 2);
  EXPECT_EQ(rx.recv_for(0ms), 1);
}

// Every send flavour on a channel whose receivers are all gone fails with
// Closed and gives the (move-only) value back intact.
TEST(Channel, SendWithoutReceiversGivesTheValueBack) {
  using Send = std::function<engine::Sender<std::unique_ptr<int>>::Result(
      engine::Sender<std::unique_ptr<int>>&, std::unique_ptr<int>)>;
  const std::vector<Send> sends = {
      [](auto& tx, auto v) { return tx.send(std::move(v)); },
      [](auto& tx, auto v) { return tx.try_send(std::move(v)); },
      [](auto& tx, auto v) { return tx.send_for(std::move(v), 1s); },
  };
  for (std::size_t i = 0; i < sends.size(); ++i) {
    auto [tx, rx] = engine::channel<std::unique_ptr<int>>(2);
    auto copy = rx;
    { auto gone = std::move(rx); }
    ASSERT_TRUE(tx.try_send(std::make_unique<int>(0))) << "a copy still receives";
    { auto gone = std::move(copy); }

    auto result = sends[i](tx, std::make_unique<int>(7));
    ASSERT_FALSE(result) << "send flavour " << i;
    EXPECT_EQ(result.error().error, SendError::Closed);
    ASSERT_TRUE(result.error().value);
    EXPECT_EQ(*result.error().value, 7);
  }
}

// Every receive flavour drains what is queued, then reports Closed once no
// sender is left.
TEST(Channel, ReceiveWithoutSendersDrainsThenReportsClosed) {
  using Recv = std::function<engine::Receiver<int>::Result(engine::Receiver<int>&)>;
  const std::vector<Recv> receives = {
      [](auto& rx) { return rx.recv(); },
      [](auto& rx) { return rx.try_recv(); },
      [](auto& rx) { return rx.recv_for(1s); },
  };
  for (std::size_t i = 0; i < receives.size(); ++i) {
    auto [tx, rx] = engine::channel<int>(4);
    auto copy = tx;
    ASSERT_TRUE(tx.send(1));
    ASSERT_TRUE(copy.send(2));
    { auto gone = std::move(tx); }
    { auto gone = std::move(copy); }

    EXPECT_EQ(receives[i](rx), 1) << "receive flavour " << i;
    EXPECT_EQ(receives[i](rx), 2) << "receive flavour " << i;
    EXPECT_EQ(receives[i](rx), std::unexpected(RecvError::Closed)) << "receive flavour " << i;
  }
}

TEST(Channel, BlockedReceiverWakesWhenTheLastSenderGoes) {
  auto [tx, rx] = engine::channel<int>(1);
  OnThread waiting([rx = std::move(rx)]() mutable { return rx.recv(); });
  ASSERT_TRUE(waiting.blocked()) << "recv did not wait";
  { auto gone = std::move(tx); }
  EXPECT_EQ(waiting.get(), std::unexpected(RecvError::Closed));
}

TEST(Channel, BlockedSenderWakesWhenTheLastReceiverGoes) {
  auto [tx, rx] = engine::channel<int>(1);
  ASSERT_TRUE(tx.send(1));
  OnThread waiting([tx = std::move(tx)]() mutable {
    auto result = tx.send(2);
    return result ? -1 : result.error().value;
  });
  ASSERT_TRUE(waiting.blocked()) << "send did not wait";
  { auto gone = std::move(rx); }
  EXPECT_EQ(waiting.get(), 2);
}

TEST(Channel, FullChannelMakesTheSenderWaitForRoom) {
  auto [tx, rx] = engine::channel<int>(1);
  ASSERT_TRUE(tx.send(1));
  OnThread waiting([tx]() mutable { return tx.send(2).has_value(); });
  ASSERT_TRUE(waiting.blocked()) << "send did not wait";

  EXPECT_EQ(rx.recv(), 1);
  EXPECT_TRUE(waiting.get());
  EXPECT_EQ(rx.recv(), 2);
}

TEST(Channel, QueuedValuesAreFreedWhenTheReceiversGo) {
  auto [tx, rx] = engine::channel<std::shared_ptr<int>>(2);
  auto value = std::make_shared<int>(1);
  ASSERT_TRUE(tx.send(value));
  EXPECT_EQ(value.use_count(), 2);
  { auto gone = std::move(rx); }
  EXPECT_EQ(value.use_count(), 1);
}

TEST(Channel, MovedFromEndsActClosed) {
  auto [tx, rx] = engine::channel<int>(1);
  auto tx2 = std::move(tx);
  auto rx2 = std::move(rx);
  EXPECT_EQ(tx.try_send(1).error().error, SendError::Closed);    // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Closed));  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(tx2.try_send(1));
  EXPECT_EQ(rx2.try_recv(), 1);
}

TEST(Channel, AssignmentMovesAndCopiesReferences) {
  auto [tx, rx] = engine::channel<int>(1);
  auto [other_tx, other_rx] = engine::channel<int>(1);
  other_tx = tx;  // the other channel loses its only sender
  EXPECT_EQ(other_rx.try_recv(), std::unexpected(RecvError::Closed));
  { auto gone = std::move(tx); }
  EXPECT_TRUE(other_tx.try_send(5)) << "the copy keeps the first channel open";
  EXPECT_EQ(rx.recv(), 5);
}

// Several producers and consumers on a small channel: every value arrives
// exactly once, and every consumer ends with Closed once the producers are done.
TEST(Channel, ManyProducersAndConsumersLoseNothing) {
  constexpr int producers = 4;
  constexpr int consumers = 4;
  constexpr int per_producer = 2000;
  auto [tx, rx] = engine::channel<int>(5);

  std::vector<std::future<std::vector<int>>> received;
  for (int c = 0; c < consumers; ++c) {
    received.push_back(std::async(std::launch::async, [rx = rx]() mutable {
      std::vector<int> got;
      while (true) {
        auto value = (got.size() % 2 == 0) ? rx.recv() : rx.recv_for(5ms);
        if (value) {
          got.push_back(*value);
        } else if (value.error() == RecvError::Closed) {
          return got;
        }
      }
    }));
  }
  { auto gone = std::move(rx); }

  std::vector<std::thread> sending;
  for (int p = 0; p < producers; ++p) {
    sending.emplace_back([tx = tx, p]() mutable {
      for (int i = 0; i < per_producer; ++i) {
        const int value = p * per_producer + i;
        if (i % 3 == 0) {
          auto result = tx.try_send(value);
          while (!result) result = tx.send_for(std::move(result.error().value), 5ms);
        } else {
          ASSERT_TRUE(tx.send(value));
        }
      }
    });
  }
  { auto gone = std::move(tx); }
  for (auto& t : sending) t.join();

  std::vector<int> all;
  for (auto& f : received) {
    auto got = f.get();
    // One consumer sees each producer's values in the order they were sent.
    std::vector<int> last_seen(producers, -1);
    for (int value : got) {
      EXPECT_GT(value, last_seen[value / per_producer]);
      last_seen[value / per_producer] = value;
    }
    all.insert(all.end(), got.begin(), got.end());
  }
  std::sort(all.begin(), all.end());
  std::vector<int> expected(producers * per_producer);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(all, expected);
}

// A weighed channel bounds the summed weight as well as the count; a value
// heavier than the whole budget still passes alone, so nothing waits for good.
TEST(Channel, BudgetBoundsTheSummedWeightOfWhatItHolds) {
  auto [tx, rx] = engine::channel<std::string>(
      3, 10, [](const std::string& s) -> std::size_t { return s.size(); });
  ASSERT_TRUE(tx.try_send("aaaa"));
  ASSERT_TRUE(tx.try_send("bbbb"));
  EXPECT_EQ(tx.try_send("ccc").error().error, SendError::Full) << "11 of a budget of 10";
  ASSERT_TRUE(tx.try_send("cc"));
  EXPECT_EQ(tx.try_send("").error().error, SendError::Full) << "the count still bounds";

  OnThread waiting([tx]() mutable { return tx.send(std::string(25, 'x')).has_value(); });
  EXPECT_EQ(rx.recv(), "aaaa");
  EXPECT_EQ(rx.recv(), "bbbb");
  ASSERT_TRUE(waiting.blocked()) << "too heavy beside \"cc\"";
  EXPECT_EQ(rx.recv(), "cc");
  EXPECT_TRUE(waiting.get()) << "an empty channel takes a value of any weight";
  EXPECT_EQ(tx.try_send("d").error().error, SendError::Full);
  EXPECT_EQ(rx.recv(), std::string(25, 'x'));
  EXPECT_TRUE(tx.try_send("dddddddddd")) << "the weight of what was taken is given back";
}

// The watchers are called exactly for the changes a failed non-waiting call
// was waiting for, and for the other end's going.
TEST(Channel, WatchersHearOfWhatAFailedCallWaitsFor) {
  auto [tx, rx] = engine::channel<int>(1);
  int arrivals = 0;
  int rooms = 0;
  rx.watch_arrivals([&] { ++arrivals; });
  tx.watch_room([&] { ++rooms; });

  ASSERT_TRUE(tx.try_send(1));
  EXPECT_EQ(arrivals, 0) << "nobody was waiting for a value";
  EXPECT_EQ(tx.try_send(2).error().error, SendError::Full);
  EXPECT_EQ(rx.try_recv(), 1);
  EXPECT_EQ(rooms, 1);
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty));
  ASSERT_TRUE(tx.try_send(2));
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(rx.try_recv(), 2);
  EXPECT_EQ(rooms, 1) << "nobody was waiting for room";

  { auto gone = std::move(rx); }
  EXPECT_EQ(rooms, 2) << "the last receiver's going";
  { auto gone = std::move(tx); }
  EXPECT_EQ(arrivals, 2) << "the last sender's going";
}

// A consumer that only ever tries, and otherwise sleeps until its watcher
// wakes it, loses no value and sees the end, whatever the interleaving.
TEST(Channel, AConsumerWokenOnlyByItsWatcherMissesNothing) {
  constexpr int kValues = 20000;
  auto [tx, rx] = engine::channel<int>(4);
  std::counting_semaphore<> woken(0);
  rx.watch_arrivals([&] { woken.release(); });

  std::thread producer([tx = std::move(tx)]() mutable {
    for (int i = 0; i < kValues; ++i) ASSERT_TRUE(tx.send(i));
  });
  std::vector<int> got;
  for (;;) {
    auto next = rx.try_recv();
    if (next) {
      got.push_back(*next);
      continue;
    }
    if (next.error() == RecvError::Closed) break;
    ASSERT_TRUE(woken.try_acquire_for(10s)) << "a value or the end went unnoticed";
  }
  producer.join();
  std::vector<int> expected(kValues);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(got, expected);
}

}  // namespace
