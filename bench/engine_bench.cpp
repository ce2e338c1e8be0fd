// Costs of the engine's hot paths: structural changes, query iteration,
// observer dispatch and one frame of a headless app with many systems.
// Run from the release preset: build/release/bench/engine_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/time/clock.hpp>

namespace {

// Each benchmark builds its own world or app outside the timed loop, so only the repeated work is
// measured. The small structs below are the components and the event they share. The first three
// benchmarks do 100,000 operations per iteration and report items per second on that basis, while
// the last counts one whole frame as one item.
struct Position {
  float x = 0, y = 0;
};
struct Velocity {
  float x = 1, y = 1;
};
struct Health {
  int value = 100;
};
struct Hit {
  int damage;
};

constexpr int kMany = 100'000;

// One item is a spawn and its despawn together. The world is empty again after each iteration, so
// entities do not pile up from one to the next.
void spawn_and_despawn(benchmark::State& state) {
  engine::World world;
  std::vector<engine::Entity> entities;
  // Reserved once, and clear() keeps the capacity, so growth of the vector is never timed.
  entities.reserve(kMany);
  for (auto _ : state) {
    for (int i = 0; i < kMany; ++i) entities.push_back(world.spawn(Position{}, Velocity{}));
    for (engine::Entity e : entities) world.despawn(e);
    entities.clear();
  }
  state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(spawn_and_despawn)->Unit(benchmark::kMillisecond);

void iterate_two_components(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < kMany; ++i) world.spawn(Position{}, Velocity{});
  for (auto _ : state) {
    for (auto [p, v] : world.query<Position, const Velocity>()) {
      auto& pos = p.edit();
      pos.x += v.x;
      pos.y += v.y;
    }
    // Makes the compiler treat the written positions as observed, so the loop's stores are kept.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(iterate_two_components)->Unit(benchmark::kMicrosecond);

void trigger_with_one_observer(benchmark::State& state) {
  engine::World world;
  long total = 0;
  // The observer holds total by reference, so total must outlive every trigger.
  world.add_observer<Hit>([&total](engine::World&, engine::On<Hit>& on) { total += on->damage; });
  for (auto _ : state) {
    for (int i = 0; i < kMany; ++i) world.trigger(Hit{1});
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kMany);
}
BENCHMARK(trigger_with_one_observer)->Unit(benchmark::kMillisecond);

// Fifty systems of three kinds (movement, a filtered read, a change-detection
// read) over 5,000 entities; half of them also carry Health.
void app_frame_fifty_systems(benchmark::State& state) {
  engine::App app;
  auto clock = std::make_unique<engine::ManualClock>();
  // Taken before the move below, which leaves the unique_ptr null; the app then owns the clock, so
  // this reference must not outlive it.
  engine::ManualClock& manual = *clock;
  app.set_clock(std::move(clock));
  for (int i = 0; i < 5'000; ++i) {
    if (i % 2 == 0) app.world().spawn(Position{}, Velocity{}, Health{});
    else app.world().spawn(Position{}, Velocity{});
  }
  for (int i = 0; i < 50; ++i) {
    // For i from 0 to 49 this gives 17 movement systems, 17 filtered reads and 16 change-detection
    // reads.
    switch (i % 3) {
      case 0:
        app.add_systems(engine::Update, [](engine::World& w) {
          for (auto [p, v] : w.query<Position, const Velocity>()) p.edit().x += v.x;
        });
        break;
      case 1:
        app.add_systems(engine::Update, [](engine::World& w) {
          int alive = 0;
          for (auto [h] : w.query<const Health>(engine::With<Position>{})) alive += h.value > 0;
          benchmark::DoNotOptimize(alive);
        });
        break;
      default:
        app.add_systems(engine::Update, [](engine::World& w) {
          benchmark::DoNotOptimize(w.query<const Position>(engine::Changed<Position>{}).count());
        });
        break;
    }
  }
  // One untimed frame first, so first-run work stays out of the figures.
  app.update();
  for (auto _ : state) {
    manual.advance(engine::Nanos{16'666'667});
    app.update();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(app_frame_fifty_systems)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
