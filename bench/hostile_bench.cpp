// What a hostile server or web site can make the client hold and do, against
// an ordinary session. The whole client, assembled as the program assembles
// it (every plugin, the real renderer, the primary window under SDL's
// offscreen driver, the demo asset set), without a network: the server's
// messages, already decoded, come through a connection of the bench's own,
// and the web site's answer is decoded as the sign-in task decodes it.
//
// The cases, each a pair: an ordinary one and its hostile twin.
//  - In the game: two containers opened (a backpack of 20, a chest of 16)
//    against 300 containers of 255 slots sent 21,000 items each.
//  - On the login screen: a list of 5 characters against one of 40,000
//    (about 2.5 MB of JSON).
// Figures: the rise of the resident set's peak over what was resident
// before the case began (the message or answer arriving and the frames that
// take it in), and then per frame its wall time (ending with glFinish) and
// the main thread's CPU time.
//
// Run each case in a process of its own, so that one case's peak and
// leftovers do not colour another's, from the release preset's build folder
// with SDL_VIDEODRIVER=offscreen:
//   for c in game/ordinary game/300_containers login/5_characters
//            login/40000_characters; do bench/hostile_bench --benchmark_filter=$c; done
// (one line in the shell).
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/tasks/channel.hpp>
#include <engine/tasks/task_pool.hpp>
#include <engine/time/clock.hpp>

#include "client_app.hpp"
#include "config.hpp"
#include "core/game_state.hpp"
#include "game_ui/login/charlist.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/settings/persistence.hpp"
#include "items/container.hpp"
#include "network/login.hpp"
#include "network/messages/client.hpp"
#include "network/messages/server.hpp"
#include "network/systems.hpp"
#include "support/memory.hpp"
#include "support/offline_client.hpp"
#include "support/sprite_scene.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

namespace msg = network::messages;
namespace srv = network::messages::server;
namespace ids = make_assets::catalog;
using core::GameState;
using game_ui::login::LoginPhase;
using items::item::ItemId;
using map::position::Position;

constexpr std::chrono::nanoseconds kFrameLength{16'666'667};
constexpr Position kCentre{1000, 1000, 7};
// Frames that take a case in before the timed frames begin.
constexpr int kSettleFrames = 30;

msg::ItemEntry item(std::uint16_t id, std::uint8_t count = 1) { return {ItemId{id}, count}; }

srv::DescribeMap describe_ground() {
  srv::DescribeMap e;
  e.center = kCentre;
  e.floor = kCentre.z;
  for (int row = 0; row < 14; ++row) {
    for (int col = 0; col < 18; ++col) {
      msg::Tile tile{};
      tile[0] = item((row + col) % 7 == 0 ? ids::items::dirt : ids::items::grass);
      e.tiles.push_back(tile);
    }
  }
  return e;
}

srv::DescribePlayer describe_player() {
  srv::DescribePlayer p;
  p.agent_id = agent::components::AgentId{1001};
  p.position = kCentre;
  p.facing = agent::components::FacingDirection::South;
  p.name = "Ada";
  p.level = 8;
  p.health = {140, 185};
  p.mana = {30, 90};
  p.outfit = {core::sprite::OutfitId{ids::outfits::human}, {78, 69, 58, 76}};
  p.speed = 220;
  p.capacity = 400;
  p.inventory_backpack = ItemId{ids::items::backpack};
  return p;
}

srv::OpenContainer container(std::uint16_t id, std::string title, int items,
                             std::uint8_t capacity) {
  static constexpr std::uint16_t kLoot[] = {ids::items::gold_coin, ids::items::arrow,
                                            ids::items::flask,     ids::items::helmet,
                                            ids::items::ring,      ids::items::sword};
  srv::OpenContainer c;
  c.container_id = items::container::ContainerId{id};
  c.title = std::move(title);
  c.capacity = capacity;
  c.items.reserve(static_cast<std::size_t>(items));
  for (int i = 0; i < items; ++i)
    c.items.push_back(item(kLoot[static_cast<std::size_t>(i) % std::size(kLoot)],
                           static_cast<std::uint8_t>(1 + i % 90)));
  return c;
}

// The web site's answer listing `n` characters.
std::string character_list_body(int n) {
  std::string body = "[";
  for (int i = 0; i < n; ++i) {
    if (i > 0) body += ",";
    body += fmt::format(R"({{"id":{},"name":"Character {}","level":{},"vocation":"Knight"}})",
                        i + 1, i, 1 + i % 500);
  }
  body += "]";
  return body;
}

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Client {
  engine::App app;
  engine::ManualClock* clock = nullptr;
  std::optional<engine::Sender<msg::ServerMessage>> server;
  std::optional<engine::Receiver<msg::ClientMessage>> requests;

  engine::World& world() { return app.world(); }
  GameState state() { return *engine::current_state<GameState>(world()); }

  Client() {
    sprite_scene::fix_llvmpipe_threads();
    clock = offline_client::build(app, offline_client::fresh_home("velmoran_hostile_bench"));
  }

  void send(msg::ServerMessage m) {
    if (!server->try_send(std::move(m))) std::fprintf(stderr, "the incoming channel is full\n");
  }

  void step() {
    clock->advance(kFrameLength);
    app.update();
    while (requests && requests->try_recv()) {}
  }

  template <class Done>
  bool step_until(Done&& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool login_screen() {
    if (step_until([&] { return state() == GameState::LoginScreen; }, std::chrono::seconds(30)))
      return true;
    std::fprintf(stderr, "the login screen never came\n");
    return false;
  }

  // Into the game: the player on a ground of grass.
  bool enter_game() {
    if (!login_screen()) return false;
    engine::set_next_state(world(), GameState::Connecting);
    step();
    auto [outgoing_tx, outgoing_rx] = engine::channel<msg::ClientMessage>(4096);
    auto [incoming_tx, incoming_rx] = engine::channel<msg::ServerMessage>(4096);
    server = std::move(incoming_tx);
    requests = std::move(outgoing_rx);
    send(describe_player());
    send(describe_ground());
    world().insert_resource(network::systems::ConnectionState{
        std::vector<msg::ServerMessage>{}, std::move(outgoing_tx), std::move(incoming_rx)});
    if (!step_until([&] { return state() == GameState::InGame; }, std::chrono::seconds(10))) {
      std::fprintf(stderr, "the game was never entered\n");
      return false;
    }
    for (int i = 0; i < 60; ++i) step();
    return true;
  }

  std::size_t count_containers() {
    return world()
        .query<engine::Entity>(engine::With<items::container::LootContainerUI>{})
        .entities()
        .size();
  }
};

// Takes a case in (`arrive`, then the frames that settle it), measuring the
// peak it causes, then times frames.
template <class Arrive>
void run_case(benchmark::State& state, Client& client, Arrive&& arrive) {
  const auto cost = bench_memory::cost_of([&] {
    arrive();
    for (int i = 0; i < kSettleFrames; ++i) client.step();
  });
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const double cpu0 = thread_cpu_ms();
    const auto t0 = std::chrono::steady_clock::now();
    client.step();
    glFinish();
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(sec);
    wall.push_back(sec * 1000);
    cpu.push_back(thread_cpu_ms() - cpu0);
  }
  state.counters["peak_MB"] = cost.peak_mb;
  state.counters["kept_MB"] = cost.kept_mb;
  state.counters["frame_ms"] = sprite_scene::median(wall);
  state.counters["main_cpu_ms"] = sprite_scene::median(cpu);
  state.counters["rss_MB"] =
      static_cast<double>(bench_memory::status_bytes("VmRSS")) / (1024.0 * 1024.0);
}

void in_game(benchmark::State& state, int containers, int items, std::uint8_t capacity) {
  Client client;
  if (!client.enter_game()) {
    state.SkipWithError("the game was never entered");
    return;
  }
  run_case(state, client, [&] {
    if (containers == 0) {
      client.send(container(0, "Backpack", 20, 20));
      client.send(container(1, "Chest", 12, 16));
      return;
    }
    for (int i = 0; i < containers; ++i)
      client.send(container(static_cast<std::uint16_t>(100 + i), "Loot", items, capacity));
  });
  state.counters["windows"] = static_cast<double>(client.count_containers());
}

void on_login_screen(benchmark::State& state, int characters) {
  Client client;
  if (!client.login_screen()) {
    state.SkipWithError("the login screen never came");
    return;
  }
  for (int i = 0; i < 30; ++i) client.step();
  const std::string body = character_list_body(characters);
  run_case(state, client, [&] {
    // As the sign-in task decodes the answer, then hands the list over.
    auto decoded = network::login::decode_character_list(body);
    if (!decoded) {
      std::fprintf(stderr, "the list did not decode: %s\n", decoded.error().c_str());
      return;
    }
    client.world().insert_resource(network::login::CharacterList{std::move(*decoded), "session"});
    engine::set_next_state(client.world(), LoginPhase::CharacterList);
  });
  state.counters["rows"] = static_cast<double>(
      client.world()
          .query<engine::Entity>(engine::With<game_ui::login::charlist::CharacterRow>{})
          .entities()
          .size());
  state.counters["body_MB"] = static_cast<double>(body.size()) / (1024.0 * 1024.0);
}

void BM_GameOrdinary(benchmark::State& state) { in_game(state, 0, 0, 0); }
void BM_Game300ContainersOf21000Items(benchmark::State& state) { in_game(state, 300, 21000, 255); }
void BM_Login5Characters(benchmark::State& state) { on_login_screen(state, 5); }
void BM_Login40000Characters(benchmark::State& state) { on_login_screen(state, 40000); }

BENCHMARK(BM_GameOrdinary)->Name("game/ordinary")->UseManualTime()->Iterations(200);
BENCHMARK(BM_Game300ContainersOf21000Items)
    ->Name("game/300_containers")
    ->UseManualTime()
    ->Iterations(200);
BENCHMARK(BM_Login5Characters)->Name("login/5_characters")->UseManualTime()->Iterations(200);
BENCHMARK(BM_Login40000Characters)
    ->Name("login/40000_characters")
    ->UseManualTime()
    ->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  (void)engine::IoTaskPool::get().shutdown(std::chrono::seconds(2));
  benchmark::Shutdown();
  return 0;
}
