#include "player/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/window/plugin.hpp>

#include "agent/movement.hpp"
#include "core/game_state.hpp"
#include "core/session.hpp"
#include "game_ui/main_ui.hpp"
#include "game_ui/settings/state.hpp"
#include "map/plugin.hpp"
#include "network/events.hpp"
#include "network/plugin.hpp"
#include "player/attacker_mark.hpp"
#include "player/events.hpp"
#include "player/hover_feedback.hpp"
#include "player/interaction/gestures.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/interaction/thing_menu.hpp"
#include "player/keyboard.hpp"
#include "player/movement.hpp"
#include "player/session.hpp"
#include "player/spells.hpp"
#include "player/target.hpp"

namespace player {

namespace {

using core::GameState;
using engine::system;

// The registrations are grouped by what they serve; the groups are called
// in the order that keeps each schedule's systems, and each event's
// observers, in their order of registration.

auto in_game() { return engine::in_state(GameState::InGame); }

// Keys and walking stop while a death or lost-connection dialog waits.
auto playing() {
  return engine::and_(in_game(),
                      engine::not_(engine::resource_exists<core::session::SessionEnding>()));
}

void add_resources(engine::App& app) {
  app.init_resource<interaction::hover::MouseHoverState>();
  app.init_resource<interaction::mode::InteractionMode>();
  app.init_resource<keyboard::Keybinds>();
  app.init_resource<movement::MovementQueue>();
  app.init_resource<movement::PlayerElevation>();
  app.init_resource<target::CombatTarget>();
}

// The keys as the player set their repeat, and the tile under the pointer.
void add_input_systems(engine::App& app) {
  app.add_systems(engine::Startup, system<&keyboard::init_repeat_state>());
  app.add_systems(engine::PreUpdate,
                  system<&keyboard::apply_key_repeat>()
                      .before(&keyboard::read_player_input)
                      .run_if(engine::resource_changed<game_ui::settings::state::Settings>()));
  app.add_systems(
      engine::OnExit(GameState::InGame),
      engine::group(system<&session::cleanup_session>(), system<&keyboard::init_repeat_state>())
          .in_set(core::session::SessionCleanup{}));
  app.add_systems(engine::PreUpdate, engine::group(system<&keyboard::read_player_input>(),
                                                   system<&keyboard::cancel_targeting_on_escape>())
                                         .after(engine::InputSet::Receive)
                                         .run_if(playing()));
  // After the picking: a gesture reads the tile under the pointer as it was
  // before this frame's movement, so a drag picks up the item where the
  // button went down, not where the first movement took the pointer.
  app.add_systems(engine::PreUpdate, system<&interaction::hover::update_hover_state>()
                                         .after(engine::InputSet::Receive)
                                         .after(engine::ui::UiSet::Picking));
}

// Steps, the ground's height under the player and the view following him.
void add_movement_systems(engine::App& app) {
  // The server's answers of this frame are in before the next step is taken.
  app.add_systems(engine::Update, engine::chain(system<&movement::process_move_queue>(),
                                                system<&interaction::intent::fire_pending_action>())
                                      .after(network::ReceiveMessages{})
                                      .run_if(playing()));
  app.add_systems(engine::Update, system<&movement::update_player_elevation>()
                                      .after(&agent::movement::move_agent)
                                      .run_if(in_game()));
  app.add_systems(engine::PostUpdate,
                  engine::group(system<&movement::center_on_player>()
                                    .before(engine::EngineSet::UiLayout)
                                    .before(engine::EngineSet::TransformPropagate),
                                engine::SystemConfigs(interaction::mode::SyncTargetingCursor{})
                                    .named("player::interaction::mode::sync_targeting_cursor"))
                      .run_if(in_game()));
}

// The game becoming ready, and the marks on attackers and hovered things.
void add_marker_systems(engine::App& app) {
  app.add_systems(engine::Update, system<&events::check_game_ready>().run_if(
                                      engine::in_state(GameState::Connecting)));
  app.add_systems(engine::Update,
                  system<&attacker_mark::expire_attacker_squares>().run_if(in_game()));
  app.add_systems(engine::Update, system<&hover_feedback::sync_hovered_marker>().run_if(in_game()));
  app.add_systems(
      engine::PostUpdate,
      system<&hover_feedback::sync_hover_outline>().before(map::DrawOrderSet{}).run_if(in_game()));
}

void add_movement_observers(engine::App& app) {
  app.add_observer<engine::OnAdd<game_ui::MainUI>>(interaction::gestures::attach_observers);
  app.add_observer<interaction::intent::InteractionIntent>(
      interaction::intent::on_interaction_intent);
  app.add_observer<events::MovePlayer>(movement::on_player_walk);
  app.add_observer<network::events::PlayerWalk>(movement::on_ack_walk);
  app.add_observer<network::events::PlayerPosition>(movement::on_player_position);
  app.add_observer<network::events::PlayerWalkDenied>(movement::on_walk_denied);
  app.add_observer<network::events::AgentChangedDirection>(movement::player_changed_direction_ack);
  app.add_observer<events::ChangePlayerDirection>(movement::on_player_change_direction);
  app.add_observer<agent::movement::UpdateElevation>(movement::on_update_elevation_player);
}

// The own character, what it wears and carries, and what a targeting
// cursor aims at as those change.
void add_character_observers(engine::App& app) {
  app.add_observer<network::events::SpawnPlayer>(events::spawn_player);
  app.add_observer<network::events::IventorySlotUpdated>(events::on_slot_update);
  app.add_observer<network::events::PlayerCapacityUpdated>(events::on_capacity_update);
  app.add_observer<network::events::TileChanged>(interaction::mode::on_targeting_tile_changed);
  app.add_observer<network::events::UpdateContainer>(
      interaction::mode::on_targeting_container_updated);
  app.add_observer<network::events::ContainerClosed>(
      interaction::mode::on_targeting_container_closed);
  app.add_observer<network::events::IventorySlotUpdated>(
      interaction::mode::on_targeting_inventory_updated);
}

// Combat, spells and the menu of a thing.
void add_action_observers(engine::App& app) {
  app.add_observer<network::events::TargetLost>(target::on_target_lost);
  app.add_observer<network::events::PlayerDamagedBy>(attacker_mark::on_player_damaged_by);
  app.add_observer<spells::CastSpellRequested>(spells::on_cast_spell_requested);
  app.add_observer<network::events::SpellCast>(spells::on_spell_cast);
  app.add_observer<interaction::thing_menu::OpenThingMenu>(
      interaction::thing_menu::on_open_thing_menu);
  app.add_observer<game_ui::context_menu::ContextMenuPicked>(
      interaction::thing_menu::on_thing_menu_picked);
  app.add_observer<network::events::RemoveAgent>(
      interaction::thing_menu::close_thing_menu_when_its_agent_leaves);
  app.add_observer<interaction::thing_menu::CopyToClipboard>(
      interaction::thing_menu::on_copy_to_clipboard);
}

}  // namespace

void PlayerPlugin::build(engine::App& app) {
  add_resources(app);
  add_input_systems(app);
  add_movement_systems(app);
  add_marker_systems(app);
  add_movement_observers(app);
  add_character_observers(app);
  add_action_observers(app);
}

}  // namespace player
