/*
 * Keeps speech blocks from covering one another on screen and sets the height and visibility of
 * floating texts. One pass turns the speech blocks of the player's floor into screen rectangles,
 * has `resolve_offsets` work out a lift for each and stores it in `FloatingText::offset`; the
 * other pass reads that offset into the transform. The offset is the only link between the two, so
 * the placing pass needs no knowledge of overlaps. Without a player both return and leave the
 * texts as they were.
 */
#include "core/floating_text_place.hpp"

#include <algorithm>
#include <numeric>

#include <engine/ecs/query.hpp>
#include <engine/render/components.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/node.hpp>

#include "camera.hpp"
#include "core/effects.hpp"
#include "core/floating_text.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/settings/state.hpp"
#include "map/position.hpp"
#include "overlay.hpp"
#include "player/components.hpp"

namespace core::floating_text {

namespace {

using engine::Entity;
using map::position::Position;

/// The gap left between a lifted block and the block under it.
constexpr float kSpeechGap = 2.0f;

// y grows downwards here, so `top` is the smaller number and lifting a block lowers both `top` and
// `bottom`.
struct Edges {
  float left, top, right, bottom;
};

bool overlaps(const Edges& a, const Edges& b) {
  // Touching edges do not count.
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

std::optional<Position> player_position(engine::World& world) {
  auto player = world.single<const Position>(engine::With<player::components::Player>{});
  if (!player) return std::nullopt;
  return *player;
}

}  // namespace

// For example, take three blocks at the same cx with cy 100 and height 20. The oldest keeps lift 0
// and covers y 80 to 100. The second hits it, gets 100 - 80 + 2 = 22 and covers 58 to 78. The
// third clears the oldest with 22, then hits the second and adds 78 - 58 + 2, ending at 44.
std::vector<float> resolve_offsets(std::span<const SpeechRect> blocks) {
  // Indices are sorted instead of blocks so that the lifts can be returned in the caller's order;
  // blocks of equal age keep their input order.
  std::vector<std::size_t> order(blocks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return blocks[a].spawned_at < blocks[b].spawned_at;
  });

  std::vector<float> lifts(blocks.size(), 0.0f);
  std::vector<Edges> placed;
  placed.reserve(blocks.size());
  for (const std::size_t i : order) {
    const SpeechRect& b = blocks[i];
    const float left = b.cx - b.width / 2.0f;
    const float right = b.cx + b.width / 2.0f;
    float lift = 0.0f;
    // Captures `lift` by reference, so each call gives the edges at the current lift.
    auto edges = [&] { return Edges{left, b.cy - lift - b.height, right, b.cy - lift}; };
    // Each raise clears one block, so one more raise than there are blocks
    // below is enough unless the blocks interleave; then the block stays put.
    const std::size_t max_raises = placed.size() + 1;
    for (std::size_t raises = 0; raises < max_raises; ++raises) {
      const Edges me = edges();
      const auto hit = std::find_if(placed.begin(), placed.end(),
                                    [&](const Edges& p) { return overlaps(me, p); });
      if (hit == placed.end()) break;
      // An overlap means `me.bottom` is greater than `hit->top`, so each raise is larger than the
      // gap and the block only ever moves up.
      lift += (me.bottom - hit->top) + kSpeechGap;
    }
    placed.push_back(edges());
    lifts[i] = lift;
  }
  return lifts;
}

void resolve_speech_collisions(engine::World& world) {
  const bool removed = !world.removed<SpeechBlock>().empty();
  const bool view_changed = !world
                                 .query<Entity>(engine::With<game_ui::game_overlay::GameViewport>{},
                                                engine::Changed<engine::ui::ComputedNode>{})
                                 .entities()
                                 .empty();
  const bool text_changed = !world
                                 .query<Entity>(engine::With<SpeechBlock>{},
                                                engine::Changed<engine::render::Text2dLayout>{})
                                 .entities()
                                 .empty();
  if (!removed && !view_changed && !text_changed) return;

  const auto viewport = overlay::game_viewport_size(world);
  if (!viewport) return;
  const float view_width = viewport->width * viewport->inverse_scale_factor;
  // Written as a negated comparison so that NaN is refused along with zero and negative widths;
  // the width is a divisor below.
  if (!(view_width > 0.0f)) return;
  const auto player = player_position(world);
  if (!player) return;
  // World units per logical pixel: the view always shows 480 units across.
  const float units_per_pixel = camera::kViewWidth / view_width;

  std::vector<Entity> entities;
  std::vector<SpeechRect> rects;
  for (auto [entity, floating, layout] :
       world.query<Entity, const FloatingText, const engine::render::Text2dLayout>(
           engine::With<SpeechBlock>{})) {
    if (floating.position.z != player->z) continue;
    // A block without a laid-out size is left out: it lifts no other block and its own offset
    // stays as it is.
    if (!(layout.size.x > 0.0f) || !(layout.size.y > 0.0f)) continue;
    const auto centre = effects::placement(floating.position, {32.0f, 32.0f});
    entities.push_back(entity);
    // World y grows upwards, hence the minus. The camera position is left out because it would
    // shift all rectangles alike, and only their differences matter. In a view 960 logical pixels
    // wide a pixel is 0.5 units, so 32 units become 64 pixels.
    rects.push_back({centre[0] / units_per_pixel, -(centre[1] + kSpeechLift) / units_per_pixel,
                     layout.size.x, layout.size.y, floating.spawned_at});
  }

  const auto lifts = resolve_offsets(rects);
  for (std::size_t i = 0; i < entities.size(); ++i) {
    auto floating = world.get_mut<FloatingText>(entities[i]);
    if (floating->offset != lifts[i]) floating.edit().offset = lifts[i];
  }
}

void position_floating_texts(engine::World& world) {
  const auto player = player_position(world);
  if (!player) return;
  // Nothing inserts the options in every app; their defaults show both kinds.
  const game_ui::settings::state::Settings defaults;
  const auto* found = world.resource<game_ui::settings::state::Settings>();
  const auto& settings = found ? *found : defaults;

  for (auto [floating, hit_points, transform, visibility] :
       world.query<const FloatingText, engine::Opt<const HitPointsText>, engine::Transform,
                   engine::Visibility>()) {
    // Both speech types follow `show_speech`, and so would a new type unless it gets a case here.
    const bool option = floating.kind == FloatingTextType::HitPoints ? settings.show_damage_numbers
                                                                     : settings.show_speech;
    const bool shown = option && floating.position.z == player->z;
    visibility.set_if_neq(shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);

    // A number halfway through its timer stands 48 * 0.5 = 24 above its offset; speech has no
    // timer here and stays at the offset.
    float y = floating.offset;
    if (hit_points) y += kHitPointsRise * timer_progress(hit_points->timer);
    if (transform->y != y) transform.edit().y = y;
  }
}

void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  for (Entity root : world.query<Entity>(engine::With<FloatingTextRoot>{}).entities())
    commands.despawn(root);
}

}  // namespace core::floating_text
