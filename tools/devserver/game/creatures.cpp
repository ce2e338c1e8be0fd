#include "tools/devserver/game/creatures.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "tools/devserver/game/world.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::creatures {

namespace {

using namespace protocol;
namespace ids = make_assets::catalog;
using enum WalkDirection;

constexpr std::uint8_t kGround = world::kGroundFloor;

// The walkers: a swift one on the beach's sand (ground speed 180), a slow
// one on grass (150), one in the house on stone (100), and the roamer that
// leaves the player's window to the east and comes back.
struct Route {
  std::uint16_t id;
  std::string_view name;
  std::uint16_t speed;
  Position start;
  std::vector<WalkDirection> steps;
};

const std::vector<Route>& routes() {
  static const std::vector<Route> table{
      {201, "Swift wolf", 400, {84, 86, kGround}, {East, East, East, East, West, West, West, West}},
      {202, "Slow wolf", 60, {92, 103, kGround}, {South, South, North, North}},
      {203, "House wolf", 220, {105, 97, kGround}, {East, East, East, West, West, West}},
      {208, "Roaming wolf", 250, {104, 110, kGround}, {East, East, East, East, East, East, East,
                                                       East, East, East, West, West, West, West,
                                                       West, West, West, West, West, West}},
  };
  return table;
}

constexpr std::string_view kTurnerName = "Restless wolf";
constexpr std::string_view kBlinkerName = "Blinking wolf";
constexpr std::string_view kPackLowName = "Pack wolf";
constexpr std::string_view kPackHighName = "Pack leader";
constexpr std::string_view kShelteredName = "Sheltered wolf";
constexpr std::uint16_t kTurner = 204;
constexpr Position kTurnerAt{98, 104, kGround};
constexpr std::uint16_t kBlinker = 205;
constexpr std::array<Position, 2> kBlinks{Position{90, 96, kGround}, Position{90, 111, kGround}};
constexpr std::uint16_t kPackLow = 206;
constexpr std::uint16_t kPackHigh = 207;
constexpr Position kPackAt{102, 106, kGround};
// On the ground under the shelter's roof, on a tile of its own beside the path.
constexpr std::uint16_t kSheltered = 209;
constexpr Position kShelteredAt{104, 102, kGround};
constexpr std::uint16_t kRoamer = 208;
// The roamer is removed at its far end, outside the window, and spawned
// again there before it walks back.
constexpr std::size_t kRoamerTurn = 10;

}  // namespace

server::SpawnAgent spawn(std::uint16_t id, std::string_view name, Position at, std::uint16_t speed,
                         std::uint8_t stack, std::optional<Outfit> outfit) {
  server::SpawnAgent s;
  s.agent_id = id;
  s.outfit = outfit.value_or(Outfit{ids::outfits::wolf, 0, 0, 0, 0});
  s.position = at;
  s.facing = Facing::South;
  s.name = std::string(name);
  s.health = world::kWolfHealth;
  s.speed = speed;
  s.kind = AgentKind::Creature;
  s.stack = stack;
  return s;
}

std::vector<ServerMessage> Show::start() {
  std::vector<ServerMessage> out;
  walkers_.clear();
  for (const Route& r : routes()) {
    walkers_.push_back({r.id, r.start});
    out.emplace_back(spawn(r.id, r.name, r.start, r.speed));
  }
  out.emplace_back(spawn(kTurner, kTurnerName, kTurnerAt, 200));
  blinker_ = kBlinks[0];
  out.emplace_back(spawn(kBlinker, kBlinkerName, blinker_, 200));
  // The pack: the second stands over the first on one tile.
  out.emplace_back(spawn(kPackLow, kPackLowName, kPackAt, 200, 0));
  out.emplace_back(spawn(kPackHigh, kPackHighName, kPackAt, 200, 1,
                         Outfit{ids::outfits::human, 10, 20, 30, 40}));
  out.emplace_back(spawn(kSheltered, kShelteredName, kShelteredAt, 200));
  beats_ = 0;
  roamer_here_ = true;
  return out;
}

std::vector<ServerMessage> Show::beat(Position player) {
  std::vector<ServerMessage> out;
  ++beats_;
  for (std::size_t i = 0; i < walkers_.size(); ++i) {
    Walker& w = walkers_[i];
    const Route& r = routes()[i];
    if (w.id == kRoamer && w.next == kRoamerTurn && roamer_here_) {
      // Out of sight: gone for a beat, then back where it was.
      out.emplace_back(server::RemoveAgent{w.id});
      roamer_here_ = false;
      continue;
    }
    if (w.id == kRoamer && !roamer_here_) {
      out.emplace_back(spawn(w.id, r.name, w.position, r.speed));
      roamer_here_ = true;
    }
    const WalkDirection d = r.steps[w.next];
    const Position to = world::step(w.position, d);
    if (!world::walkable(to) || to == player || occupies(to)) continue;
    out.emplace_back(server::MoveAgent{w.id, d, w.position, 0});
    w.position = to;
    w.next = (w.next + 1) % r.steps.size();
  }
  static constexpr std::array kFacings{Facing::North, Facing::East, Facing::South, Facing::West};
  out.emplace_back(server::AgentChangedDirection{kTurner, kFacings[beats_ % kFacings.size()]});
  if (beats_ % 3 == 0) {
    blinker_ = blinker_ == kBlinks[0] ? kBlinks[1] : kBlinks[0];
    out.emplace_back(server::TeleportAgent{kBlinker, blinker_, 0});
  }
  // The pack wolf is hurt and heals in steps through every health band.
  static constexpr std::array<std::uint32_t, 6> kHealth{100, 75, 55, 40, 15, 0};
  out.emplace_back(server::AgentLifeUpdated{kPackLow, kHealth[beats_ % kHealth.size()], 100});
  return out;
}

std::vector<Standing> Show::standing() const {
  std::vector<Standing> out;
  for (std::size_t i = 0; i < walkers_.size(); ++i) {
    if (walkers_[i].id == kRoamer && !roamer_here_) continue;
    out.push_back({walkers_[i].id, routes()[i].name, walkers_[i].position});
  }
  out.push_back({kTurner, kTurnerName, kTurnerAt});
  out.push_back({kBlinker, kBlinkerName, blinker_});
  out.push_back({kPackLow, kPackLowName, kPackAt});
  out.push_back({kPackHigh, kPackHighName, kPackAt});
  out.push_back({kSheltered, kShelteredName, kShelteredAt});
  return out;
}

bool Show::occupies(Position p) const {
  if (p == kTurnerAt || p == blinker_ || p == kPackAt || p == kShelteredAt) return true;
  return std::ranges::any_of(walkers_, [&](const Walker& w) { return w.position == p; });
}

}  // namespace devserver::game::creatures
