#include "player/events.hpp"

#include <array>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/state/state.hpp>

#include "agent/instancing.hpp"
#include "agent/material.hpp"
#include "agent/movement.hpp"
#include "core/game_state.hpp"
#include "core/items.hpp"
#include "logging.hpp"
#include "map/floors.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/components.hpp"

namespace player::events {

namespace {

constexpr std::string_view kTarget = "player::events";

using components::PlayerInventory;
using items::item::InventorySlot;

// A new item of count 1 with the id's configuration; null for an unknown id.
std::shared_ptr<const items::item::Item> make_item(const engine::World& world,
                                                   items::item::ItemId id) {
  const auto* configs = world.resource<core::items::ItemConfigs>();
  auto config = configs ? configs->get(id) : nullptr;
  if (!config) return nullptr;
  return std::make_shared<const items::item::Item>(items::item::Item{std::move(config), 1});
}

// Takes every earlier own creature out of the game: its record slot is
// given back, the map forgets its id and tile, and the entity goes with its
// heads-up children. What found it by id (hover, target, the menu of a
// thing) finds nothing from then on; what looks for the one `Player` finds
// the new creature.
void remove_old_characters(engine::World& world) {
  const auto old = world.query<engine::Entity>(engine::With<components::Player>{}).entities();
  auto& commands = world.commands();
  for (const engine::Entity entity : old) {
    if (const auto* slot = world.get<agent::instancing::AgentSlot>(entity)) {
      if (auto records = world.resource_mut<agent::material::AgentInstances>())
        records.bypass().release(slot->slot);
    }
    const auto* player = world.get<components::Player>(entity);
    if (auto map = world.resource_mut<map::storage::Map>(); map && player) {
      auto& m = map.bypass();
      m.unindex_agent(player->id);
      if (const auto found = m.agent_entities.find(player->id);
          found != m.agent_entities.end() && found->second == entity)
        m.agent_entities.erase(found);
    }
    commands.despawn(entity);
  }
}

}  // namespace

void spawn_player(engine::World& world, engine::On<network::events::SpawnPlayer>& event) {
  const auto& d = event.event();
  if (d.position.z >= map::floors::kFloorCount) {
    // Checked before anything is touched: an earlier character stays as it was.
    logging::logger(kTarget)->warn(
        "server described the player on floor {}, which the map does not have; ignored",
        d.position.z);
    return;
  }
  // Both hands are never filled from the description.
  const std::array<std::pair<const std::optional<items::item::ItemId>*, InventorySlot>, 10> fields{{
      {&d.inventory_head, InventorySlot::Head},
      {&d.inventory_amulet, InventorySlot::Amulet},
      {&d.inventory_backpack, InventorySlot::Backpack},
      {&d.inventory_chest, InventorySlot::Chest},
      {&d.inventory_right_hand, InventorySlot::RightHand},
      {&d.inventory_left_hand, InventorySlot::LeftHand},
      {&d.inventory_legs, InventorySlot::Legs},
      {&d.inventory_feet, InventorySlot::Feet},
      {&d.inventory_ring, InventorySlot::Ring},
      {&d.inventory_trinket, InventorySlot::Trinket},
  }};
  auto& commands = world.commands();
  PlayerInventory inventory{{}, d.capacity};
  for (const auto& [field, slot] : fields) {
    if (!*field) continue;
    auto item = make_item(world, **field);
    if (!item) return commands.trigger(network::events::ClientOutdated{});
    inventory.items[slot] = std::move(item);
  }

  agent::instancing::NewAgent fresh;
  fresh.id = d.agent_id;
  fresh.outfit = d.outfit.first;
  fresh.colors = d.outfit.second;
  fresh.facing = d.facing;
  fresh.speed = d.speed;
  fresh.position = d.position;
  fresh.name = d.name;
  fresh.kind = agent::components::AgentKind::Player;
  fresh.health = d.health;
  fresh.mana = d.mana;
  // The character of an earlier description is replaced only by one that
  // was made: a failed description changes nothing but the outdated notice.
  const auto entity = agent::instancing::spawn_agent(world, std::move(fresh));
  if (!entity) return commands.trigger(network::events::ClientOutdated{});
  remove_old_characters(world);

  if (auto map = world.resource_mut<map::storage::Map>()) map.edit().add_agent(d.agent_id, *entity);
  commands.insert(*entity, components::Player{d.agent_id});
  // The own steps are driven by the player's movement queue instead.
  commands.queue([e = *entity](engine::World& w) {
    if (!w.remove<agent::movement::MoveQueue>(e)) {
      logging::logger(kTarget)->warn("the player's creature {} had no move queue to remove",
                                     e.index);
    }
  });
  commands.insert_resource(std::move(inventory));
}

void on_slot_update(engine::World& world, engine::On<network::events::IventorySlotUpdated>& event) {
  auto inventory = world.resource_mut<PlayerInventory>();
  if (!event->item_id) {
    if (inventory && inventory->items.contains(event->slot))
      inventory.edit().items.erase(event->slot);
    return;
  }
  auto item = make_item(world, *event->item_id);
  if (!item) return world.commands().trigger(network::events::ClientOutdated{});
  if (inventory) inventory.edit().items[event->slot] = std::move(item);
}

void on_capacity_update(engine::World& world,
                        engine::On<network::events::PlayerCapacityUpdated>& event) {
  if (auto inventory = world.resource_mut<PlayerInventory>())
    inventory.edit().capacity = event->capacity;
}

void check_game_ready(engine::World& world) {
  if (world.query<engine::Entity>(engine::With<components::Player>{}).empty()) return;
  engine::set_next_state(world.commands(), core::GameState::InGame);
}

}  // namespace player::events
