/*
 * Carries a missile from the server's launch event to its arrival. The launch observer checks the
 * event, takes an effect record slot and spawns an entity holding the whole flight: start, target,
 * duration and elapsed time. Each run of `fly_missiles` advances the elapsed time and derives the
 * position afresh from those values, so no rounding error builds up in the position. Removing the
 * component, whether by arrival or by leaving the game, is what gives the slot back.
 */
#include "core/missiles.hpp"

#include <algorithm>
#include <cmath>

#include <engine/time/time.hpp>

#include "core/effects.hpp"
#include "logging.hpp"
#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "network/events.hpp"

namespace core::missiles {

namespace {

constexpr std::string_view kTarget = "core::missiles";

// Pattern cells by sector, counter-clockwise from east.
constexpr std::array<std::array<std::uint32_t, 2>, 8> kSectorPattern{
    {{2, 1}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}};

// A tile coordinate along the path, rounded halves away from zero and kept
// on the 16-bit grid.
std::uint16_t path_coordinate(std::uint16_t from, std::uint16_t to, float u) {
  // Halfway from 100 to 105 this is 102.5, which rounds to tile 103. The clamp comes before the
  // cast because converting an out-of-range float to an integer is undefined.
  const float at =
      static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * u;
  return static_cast<std::uint16_t>(std::clamp(std::round(at), 0.0F, 65535.0F));
}

}  // namespace

std::array<std::uint32_t, 2> direction_pattern(float dx, float dy) {
  // North is decreasing y, so the angle is measured against -dy.
  float angle = std::atan2(-dy, dx) * 57.29578F;
  // `atan2` gives -180 to 180 degrees; the negative half is moved up so that the sector cast below
  // never sees a negative number.
  if (angle < 0.0F) angle += 360.0F;
  // Adding half a sector centres each sector on its direction. North (0, -1) is 90 degrees: 112.5
  // / 45 gives sector 2, cell {1, 0}. At 350 degrees the quotient is 8, which the modulo wraps
  // back to east.
  const auto sector = static_cast<std::uint32_t>((angle + 22.5F) / 45.0F) % 8;
  return kSectorPattern[sector];
}

std::chrono::milliseconds flight_duration(const map::position::Position& start,
                                          const map::position::Position& target) {
  const double dx = static_cast<double>(target.x) - static_cast<double>(start.x);
  const double dy = static_cast<double>(target.y) - static_cast<double>(start.y);
  const double distance = std::sqrt(dx * dx + dy * dy);
  // The cast drops the fraction: 4 tiles take 150 * 2 = 300 ms, and a 3 by 4 diagonal, 5 tiles
  // long, takes 335 ms.
  return std::chrono::milliseconds{static_cast<std::int64_t>(150.0 * std::sqrt(distance))};
}

void on_launch_missile(engine::World& world, engine::On<network::events::LaunchMissile>& on) {
  const auto& event = on.event();
  // Positions include the floor, so a launch to the same x and y on another floor passes this test
  // and gets a duration of zero.
  if (event.from == event.to) return;
  const auto* appearances = world.resource<sprite::Appearances>();
  if (appearances == nullptr) return;
  const auto found = appearances->missiles.find(event.missile_id);
  if (found == appearances->missiles.end()) {
    logging::logger(kTarget)->warn("server sent missile {}, which this client's assets do not have",
                                   event.missile_id);
    return;
  }
  const sprite::SpriteConfig& config = *found->second;
  const auto* floors = world.resource<map::floors::FloorEntities>();
  // The floor number comes from the server and indexes `floors` below, so it must be checked
  // first.
  if (event.from.z >= map::floors::kFloorCount || floors == nullptr) {
    logging::logger(kTarget)->warn(
        "server sent missile {} from floor {}, which the map does not have; ignored",
        event.missile_id, event.from.z);
    return;
  }
  auto materials = world.resource_mut<effects::EffectMaterials>();
  auto records = world.resource_mut<effects::EffectInstances>();
  if (!materials || !records) return;

  const effects::EffectGroup group =
      effects::group_material(*appearances, materials.bypass(), config.group);
  const auto sprite_size = appearances->get_sheet(config.group).sprite_size();
  const auto [px, py] =
      direction_pattern(static_cast<float>(event.to.x) - static_cast<float>(event.from.x),
                        static_cast<float>(event.to.y) - static_cast<float>(event.from.y));
  // Missiles have no animation: the direction alone picks the sprite.
  const std::uint64_t index = std::uint64_t{py} * config.pattern_x + px;
  // Row by row lookup: with `pattern_x` 3, west {0, 1} is index 3. A config with too few sprites
  // falls back to sprite id 0.
  const std::uint32_t sprite_id = index < config.sprite_ids.size() ? config.sprite_ids[index] : 0;
  // The slot is taken after the last early return; a return beyond this point would leave it with
  // no missile to release it.
  const auto slot = records.bypass().allocate();
  records.bypass().update(slot, effects::make_record(config, px, sprite_size, sprite_id));

  const auto [x, y] = effects::placement(event.from, sprite_size);
  effects::spawn_on_floor(world.commands(), (*floors)[event.from.z], group, config.group, slot,
                          engine::Transform::from_xyz(x, y, 0.0F),
                          map::draw_order::DrawOrder{1, kMissileSub, event.from},
                          Missile{engine::Nanos{0}, flight_duration(event.from, event.to),
                                  sprite_size, event.from, event.to});
}

void fly_missiles(engine::World& world) {
  const auto* time = world.resource<engine::Time>();
  // Without a clock missiles stand still.
  const engine::Nanos delta = time != nullptr ? time->delta() : engine::Nanos{0};
  auto& commands = world.commands();
  for (auto [entity, missile, transform, order] :
       world.query<engine::Entity, Missile, engine::Transform, map::draw_order::DrawOrder>()) {
    auto& m = missile.edit();
    m.elapsed += delta;
    // Despawned on arrival, so no frame shows it at its exact target.
    if (m.elapsed >= m.duration) {
      // Leaving here also keeps a zero duration away from the division below.
      commands.despawn(entity);
      continue;
    }
    // After 75 of 300 ms this is 0.25, a quarter of the way in a straight line.
    const float u = std::min(std::chrono::duration<float>(m.elapsed).count() /
                                 std::chrono::duration<float>(m.duration).count(),
                             1.0F);
    const auto from = effects::placement(m.start, m.sprite_size);
    const auto to = effects::placement(m.target, m.sprite_size);
    auto& t = transform.edit();
    t.x = to[0] * u + from[0] * (1.0F - u);
    t.y = to[1] * u + from[1] * (1.0F - u);
    // Rewritten only on reaching a new tile, so the draw order's depth is
    // recomputed only then.
    order.set_if_neq(map::draw_order::DrawOrder{
        1, kMissileSub,
        map::position::Position{path_coordinate(m.start.x, m.target.x, u),
                                path_coordinate(m.start.y, m.target.y, u), m.start.z}});
  }
}

void on_remove_missile(engine::World& world, engine::On<engine::OnRemove<Missile>>& on) {
  effects::release_effect_slot(world, on.target());
}

// Slots need no handling here, as each despawn sets off `on_remove_missile`.
void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  for (engine::Entity missile : world.query<engine::Entity>(engine::With<Missile>{}).entities()) {
    commands.despawn(missile);
  }
}

}  // namespace core::missiles
