/*
 * Keeps the interaction mode in step with the window cursor and with the server's view of the used
 * item. The four event handlers share one pattern: they look for a use-with targeting whose source
 * lies in the kind of place the event reports, check that it is the same place, and return to
 * normal mode if the item is gone. Spell and pick-object targetings pass through them untouched.
 * `SyncTargetingCursor` then sees the changed mode on its next run.
 */
#include "player/interaction/mode.hpp"

#include <engine/ecs/world.hpp>
#include <engine/window/plugin.hpp>

#include "logging.hpp"
#include "network/events.hpp"

namespace player::interaction::mode {

namespace {

constexpr std::string_view kTarget = "player::interaction::mode";

// The use-with targeting whose used item lies in a place of kind `Place`, or null.
template <class Place>
const Place* use_with_source(const InteractionMode& mode) {
  const auto* targeting = std::get_if<InteractionMode::Targeting>(&mode.value);
  if (!targeting || targeting->kind != TargetingKind::UseWith) return nullptr;
  return std::get_if<Place>(&targeting->source.value);
}

// The mode must hold a `Targeting`, or `std::get` throws; callers make sure of it by getting a
// non-null `use_with_source` first.
std::uint16_t targeting_id(const InteractionMode& mode) {
  return std::get<InteractionMode::Targeting>(mode.value).id;
}

void end_targeting(engine::World& world) {
  world.res_mut<InteractionMode>().edit().value = InteractionMode::Normal{};
}

}  // namespace

void SyncTargetingCursor::operator()(engine::World& world) {
  const auto* mode = world.resource<InteractionMode>();
  if (!mode) return;
  const bool targeting = mode->is_targeting();
  if (targeting == last_targeting) return;
  auto window = world.resource_mut<engine::PrimaryWindow>();
  // Returning before `last_targeting` is updated means that a change seen without a window is
  // tried again on the next run.
  if (!window) return;
  logging::logger(kTarget)->info("Is targeting: {}. Last active: {}", targeting, last_targeting);
  last_targeting = targeting;
  window.edit().cursor_icon =
      targeting ? engine::SystemCursor::Crosshair : engine::SystemCursor::Default;
}

void on_targeting_tile_changed(engine::World& world,
                               engine::On<network::events::TileChanged>& event) {
  const auto* mode = world.resource<InteractionMode>();
  if (!mode) return;
  const auto* source = use_with_source<ItemLocation::Tile>(*mode);
  if (!source || source->position != event->position) return;
  // The k-th item present on the tile, absent entries skipped.
  std::size_t seen = 0;
  for (const auto& entry : event->items) {
    if (!entry) continue;
    // With items [A, none, B] and `stack_index` 1, A is number 0, the gap is not counted and B is
    // number 1, so B's id is compared.
    if (seen++ == source->stack_index) {
      if (entry->first.value != targeting_id(*mode)) end_targeting(world);
      return;
    }
  }
  // The tile now holds too few items to reach the stored index, so the used item is gone.
  end_targeting(world);
}

void on_targeting_container_updated(engine::World& world,
                                    engine::On<network::events::UpdateContainer>& event) {
  const auto* mode = world.resource<InteractionMode>();
  if (!mode) return;
  const auto* source = use_with_source<ItemLocation::Container>(*mode);
  if (!source || source->container_id != event->container_id.value) return;
  const auto& items = event->items;
  // The size is tested first because a shrunken container may no longer have the slot. A different
  // item in the slot ends the targeting just as an empty one does.
  if (source->slot >= items.size() || items[source->slot].first.value != targeting_id(*mode))
    end_targeting(world);
}

void on_targeting_container_closed(engine::World& world,
                                   engine::On<network::events::ContainerClosed>& event) {
  const auto* mode = world.resource<InteractionMode>();
  if (!mode) return;
  const auto* source = use_with_source<ItemLocation::Container>(*mode);
  // No item id is compared: once the container is closed, its slots can no longer name the item.
  if (source && source->container_id == event->container_id.value) end_targeting(world);
}

void on_targeting_inventory_updated(engine::World& world,
                                    engine::On<network::events::IventorySlotUpdated>& event) {
  const auto* mode = world.resource<InteractionMode>();
  if (!mode) return;
  const auto* source = use_with_source<ItemLocation::Inventory>(*mode);
  if (!source || source->slot != event->slot) return;
  // An emptied slot carries no id and ends the targeting; an update that leaves the same item id
  // in the slot keeps it.
  if (!event->item_id || event->item_id->value != targeting_id(*mode)) end_targeting(world);
}

}  // namespace player::interaction::mode
