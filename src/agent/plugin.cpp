/*
 * Registers the creature systems and observers and fixes their order within a frame. Network
 * messages and steps change the components, Update moves and animates the creatures and writes
 * their records, and PostUpdate finishes hover, upload, draw order and visibility. Systems pass
 * their results on through components and the shared `AgentInstances` resource, so most ordering
 * here decides whether a change shows in the same frame or a later one. The per-frame systems run
 * only in game; the observers have no such condition.
 */
#include "agent/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>

#include "agent/events.hpp"
#include "agent/hud.hpp"
#include "agent/instancing.hpp"
#include "agent/material.hpp"
#include "agent/movement.hpp"
#include "agent/session.hpp"
#include "agent/viewport.hpp"
#include "agent/world_hud.hpp"
#include "core/animation.hpp"
#include "core/game_state.hpp"
#include "core/session.hpp"
#include "core/sheet_eviction.hpp"
#include "map/plugin.hpp"
#include "network/events.hpp"
#include "network/plugin.hpp"

namespace agent {

void AgentPlugin::build(engine::App& app) {
  using engine::system;
  // One gate for every per-frame creature system, whatever its schedule.
  for (auto schedule : {engine::Update, engine::PostUpdate})
    app.configure_sets(
        schedule, engine::SetConfig(InGameSet{}).run_if(engine::in_state(core::GameState::InGame)));

  // The creature material is a plain 2D material: the renderer prepares it
  // without a registration of its own.
  app.init_resource<material::AgentInstances>();
  // Runs once at startup, ahead of any in-game system that uses the materials.
  app.add_systems(engine::Startup, system<&instancing::LoadedMaterials::setup>());
  app.add_observer<core::sheet_eviction::SheetEvicted>(
      instancing::LoadedMaterials::on_sheet_evicted);

  // A running step advances or ends, then the next queued move starts, then
  // waiting teleports land; each sees the commands of the one before.
  app.add_systems(engine::Update, engine::chain(system<&movement::move_agent>(),
                                                system<&movement::process_agent_move_queues>(),
                                                system<&movement::teleport_agents>())
                                      .after(network::ReceiveMessages{})
                                      .in_set(InGameSet{}));
  // After the step chain: a step that ended this frame has lost `Moving`
  // already (its commands are applied), so the creature stands at once, and
  // the walking phase follows this frame's progress.
  app.add_systems(engine::Update, system<&instancing::set_agent_animation_state>()
                                      .after(&movement::teleport_agents)
                                      .in_set(InGameSet{}));
  // Both predecessors are named because nothing here orders them against each other; the records
  // have to be written after the two of them.
  app.add_systems(engine::Update, system<&instancing::update_agent_instances>()
                                      .after(core::animation::AnimationSet{})
                                      .after(&instancing::set_agent_animation_state)
                                      .in_set(InGameSet{}));
  // Has to come before the upload, or a change of hover would reach the buffer a frame late.
  app.add_systems(engine::PostUpdate, system<&instancing::sync_hover_highlight>()
                                          .before(&instancing::LoadedMaterials::upload)
                                          .in_set(InGameSet{}));
  // Sits in PostUpdate so that the records written during Update are complete when they are sent
  // to the buffer.
  app.add_systems(engine::PostUpdate,
                  system<&instancing::LoadedMaterials::upload>().in_set(InGameSet{}));
  // Steps and teleports that landed in Update are rekeyed here, before the map's draw-order set
  // runs, so that set works with this frame's tiles.
  app.add_systems(
      engine::PostUpdate,
      system<&movement::sync_agent_draw_order>().before(map::DrawOrderSet{}).in_set(InGameSet{}));

  app.add_systems(engine::Update, system<&hud::apply_hud_settings>().in_set(InGameSet{}));
  // The name's colour depends on its health band, so the band is brought up to date first.
  app.add_systems(engine::Update, engine::chain(system<&hud::update_display_name_health_state>(),
                                                system<&hud::update_display_name_color>())
                                      .in_set(InGameSet{}));
  // The ratio comes first, as everything else in the group depends on it. The two resizing systems
  // need only the ratio, while the two colouring systems wait for the health band, which itself
  // waits for the ratio. Systems with no order between them may run in either order.
  app.add_systems(
      engine::Update,
      engine::group(system<&hud::update_hud_bar_ratios>(),
                    system<&hud::update_hud_bar_health_state>().after(&hud::update_hud_bar_ratios),
                    system<&hud::update_hud_bar_colors>().after(&hud::update_hud_bar_health_state),
                    system<&hud::resize_hud_fill>().after(&hud::update_hud_bar_ratios),
                    system<&world_hud::resize_world_hud_fill>().after(&hud::update_hud_bar_ratios),
                    system<&world_hud::update_world_hud_bar_colors>().after(
                        &hud::update_hud_bar_health_state))
          .in_set(InGameSet{}));
  // Visibility is settled before it is passed down to children; set any later, a hidden creature's
  // heads-up parts would still show for a frame. The two systems have no order between them.
  app.add_systems(engine::PostUpdate,
                  engine::group(system<&viewport::hide_agents_outside_viewport>(),
                                system<&hud::update_hud_visibility>())
                      .before(engine::EngineSet::VisibilityPropagate)
                      .in_set(InGameSet{}));

  // Tied to leaving the state and not to `InGameSet`, whose condition holds only while in game.
  app.add_systems(engine::OnExit(core::GameState::InGame),
                  system<&session::cleanup_session>().in_set(core::session::SessionCleanup{}));

  // Observers run when their event is triggered, outside the frame order above. The movement
  // handlers that take a creature id look it up again and do nothing when it is unknown or its
  // entity is gone.
  app.add_observer<movement::StartAgentMove>(movement::on_start_agent_move);
  app.add_observer<network::events::AgentChangedDirection>(movement::on_agent_change_direction);
  app.add_observer<movement::UpdateElevation>(movement::on_update_elevation);
  app.add_observer<network::events::TeleportAgent>(movement::on_teleport_agent);
  // Network events are handled as they arrive; the step chain runs after the messages are
  // received, so a move queued by one can start in the same frame.
  app.add_observer<network::events::SpawnAgent>(events::on_spawn_agent);
  app.add_observer<network::events::MoveAgent>(events::on_move_agent);
  app.add_observer<network::events::RemoveAgent>(events::on_remove_agent);
  app.add_observer<network::events::AgentLifeChanged>(events::on_agent_life_changed);
  app.add_observer<network::events::AgentManaChanged>(events::on_agent_mana_changed);
  app.add_observer<network::events::AgentSpeedUpdated>(events::on_agent_speed_updated);
}

}  // namespace agent
