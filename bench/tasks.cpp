// Costs of the background-work primitives on the frame loop's side: a value
// through an uncontended channel, a poll of an unfinished task handle, and one
// draw from the per-thread random generator.
#include <engine/tasks/channel.hpp>
#include <engine/tasks/random.hpp>
#include <engine/tasks/task_pool.hpp>

#include <benchmark/benchmark.h>

#include <future>

namespace {

void channel_send_then_receive(benchmark::State& state) {
  auto [tx, rx] = engine::channel<int>(5);
  int value = 0;
  for (auto _ : state) {
    (void)tx.try_send(value++);
    benchmark::DoNotOptimize(rx.try_recv());
  }
}
BENCHMARK(channel_send_then_receive);

void channel_across_threads(benchmark::State& state) {
  auto [tx, rx] = engine::channel<int>(5);
  auto producer = std::async(std::launch::async, [tx = std::move(tx)]() mutable {
    for (int i = 0; tx.send(i); ++i) {}
  });
  for (auto _ : state) benchmark::DoNotOptimize(rx.recv());
  { auto gone = std::move(rx); }
  producer.get();
}
BENCHMARK(channel_across_threads);

void poll_running_task(benchmark::State& state) {
  engine::TaskPool pool{1};
  std::promise<void> gate;
  auto task = pool.spawn([opened = gate.get_future()] { opened.wait(); });
  for (auto _ : state) benchmark::DoNotOptimize(task.poll());
  gate.set_value();
}
BENCHMARK(poll_running_task);

void random_range_small(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(engine::random_range(100, 900));
}
BENCHMARK(random_range_small);

}  // namespace

BENCHMARK_MAIN();
