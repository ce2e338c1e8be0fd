// A world for the pointer gestures: the in-game screen's root with its
// gesture observers, the game view, slots and a bare node of the interface
// under it, the map, the hover state set by hand, the held keys, and a few
// kinds of items. Each way of pointing at something also makes its node the
// one the next gesture begins on. What the
// gestures trigger is written down as short lines, in order, so a case names
// its whole effect in one string.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/pointer.hpp>

#include "agent/components.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/main_ui.hpp"
#include "game_ui/window/components.hpp"
#include "items/container.hpp"
#include "items/events.hpp"
#include "items/inventory.hpp"
#include "map/storage.hpp"
#include "player/components.hpp"
#include "player/interaction/gestures.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/item_drag.hpp"
#include "player/interaction/mode.hpp"
#include "player/interaction/thing_menu_events.hpp"
#include "player/spells.hpp"
#include "player/target.hpp"

namespace gesture_tests {

using agent::components::AgentId;
using engine::KeyCode;
using engine::ui::PointerButton;
using items::item::InventorySlot;
using items::item::ItemFlag;
using items::item::ItemId;
using map::position::Position;
using player::interaction::hover::MouseHoverState;
using player::interaction::intent::InteractionIntent;
using player::interaction::mode::InteractionMode;
using player::interaction::mode::ItemLocation;
using player::interaction::mode::TargetingKind;

// The kinds of items, by what their flags make of them.
inline constexpr ItemId kGround{1};  // fullbank ground, fixed
inline constexpr ItemId kPot{2};     // movable, no use
inline constexpr ItemId kBag{3};     // a container that opens
inline constexpr ItemId kRope{4};    // used on something
inline constexpr ItemId kLever{5};   // used, fixed
inline constexpr ItemId kAltar{6};   // force-use, fixed
inline constexpr ItemId kCoins{7};   // cumulative
inline constexpr ItemId kCarpet{8};  // bottom
inline constexpr ItemId kAxe{9};     // two-handed
inline constexpr ItemId kHelmet{10};

inline constexpr AgentId kSelf{5};
inline constexpr Position kHere{100, 100, 7};
inline constexpr std::uint16_t kBagId = 4;

inline std::string place(const ItemLocation& l) {
  if (const auto* t = std::get_if<ItemLocation::Tile>(&l.value))
    return fmt::format("tile {}/{}/{}#{}", t->position.x, t->position.y, t->position.z,
                       t->stack_index);
  if (const auto* c = std::get_if<ItemLocation::Container>(&l.value))
    return fmt::format("bag {}#{}", c->container_id, c->slot);
  if (const auto* i = std::get_if<ItemLocation::Inventory>(&l.value))
    return fmt::format("worn {}", i->slot);
  return "anywhere";
}

inline std::string agent_text(std::optional<AgentId> a) {
  return a ? fmt::format("{}", a->value) : "none";
}

inline std::string describe(const InteractionIntent& intent) {
  using I = InteractionIntent;
  if (const auto* w = std::get_if<I::Walk>(&intent.value))
    return fmt::format("walk {}/{}/{}", w->position.x, w->position.y, w->position.z);
  if (const auto* l = std::get_if<I::Look>(&intent.value)) return "look " + place(l->location);
  if (const auto* m = std::get_if<I::MoveItem>(&intent.value))
    return fmt::format("move {} of {} {} -> {}", m->amount, m->item_id.value, place(m->from),
                       place(m->to));
  if (const auto* u = std::get_if<I::Use>(&intent.value))
    return fmt::format("use {} {}{}", u->item_id.value, place(u->location),
                       u->window ? fmt::format(" in window {}", u->window->value) : "");
  if (const auto* u = std::get_if<I::UseWith>(&intent.value))
    return fmt::format("use {} {} on {} {} agent {}", u->source_item_id.value, place(u->source),
                       u->target_item_id.value, place(u->target), agent_text(u->target_agent));
  const auto& a = std::get<I::Attack>(intent.value);
  return fmt::format("attack {} seq {}", agent_text(a.agent_id), a.seq);
}

struct GestureWorld {
  engine::World world;
  engine::Entity root;
  /// A node of the interface under the root (a panel, a title).
  engine::Entity interface;
  /// The game view under the root.
  engine::Entity view;
  /// Where pointer events begin: the node last pointed at.
  engine::Entity node;
  /// Where the drag under way began.
  engine::Entity pressed;
  std::vector<std::string> seen;

  GestureWorld() {
    world.insert_resource(InteractionMode{});
    world.insert_resource(MouseHoverState{});
    world.insert_resource(map::storage::Map{});
    world.insert_resource(player::target::CombatTarget{});
    world.insert_resource(engine::InputState{});
    world.insert_resource(player::components::PlayerInventory{});
    world.add_observer<engine::OnAdd<game_ui::MainUI>>(
        player::interaction::gestures::attach_observers);
    root = world.spawn(game_ui::MainUI{});
    interface = world.spawn();
    world.add_child(root, interface);
    view = world.spawn(game_ui::game_overlay::GameViewport{});
    world.add_child(root, view);
    node = interface;
    world.spawn(player::components::Player{kSelf});
    note<InteractionIntent>([](const auto& e) { return describe(e); });
    note<player::interaction::thing_menu::OpenThingMenu>([](const auto& e) {
      return fmt::format(
          "menu {} of {} use {} window {} agent {} at {},{}", place(e.location), e.item_id.value,
          e.use_kind ? std::string(use_kind_name(*e.use_kind)) : "none",
          e.window ? fmt::format("{}", e.window->value) : "none",
          e.agent ? fmt::format("{}{}", e.agent->name, e.agent->is_self ? " (self)" : "") : "none",
          e.position.x, e.position.y);
    });
    note<player::interaction::mode::ObjectPicked>([](const auto& e) {
      return fmt::format("picked {} for slot {}", e.item.config->id.value, e.slot);
    });
    note<player::spells::CastSpellRequested>([](const auto& e) {
      const auto& p = std::get<core::spells::SpellTarget::Position>(e.target.value).position;
      return fmt::format("cast {} at {}/{}/{}", e.spell_id, p.x, p.y, p.z);
    });
    note<items::ui_item::ItemDragStarted>([](const auto& e) {
      return fmt::format("drag of {} from {}", e.item->config->id.value, place(e.source));
    });
    note<items::ui_item::ItemDragEnded>([](const auto&) { return std::string("drag ended"); });
    note<items::events::OpenSplitDialog>([](const auto& e) {
      return fmt::format("split {} of {} {} -> {}", e.item->count, e.item->config->id.value,
                         place(e.from), place(e.to));
    });
  }

  template <class E, class F>
  void note(F describe_event) {
    world.add_observer<E>([this, describe_event](engine::World&, engine::On<E>& e) {
      seen.push_back(describe_event(e.event()));
    });
  }

  /// What happened since the last call.
  std::vector<std::string> take() { return std::exchange(seen, {}); }

  // ---- items and places ----

  static items::item::ItemConfigHandle config(ItemId id) {
    auto c = std::make_shared<items::item::ItemConfig>();
    c->id = id;
    using F = ItemFlag;
    switch (id.value) {
      case 1: c->flags = {F::IsGround, F::Fullbank, F::NotMovable}; break;
      case 3: c->flags = {F::IsContainer, F::Usable}; break;
      case 4: c->flags = {F::Multiuse}; break;
      case 5: c->flags = {F::Usable, F::NotMovable}; break;
      case 6: c->flags = {F::Forceuse, F::NotMovable}; break;
      case 7: c->flags = {F::Cumulative}; break;
      case 8: c->flags = {F::Bottom}; break;
      case 9: c->slot = InventorySlot::BothHands; break;
      case 10: c->slot = InventorySlot::Head; break;
      default: break;
    }
    return c;
  }
  static std::shared_ptr<const items::item::Item> item(ItemId id, std::uint8_t count = 1) {
    return std::make_shared<const items::item::Item>(items::item::Item{config(id), count});
  }

  map::storage::Map& map() { return world.res_mut<map::storage::Map>().bypass(); }

  /// Lays items on a tile, bottom first.
  void lay(Position p, std::vector<ItemId> ids, std::uint8_t count = 1) {
    auto& tile = map().tiles[p];
    tile.items.clear();
    for (auto id : ids) tile.items.push_back(item(id, count));
  }
  /// Puts a creature named `name` on `p`, on top of those there.
  void stand(AgentId id, Position p, std::string name = "Rat",
             agent::components::AgentKind kind = agent::components::AgentKind::Creature) {
    agent::components::Agent agent;
    agent.id = id;
    agent.name = std::move(name);
    agent.kind = kind;
    const auto e = world.spawn(std::move(agent));
    map().add_agent(id, e);
    map().index_agent(id, p, std::nullopt);
  }
  /// An open container window's content with `items` and `capacity` slots.
  engine::Entity container(std::vector<ItemId> ids, std::size_t capacity) {
    items::container::LootContainerUI loot;
    loot.id = {kBagId};
    for (auto id : ids) loot.items.push_back(item(id, id == kCoins ? 10 : 1));
    loot.capacity = capacity;
    const auto content = world.spawn(std::move(loot), game_ui::window::UiWindowRef{{12}});
    world.add_child(root, content);
    return content;
  }
  void wear(InventorySlot slot, ItemId id) {
    world.res_mut<player::components::PlayerInventory>().bypass().items[slot] = item(id);
  }

  // ---- the pointer ----

  MouseHoverState& hover() { return world.res_mut<MouseHoverState>().bypass(); }
  void over_tile(Position p, std::optional<AgentId> agent = std::nullopt) {
    hover() = {};
    hover().screen_position = {300, 200};
    hover().tile_position = p;
    hover().agent = agent;
    node = view;
  }
  void over_slot(engine::Entity content, std::size_t slot) {
    hover() = {};
    hover().container = content;
    hover().container_slot = slot;
    node = child_with(content, items::container::ContainerSlot{slot});
  }
  void over_worn(InventorySlot slot) {
    hover() = {};
    hover().inventory_slot = slot;
    node = child_with(root, items::inventory::InventorySlotUi{slot});
  }
  void over_nothing() {
    hover() = {};
    node = interface;
  }

  /// A new child of `parent` carrying `component`, with a child of its own
  /// (the icon in a slot), which it returns: a gesture may begin on either.
  template <class C>
  engine::Entity child_with(engine::Entity parent, C component) {
    const auto slot = world.spawn(std::move(component));
    world.add_child(parent, slot);
    const auto icon = world.spawn();
    world.add_child(slot, icon);
    return icon;
  }

  void hold(std::vector<KeyCode> keys) {
    auto& input = world.res_mut<engine::InputState>().bypass();
    input.keys.release_all();
    for (auto k : keys) input.keys.press(k);
  }

  InteractionMode& mode() { return world.res_mut<InteractionMode>().bypass(); }
  std::string mode_name() {
    const auto& m = world.res<InteractionMode>().value;
    if (std::holds_alternative<InteractionMode::Normal>(m)) return "normal";
    if (const auto* d = std::get_if<InteractionMode::Dragging>(&m))
      return d->started ? "dragging" : "dragging, not started";
    return "targeting";
  }

  // ---- gestures, begun on `node` and bubbling to the root ----

  /// The event carries the keys `hold` left held, as picking gives them.
  template <class E>
  void fire(engine::Entity on, E event, std::optional<PointerButton> button) {
    const auto keys = engine::Modifiers::held(world.res<engine::InputState>().keys);
    world.trigger_on(on, engine::ui::Pointer<E>{{}, button, std::move(event), keys});
    world.flush();
  }
  void fire_click(PointerButton button = PointerButton::Primary) {
    fire(node, engine::ui::Click{}, button);
  }
  void drag_start(PointerButton button = PointerButton::Primary) {
    pressed = node;
    fire(node, engine::ui::DragStart{}, button);
  }
  /// The drag's events go to the node it began on, wherever the pointer is.
  void drag_by(float dx, float dy) {
    fire(drag_node(), engine::ui::Drag{{dx, dy}, {dx, dy}}, PointerButton::Primary);
  }
  void drag_end() { fire(drag_node(), engine::ui::DragEnd{}, PointerButton::Primary); }
  engine::Entity drag_node() const { return pressed.is_null() ? node : pressed; }
  /// A whole drag from where the hover state is now to what `over` makes it.
  template <class F>
  void drag_to(F&& over, float dx = 30, float dy = 0) {
    drag_start();
    drag_by(dx, dy);
    std::forward<F>(over)();
    drag_end();
  }
};

}  // namespace gesture_tests
