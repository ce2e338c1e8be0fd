// The client's busiest in-game frame. The whole client, assembled as the
// program assembles it (every plugin, the real renderer, the primary window
// under SDL's offscreen driver, the demo asset set), enters the game without
// a network: the server's messages, already decoded, come through a
// connection of the bench's own, as the game link would hand them over. The
// scene: the map window on three floors (about 800 item records), 50 wolves
// walking to and fro, 20 effects, 10 missiles in flight, hit-point numbers
// rising, the whole HUD, a local chat tab of 500 lines and two container
// windows open. Frames run on a clock of 60 per second, so the world moves
// the same whatever a frame costs. Beside the standing frame, the walking
// one: the player steps to and fro along his row in every frame, so each
// frame receives the server's new edge of tiles on every floor in view and
// starts the view following him.
//
// Figures per frame: its whole wall time, ending with glFinish; and the time
// of the frame's systems (read through `SystemTimings`), on the wall and on
// the CPU. The CPU time leaves out the waits for llvmpipe's threads, so it
// is what the client's own code and its GL calls cost the main thread.
// Beside them the bare OpenGL loop draws as many 32 x 32 quads as the frame
// draws (world sprites and glyphs, and the interface's boxes, images and
// glyphs), its rounds alternating with the client's. Before the rounds, the
// pixels each camera's passes drew in one frame, as the GL counts them.
//
// Run from the release preset's build folder with SDL_VIDEODRIVER=offscreen.
// LP_NUM_THREADS (llvmpipe's thread count) is fixed to 16 unless already set.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <engine/app/app.hpp>
#include <engine/app/system_timings.hpp>
#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/render/extensions.hpp>
#include <engine/render/render_state.hpp>
#include <engine/render/screenshot.hpp>
#include <engine/state/state.hpp>
#include <engine/tasks/channel.hpp>
#include <engine/tasks/task_pool.hpp>
#include <engine/time/clock.hpp>
#include <engine/ui/draw_list.hpp>
#include <engine/window/plugin.hpp>

#include "agent/movement.hpp"
#include "camera.hpp"
#include "client_app.hpp"
#include "config.hpp"
#include "core/effects.hpp"
#include "core/floating_text.hpp"
#include "core/game_state.hpp"
#include "core/missiles.hpp"
#include "core/sprite.hpp"
#include "game_ui/settings/persistence.hpp"
#include "items/material.hpp"
#include "map/events.hpp"
#include "map/floors.hpp"
#include "map/storage.hpp"
#include "network/messages/client.hpp"
#include "network/messages/server.hpp"
#include "network/systems.hpp"
#include "support/bare_gl.hpp"
#include "support/game_view.hpp"
#include "support/offline_client.hpp"
#include "support/sprite_scene.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

namespace msg = network::messages;
namespace srv = network::messages::server;
namespace ids = make_assets::catalog;
using agent::components::AgentId;
using agent::components::WalkingDirection;
using core::GameState;
using items::item::ItemId;
using map::position::Position;
using namespace sprite_scene;

constexpr std::chrono::nanoseconds kFrameLength{16'666'667};
constexpr Position kCentre{1000, 1000, 7};
constexpr std::uint16_t kPlayerId = 1001;
constexpr int kWalkers = 50;
constexpr int kEffects = 20;
constexpr int kMissiles = 10;
constexpr int kFloatingTexts = 10;
constexpr int kChatLines = 500;

// ------------------------------------------------------------- the scene --

msg::ItemEntry item(std::uint16_t id, std::uint8_t count = 1) { return {ItemId{id}, count}; }

// The floor's window of tiles around the player, as the server describes it
// (rows of 18 in increasing y, shifted one tile right and down per floor up).
// The ground floor: grounds of three kinds, fringes, coins, flasks and
// puddles; the first floor up: two houses' stone floors walled round, a
// chest here and there; the second: their roofs. Nothing above the player
// and his neighbours, so all three floors are shown.
msg::Tile describe_tile(int x, int y, std::uint8_t floor) {
  msg::Tile tile{};
  std::size_t n = 0;
  const auto put = [&](msg::ItemEntry entry) { tile[n++] = entry; };
  if (floor == 7) {
    put(item((x + y) % 7 == 0        ? ids::items::dirt
             : (3 * x + y) % 11 == 0 ? ids::items::sand
                                     : ids::items::grass));
    if ((x + 2 * y) % 3 == 0)
      put(item(static_cast<std::uint16_t>(ids::items::grass_border_north + (x + y) % 4)));
    const int pick = (5 * x + 3 * y) % 9;
    if (pick == 0) put(item(ids::items::gold_coin, static_cast<std::uint8_t>(1 + x % 60)));
    if (pick == 4) put(item(ids::items::flask, ids::fluids::red));
    if ((x * 7 + y) % 13 == 5) put(item(ids::items::puddle, ids::fluids::blue));
    return tile;
  }
  if (floor != 6 && floor != 5) return tile;
  // The houses: floor 6 at x <= 997 and x >= 1005, their roofs one up; the
  // walls run along the window's first and last rows of the starting view.
  const int d = kCentre.z - floor;
  const int y0 = kCentre.y + d - 6;
  const int west = 997 + (6 - floor), east = 1005 + (6 - floor);
  if (x > west && x < east) return tile;
  if (floor == 6) {
    put(item(ids::items::stone_floor));
    if (x == west || x == east) put(item(ids::items::wall_vertical));
    else if (y == y0 || y == y0 + 13) put(item(ids::items::wall_horizontal));
    else if ((x + 3 * y) % 10 == 0) put(item(ids::items::chest));
  } else {
    put(item(ids::items::roof));
  }
  return tile;
}

// The floor's window of tiles around the player, as the server describes it
// (rows of 18 in increasing y, shifted one tile right and down per floor up).
// The ground floor: grounds of three kinds, fringes, coins, flasks and
// puddles; the first floor up: two houses' stone floors walled round, a
// chest here and there; the second: their roofs. Nothing above the player
// and his neighbours, so all three floors are shown.
srv::DescribeMap describe_floor(std::uint8_t floor) {
  srv::DescribeMap e;
  e.center = kCentre;
  e.floor = floor;
  const int d = kCentre.z - floor;
  const int x0 = kCentre.x + d - 8, y0 = kCentre.y + d - 6;
  for (int row = 0; row < 14; ++row)
    for (int col = 0; col < 18; ++col) e.tiles.push_back(describe_tile(x0 + col, y0 + row, floor));
  return e;
}

srv::DescribePlayer describe_player() {
  srv::DescribePlayer p;
  p.agent_id = AgentId{kPlayerId};
  p.position = kCentre;
  p.facing = agent::components::FacingDirection::South;
  p.name = "Ada";
  p.level = 8;
  p.health = {140, 185};
  p.mana = {30, 90};
  p.outfit = {core::sprite::OutfitId{ids::outfits::human}, {78, 69, 58, 76}};
  p.speed = 220;
  p.capacity = 400;
  p.inventory_head = ItemId{ids::items::helmet};
  p.inventory_backpack = ItemId{ids::items::backpack};
  p.inventory_chest = ItemId{ids::items::armor};
  p.inventory_right_hand = ItemId{ids::items::shield};
  p.inventory_left_hand = ItemId{ids::items::sword};
  p.inventory_feet = ItemId{ids::items::boots};
  return p;
}

srv::OpenContainer container(std::uint16_t id, std::string title, int items,
                             std::uint8_t capacity) {
  static constexpr std::uint16_t kLoot[] = {
      ids::items::gold_coin, ids::items::arrow,  ids::items::flask, ids::items::helmet,
      ids::items::amulet,    ids::items::ring,   ids::items::boots, ids::items::sword,
      ids::items::charm,     ids::items::shield, ids::items::armor, ids::items::leg_guards};
  srv::OpenContainer c;
  c.container_id = items::container::ContainerId{id};
  c.title = std::move(title);
  c.capacity = capacity;
  for (int i = 0; i < items; ++i) {
    const std::uint16_t loot = kLoot[static_cast<std::size_t>(i) % std::size(kLoot)];
    c.items.push_back(item(loot, static_cast<std::uint8_t>(loot == ids::items::flask ? 5 : 1 + i)));
  }
  return c;
}

// A wolf walking to and fro over three tiles of its row.
struct Walker {
  AgentId id;
  Position at;
  std::uint16_t west;
  bool east = true;
};

std::vector<Walker> walkers() {
  std::vector<Walker> out;
  std::uint16_t id = 1;
  for (std::uint16_t y = 995; y <= 1005; ++y) {
    if (y == kCentre.y) continue;
    for (std::uint16_t x : {993, 996, 1001, 1004, 1007}) {
      out.push_back({AgentId{id++}, {x, y, 7}, x});
    }
  }
  out.resize(kWalkers);
  return out;
}

srv::SpawnAgent spawn(const Walker& w) {
  srv::SpawnAgent s;
  s.agent_id = w.id;
  s.outfit = {core::sprite::OutfitId{ids::outfits::wolf}, {}};
  s.position = w.at;
  s.facing = agent::components::FacingDirection::East;
  s.name = "Wolf " + std::to_string(w.id.value);
  s.health = 60;
  s.speed = static_cast<std::uint16_t>(120 + (w.id.value * 37) % 160);
  s.kind = agent::components::AgentKind::Creature;
  return s;
}

struct Scene {
  engine::App app;
  engine::ManualClock* clock = nullptr;
  std::filesystem::path home;
  std::optional<engine::Sender<msg::ServerMessage>> server;
  std::optional<engine::Receiver<msg::ClientMessage>> requests;
  std::vector<Walker> wolves = walkers();
  std::uint32_t launches = 0;
  std::uint32_t hits = 0;
  std::uint16_t player_x = kCentre.x;

  engine::World& world() { return app.world(); }
  GameState state() { return *engine::current_state<GameState>(world()); }

  void send(msg::ServerMessage m) {
    if (!server->try_send(std::move(m))) std::fprintf(stderr, "the incoming channel is full\n");
  }

  void step() {
    clock->advance(kFrameLength);
    app.update();
    // What the client asks of the server goes nowhere.
    while (requests && requests->try_recv()) {}
  }

  template <class Marker>
  int count() {
    return static_cast<int>(
        world().query<engine::Entity>(engine::With<Marker>{}).entities().size());
  }

  // What a busy server keeps sending: the wolves' next steps, and new
  // missiles, effects and hit-point numbers for those that ended.
  void feed() {
    const auto& index = world().res<map::storage::Map>().agent_entities;
    for (Walker& w : wolves) {
      const auto found = index.find(w.id);
      if (found == index.end()) continue;
      const auto* queue = world().get<agent::movement::MoveQueue>(found->second);
      if (queue == nullptr || !queue->moves.empty()) continue;
      if (w.at.x == w.west + 2) w.east = false;
      if (w.at.x == w.west) w.east = true;
      srv::MoveAgent move;
      move.agent_id = w.id;
      move.from = w.at;
      move.direction = w.east ? WalkingDirection::East : WalkingDirection::West;
      send(move);
      w.at.x = static_cast<std::uint16_t>(w.at.x + (w.east ? 1 : -1));
    }
    for (int i = count<core::missiles::Missile>(); i < kMissiles; ++i) {
      const std::uint32_t k = launches++;
      srv::LaunchMissile m;
      m.from = {static_cast<std::uint16_t>(994 + k % 5), static_cast<std::uint16_t>(996 + k % 9),
                7};
      m.to = {static_cast<std::uint16_t>(1002 + k % 6), static_cast<std::uint16_t>(1004 - k % 8),
              7};
      m.missile_id =
          core::sprite::MissileId{k % 2 == 0 ? ids::missiles::arrow : ids::missiles::fire_ball};
      send(m);
    }
    for (int i = count<core::effects::Effect>(); i < kEffects; ++i) {
      const std::uint32_t k = launches++;
      srv::ShowEffect e;
      e.effect_id = core::sprite::EffectId{static_cast<std::uint16_t>(ids::effects::spark + k % 3)};
      e.position = {static_cast<std::uint16_t>(993 + (k * 3) % 15),
                    static_cast<std::uint16_t>(995 + (k * 5) % 11), 7};
      e.delta = {{0, 0}};
      send(e);
    }
    for (int i = count<core::floating_text::FloatingTextRoot>(); i < kFloatingTexts; ++i) {
      const Walker& w = wolves[hits++ % wolves.size()];
      srv::FloatingText t;
      t.text = std::to_string(5 + hits % 40);
      t.position = w.at;
      t.text_type = core::floating_text::FloatingTextType::HitPoints;
      send(t);
    }
  }

  // The server's answer to one step of the player along his row, to and fro
  // between his first tile and the next one east: his new position and the
  // edge of tiles that came into view on every floor he sees.
  void step_player() {
    const bool east = player_x == kCentre.x;
    const auto direction = east ? WalkingDirection::East : WalkingDirection::West;
    player_x = static_cast<std::uint16_t>(east ? kCentre.x + 1 : kCentre.x);
    srv::PlayerWalkAck ack;
    ack.position = {player_x, kCentre.y, kCentre.z};
    for (int floor = kCentre.z; floor >= 0; --floor) {
      msg::FloorTiles edge{static_cast<std::uint8_t>(floor), {}};
      for (const Position& p : map::events::iter_expansion(ack.position, edge.first, direction))
        edge.second.push_back(describe_tile(p.x, p.y, edge.first));
      ack.tiles.push_back(std::move(edge));
    }
    send(std::move(ack));
  }

  bool sheets_loaded() {
    const auto& appearances = world().res<core::sprite::Appearances>();
    for (const auto& [group, sheet] : appearances.sheets) {
      if (sheet.has_texture() &&
          appearances.asset_server.load_state(sheet.texture()) != engine::assets::LoadState::Loaded)
        return false;
    }
    return true;
  }

  // Steps until `done`, at most `limit` of wall time; waits a moment
  // between frames while the asset tasks work.
  template <class Done>
  bool step_until(Done&& done, std::chrono::seconds limit, bool pause) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      step();
      if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool enter() {
    if (!step_until([&] { return state() == GameState::LoginScreen; }, std::chrono::seconds(30),
                    true)) {
      std::fprintf(stderr, "the login screen never came\n");
      return false;
    }
    engine::set_next_state(world(), GameState::Connecting);
    step();
    auto [outgoing_tx, outgoing_rx] = engine::channel<msg::ClientMessage>(4096);
    auto [incoming_tx, incoming_rx] = engine::channel<msg::ServerMessage>(4096);
    server = std::move(incoming_tx);
    requests = std::move(outgoing_rx);
    send(describe_player());
    for (std::uint8_t floor : {7, 6, 5}) send(describe_floor(floor));
    for (const Walker& w : wolves) send(spawn(w));
    world().insert_resource(network::systems::ConnectionState{
        std::vector<msg::ServerMessage>{}, std::move(outgoing_tx), std::move(incoming_rx)});
    if (!step_until([&] { return state() == GameState::InGame; }, std::chrono::seconds(10),
                    false)) {
      std::fprintf(stderr, "the game was never entered\n");
      return false;
    }
    // The chat and the containers once the in-game screen stands.
    step();
    for (int i = 0; i < kChatLines; ++i) {
      srv::ChatMessage line;
      line.author = i % 3 == 0 ? "Bram" : "Odile";
      line.message_type = core::text::ChatMessageType::Local;
      line.text = "line " + std::to_string(i) + " of the talk about the wolves by the old mill";
      send(line);
    }
    send(container(0, "Backpack", 20, 20));
    send(container(1, "Chest", 12, 16));
    // Two seconds of game, then until every sheet asked for has come.
    for (int i = 0; i < 120; ++i) {
      feed();
      step();
    }
    if (!step_until(
            [&] {
              feed();
              return sheets_loaded();
            },
            std::chrono::seconds(30), true)) {
      std::fprintf(stderr, "the sheets never came\n");
      return false;
    }
    return true;
  }
};

std::unique_ptr<Scene> g_scene;

// The quads the frame draws (every world drawable: sprites, material
// meshes, glyphs; and every interface quad) and the pixels they cover: the
// game camera shows a world unit as 2 x 2 pixels; a glyph of a run is
// counted as 8 x 14 pixels.
struct Drawn {
  std::size_t quads = 0;
  double pixels = 0;
  // By kind: world layers 0 (the game view), 1 (the window), 2 (the HUD);
  // then the interface's boxes, gradients, images and glyphs.
  std::map<std::string, std::pair<std::size_t, double>> kinds;

  void add(const std::string& kind, std::size_t n, double px) {
    quads += n;
    pixels += px;
    kinds[kind].first += n;
    kinds[kind].second += px;
  }
};

Drawn drawn(engine::World& w) {
  Drawn out;
  if (const auto* state = w.resource<engine::render::RenderState>()) {
    for (const auto& d : state->draws.items()) {
      const bool game = d.layers.intersects(engine::render::RenderLayers::layer(0));
      const std::string kind = game ? "world, game view"
                               : d.layers.intersects(engine::render::RenderLayers::layer(2))
                                   ? "world, HUD image"
                                   : "world, window";
      out.add(kind, 1, static_cast<double>(d.size.x * d.size.y) * (game ? 4 : 1));
    }
  }
  const auto area = [](const engine::ui::Rect& r) {
    return static_cast<double>(r.width() * r.height());
  };
  if (const auto* ui = w.resource<engine::ui::UiDrawList>()) {
    for (const auto& item : ui->items) {
      const auto& p = item.primitive;
      if (const auto* run = std::get_if<engine::ui::UiGlyphRun>(&p)) {
        const std::size_t n = run->layout ? run->layout->glyphs.size() : 0;
        out.add("interface glyphs", n, 8.0 * 14.0 * static_cast<double>(n));
      } else if (const auto* glyphs = std::get_if<engine::ui::UiGlyphQuads>(&p)) {
        double px = 0;
        for (const auto& q : glyphs->quads) px += area(q.rect);
        out.add("interface glyphs", glyphs->quads.size(), px);
      } else if (const auto* box = std::get_if<engine::ui::UiBox>(&p)) {
        out.add("interface boxes", 1, area(box->rect));
      } else if (const auto* image = std::get_if<engine::ui::UiImageQuad>(&p)) {
        out.add("interface images", 1, area(image->rect));
      } else if (const auto* fill = std::get_if<engine::ui::UiGradientFill>(&p)) {
        out.add("interface gradients", 1, area(fill->rect));
      }
    }
  }
  return out;
}

// The fragments each camera's passes drew in one frame, as the GL counts
// them (samples passed): a bench pass, called after every camera's own
// passes, closes the camera's count and opens the next one's.
struct PassPixels {
  bool counting = false;
  std::vector<std::pair<std::string, GLuint>> passes;
  GLuint open = 0;

  void begin() {
    glGenQueries(1, &open);
    glBeginQuery(GL_SAMPLES_PASSED, open);
  }
  // The world's draw calls of the game view, as its pass planned them.
  std::size_t game_view_calls = 0;

  void end_camera(engine::World& w, const engine::render::CameraView& view) {
    if (!counting) return;
    glEndQuery(GL_SAMPLES_PASSED);
    const engine::Entity camera = view.entity;
    const std::string name = w.has<camera::HudCamera>(camera)    ? "HUD image"
                             : w.has<camera::GameCamera>(camera) ? "game view"
                                                                 : "window";
    const auto* state = w.resource<engine::render::RenderState>();
    if (state && view.camera && w.has<camera::GameCamera>(camera)) {
      engine::render::PassPlan plan;
      engine::render::plan_pass(
          state->draws.items(), view.camera->layers,
          engine::render::PixelGrid::of(view.view_proj, view.width, view.height), plan);
      game_view_calls = plan.batches.size();
    }
    passes.emplace_back(name, open);
    begin();
  }
};
std::shared_ptr<PassPixels> g_pass_pixels = std::make_shared<PassPixels>();

void add_pixel_counting(Scene& s) {
  s.world().res_mut<engine::render::RenderExtensions>().bypass().add_camera_pass(
      "bench: pixels per camera", [pixels = g_pass_pixels](engine::render::RenderContext& ctx,
                                                           const engine::render::CameraView& view) {
        pixels->end_camera(ctx.world(), view);
      });
}

// One frame (stepping the player with `walking`) with its pixels per pass
// counted and printed.
void print_pass_pixels(Scene& s, const char* frame, bool walking) {
  PassPixels& pixels = *g_pass_pixels;
  pixels.passes.clear();
  pixels.counting = true;
  s.feed();
  if (walking) s.step_player();
  pixels.begin();
  s.step();
  glEndQuery(GL_SAMPLES_PASSED);
  glDeleteQueries(1, &pixels.open);
  pixels.counting = false;
  std::printf("pixels drawn per pass, %s frame:", frame);
  double total = 0;
  for (const auto& [name, query] : pixels.passes) {
    GLuint64 n = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &n);
    glDeleteQueries(1, &query);
    total += static_cast<double>(n);
    std::printf(" %s %.2f M,", name.c_str(), static_cast<double>(n) / 1e6);
  }
  std::printf(" together %.2f M (the window has %.2f M); the game view's world in %zu draw calls\n",
              total / 1e6, kWindowW * kWindowH / 1e6, pixels.game_view_calls);
}

// ----------------------------------------------------------- the timing --

struct Figures {
  std::vector<double> frame_ms, systems_cpu_ms, systems_wall_ms, render_cpu_ms;
  // Per system, in the order of `SystemTimings::entries`: ms summed.
  std::vector<double> per_system_cpu, per_system_wall;
  std::size_t frames = 0;
};
Figures g_client;
Figures g_walking;
std::vector<double> g_bare_ms;

bool is_render_step(const engine::SystemTiming& t) {
  return t.system.find("render_frame") != std::string::npos;
}

// One frame of the client: the server's usual traffic, and with `walking`
// the player's step too.
void run_client(benchmark::State& state, Figures& figures, bool walking) {
  Scene& s = *g_scene;
  auto& timings = s.world().res_mut<engine::SystemTimings>().bypass();
  std::vector<double> ms;
  for (auto _ : state) {
    s.feed();
    if (walking) s.step_player();
    timings.clear();
    const auto t0 = std::chrono::steady_clock::now();
    s.step();
    glFinish();
    const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(sec);
    ms.push_back(sec * 1000);
    figures.frame_ms.push_back(sec * 1000);
    const auto entries = timings.entries();
    double render = 0;
    figures.per_system_cpu.resize(entries.size());
    figures.per_system_wall.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const double cpu = std::chrono::duration<double, std::milli>(entries[i].cpu).count();
      figures.per_system_cpu[i] += cpu;
      figures.per_system_wall[i] +=
          std::chrono::duration<double, std::milli>(entries[i].wall).count();
      if (is_render_step(entries[i])) render += cpu;
    }
    figures.systems_cpu_ms.push_back(
        std::chrono::duration<double, std::milli>(timings.total_cpu()).count());
    figures.systems_wall_ms.push_back(
        std::chrono::duration<double, std::milli>(timings.total_wall()).count());
    figures.render_cpu_ms.push_back(render);
    ++figures.frames;
  }
  state.counters["median_ms"] = median(ms);
}

void bm_client(benchmark::State& state) { run_client(state, g_client, false); }
// The player steps in every frame of this one: each frame is one in which
// the server's new edge of tiles arrives and the view starts to follow.
void bm_client_walking(benchmark::State& state) { run_client(state, g_walking, true); }

struct Bare {
  bare_gl::QuadLoop loop;
  std::vector<bare_gl::Quad> records;

  // `n` quads of `side` x `side` pixels.
  Bare(std::size_t n, float side)
      : loop(atlas_pixels(), kAtlasSize, kAtlasSize, game_view::layout()) {
    for (const PlacedSprite& p : make_sprites(static_cast<int>(n))) {
      const float u0 = static_cast<float>(p.cell % kColumns * kCell) / kAtlasSize;
      const float v0 = static_cast<float>(p.cell / kColumns * kCell) / kAtlasSize;
      const float du = float{kCell} / kAtlasSize;
      // Placed as the 32 x 32 scene places them, kept inside the image.
      const float x = std::min(p.x, static_cast<float>(kImageW) - side);
      const float y = std::min(p.y, static_cast<float>(kImageH) - side);
      records.push_back({{x, y, side, side}, {u0, v0, u0 + du, v0 + du}, {1, 1, 1, 1}});
    }
  }
};
std::unique_ptr<Bare> g_bare;
std::unique_ptr<Bare> g_bare_area;
std::vector<double> g_bare_area_ms;

void run_bare(benchmark::State& state, Bare& bare, std::vector<double>& all) {
  engine::Window& window = *g_scene->world().res<engine::NativeWindow>().window;
  constexpr float kClear[4] = {20 / 255.0F, 30 / 255.0F, 40 / 255.0F, 1};
  // Refilled every frame, as the client's loop refills its per-quad buffer.
  std::vector<bare_gl::Quad> records;
  measure(state, all, [&] {
    records = bare.records;
    bare.loop.frame(
        std::span<const bare_gl::Quad>(records), kClear, [] {}, window);
    glFinish();
  });
}

void bm_bare_gl(benchmark::State& state) { run_bare(state, *g_bare, g_bare_ms); }
void bm_bare_gl_area(benchmark::State& state) { run_bare(state, *g_bare_area, g_bare_area_ms); }

// The systems costing most CPU time per frame, with the render step's share.
void print_systems(const Figures& figures, const char* frame) {
  const auto entries = g_scene->world().res<engine::SystemTimings>().entries();
  const auto frames = static_cast<double>(figures.frames);
  std::vector<std::tuple<double, double, std::string>> ranked;
  for (std::size_t i = 0; i < entries.size() && i < figures.per_system_cpu.size(); ++i)
    ranked.emplace_back(figures.per_system_cpu[i] / frames, figures.per_system_wall[i] / frames,
                        entries[i].schedule + " " + entries[i].system);
  std::ranges::sort(ranked, std::greater<>{});
  std::printf("\n%s: mean ms per frame of the %zu systems, the 15 costliest on the CPU:\n", frame,
              ranked.size());
  std::printf("      CPU     wall  system\n");
  for (std::size_t i = 0; i < ranked.size() && i < 15; ++i)
    std::printf("  %7.3f  %7.3f  %s\n", std::get<0>(ranked[i]), std::get<1>(ranked[i]),
                std::get<2>(ranked[i]).c_str());
}

bool set_up() {
  fix_llvmpipe_threads();
  // The client reads its assets from the working folder and keeps its files
  // under HOME: a folder of the bench's own, never the user's.
  const auto home = offline_client::fresh_home("velmoran_frame_bench");
  g_scene = std::make_unique<Scene>();
  Scene& s = *g_scene;
  s.home = home;
  s.clock = offline_client::build(s.app, home);
  if (!s.enter()) return false;
  s.world().insert_resource(engine::SystemTimings{});

  const auto& map = s.world().res<map::storage::Map>();
  const auto [top, bottom] = map::floors::shown_floors(map, kCentre.x, kCentre.y, kCentre.z);
  const Drawn frame = drawn(s.world());
  std::printf(
      "scene: %d item records, %d creatures with the player, %d effects, %d missiles, "
      "%d floating texts; floors %d to %d shown; %zu quads drawn over %.2f million pixels\n",
      s.count<items::material::SpawnedItem>(), static_cast<int>(map.agent_entities.size()),
      s.count<core::effects::Effect>(), s.count<core::missiles::Missile>(),
      s.count<core::floating_text::FloatingTextRoot>(), top, bottom, frame.quads,
      frame.pixels / 1e6);
  for (const auto& [kind, figures] : frame.kinds)
    std::printf("  %-22s %5zu quads, %.2f million pixels\n", kind.c_str(), figures.first,
                figures.second / 1e6);
  // How many draw calls the world's quads would take in plain depth order:
  // a call per run of quads sharing material or texture.
  if (const auto* state = s.world().resource<engine::render::RenderState>()) {
    for (const auto& [name, layer] : {std::pair{"game view", 0U}, std::pair{"HUD image", 2U}}) {
      engine::render::PassPlan plan;
      engine::render::plan_pass(state->draws.items(), engine::render::RenderLayers::layer(layer),
                                plan);
      std::printf("  world, %s: %zu draw calls in plain depth order\n", name, plan.batches.size());
    }
  }
  g_bare = std::make_unique<Bare>(frame.quads, float{kCell});
  const auto side = static_cast<float>(std::sqrt(frame.pixels / static_cast<double>(frame.quads)));
  g_bare_area = std::make_unique<Bare>(frame.quads, std::min(side, float{kImageH}));
  std::printf(
      "bare GL: %zu quads of 32 x 32 pixels; and as many of %.1f x %.1f (the same pixels)\n",
      frame.quads, static_cast<double>(side), static_cast<double>(side));
  add_pixel_counting(s);
  print_pass_pixels(s, "standing", false);
  print_pass_pixels(s, "walking", true);
  print_pass_pixels(s, "walking", true);
  // The picture, for a look.
  s.world().res_mut<engine::Messages<engine::render::ScreenshotRequest>>().edit().send(
      engine::render::ScreenshotRequest{engine::render::WindowTarget{}, home / "busy_frame.png"});
  s.step();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!set_up()) return 1;
  register_rounds({{"busy_frame/client", bm_client},
                   {"busy_frame/client_walking", bm_client_walking},
                   {"busy_frame/bare_gl", bm_bare_gl},
                   {"busy_frame/bare_gl_same_pixels", bm_bare_gl_area}});
  benchmark::RunSpecifiedBenchmarks();
  if (g_client.frames > 0 && !g_bare_ms.empty()) {
    print_systems(g_client, "standing");
    if (g_walking.frames > 0) print_systems(g_walking, "walking");
    const double client = median(g_client.frame_ms), bare = median(g_bare_ms);
    std::printf("\nmedian over %d rounds of %d frames:\n", kRounds, kFrames);
    std::printf("whole frame: client %.2f ms, bare GL %.2f ms, ratio %.2f (target <= 1.25)\n",
                client, bare, client / bare);
    if (!g_bare_area_ms.empty()) {
      const double same = median(g_bare_area_ms);
      std::printf("             bare GL covering as many pixels %.2f ms, ratio %.2f\n", same,
                  client / same);
    }
    std::printf("systems: CPU %.2f ms (target < 2), of it the render step %.2f ms; wall %.2f ms\n",
                median(g_client.systems_cpu_ms), median(g_client.render_cpu_ms),
                median(g_client.systems_wall_ms));
    if (g_walking.frames > 0) {
      const double walking = median(g_walking.frame_ms);
      std::printf(
          "walking frame: client %.2f ms, ratio %.2f to the standing frame (target <= 1.25)\n",
          walking, walking / client);
      std::printf("  systems: CPU %.2f ms, of it the render step %.2f ms; wall %.2f ms\n",
                  median(g_walking.systems_cpu_ms), median(g_walking.render_cpu_ms),
                  median(g_walking.systems_wall_ms));
    }
  }
  g_bare.reset();
  g_bare_area.reset();
  g_scene.reset();
  (void)engine::IoTaskPool::get().shutdown(std::chrono::seconds(2));
  benchmark::Shutdown();
  return 0;
}
