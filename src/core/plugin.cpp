#include "core/plugin.hpp"

#include <chrono>

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>

#include "core/animation.hpp"
#include "core/asset_loading.hpp"
#include "core/effects.hpp"
#include "core/floating_text.hpp"
#include "core/floating_text_place.hpp"
#include "core/game_state.hpp"
#include "core/missiles.hpp"
#include "core/session.hpp"
#include "core/sheet_eviction.hpp"
#include "core/spells.hpp"
#include "core/sprite.hpp"
#include "core/status.hpp"
#include "core/systems.hpp"
#include "core/text_messages.hpp"
#include "network/events.hpp"

namespace core {

namespace {

// The registrations are grouped by what they serve; the groups are called
// in the order that keeps each schedule's systems in their order of
// registration, which breaks the ties between them.

// Every first value is the type's default, so "insert only if absent" is
// exactly init_resource.
void add_resources(engine::App& app) {
  app.init_resource<systems::PingState>();
  app.init_resource<systems::PingTimer>();
  app.init_resource<spells::SpellBook>();
  app.init_resource<spells::SpellCooldowns>();
  app.init_resource<status::PlayerStatuses>();
  app.init_resource<effects::EffectInstances>();
  app.init_resource<sheet_eviction::SheetEviction>();
}

// One gate for every in-game system of the core, whatever its schedule.
void gate_in_game(engine::App& app) {
  for (auto schedule : {engine::FixedUpdate, engine::Update, engine::PostUpdate})
    app.configure_sets(schedule,
                       engine::SetConfig(InGameSet{}).run_if(engine::in_state(GameState::InGame)));
}

// The game's assets loaded at start, the sheets evicted later, and the ping.
void add_loading_systems(engine::App& app) {
  // The sweep's timer ticks only once the sprite model exists, so the first
  // sweep comes a second after the model is in.
  app.add_systems(engine::Update,
                  engine::system<&sheet_eviction::sweep_sheets>().run_if(
                      engine::and_(engine::resource_exists<sprite::Appearances>(),
                                   engine::on_real_timer(std::chrono::seconds{1}))));
  app.add_systems(engine::Startup, engine::system<&assets::start_load_tasks>(),
                  engine::system<&effects::EffectMaterials::setup>());
  // Each poller runs while the resource it consumes exists; loading removes
  // both when it ends, which switches them off for good.
  app.add_systems(engine::FixedUpdate,
                  engine::system<&assets::pool_load_task>().run_if(
                      engine::resource_exists<assets::LoadTasks>()),
                  engine::system<&assets::pool_all_assets_loaded>().run_if(
                      engine::resource_exists<assets::GameAssetsLoaded>()),
                  engine::system<&systems::send_ping>().in_set(InGameSet{}));
}

// Screen messages and floating texts.
void add_text_systems(engine::App& app) {
  app.add_systems(engine::Update,
                  engine::system<&text::despawn_text_messages>().in_set(InGameSet{}));
  // Screen messages are placed for this frame's game-view size and before
  // the text layout, so a resize moves and rewraps them in the same frame.
  app.add_systems(engine::PostUpdate, engine::system<&text::place_text_messages>()
                                          .after(engine::EngineSet::UiLayout)
                                          .before(engine::EngineSet::TextLayout)
                                          .before(engine::EngineSet::TransformPropagate)
                                          .in_set(InGameSet{}));
  app.add_systems(engine::Update,
                  engine::group(engine::system<&floating_text::tick_hit_points>(),
                                engine::system<&floating_text::tick_speech_blocks>())
                      .in_set(InGameSet{}));
  // Speech blocks are lifted apart by this frame's text sizes and game-view
  // size, and every floating text's place reaches this frame's picture.
  app.add_systems(engine::PostUpdate,
                  engine::chain(engine::system<&floating_text::resolve_speech_collisions>(),
                                engine::system<&floating_text::position_floating_texts>())
                      .after(engine::EngineSet::UiLayout)
                      .after(engine::EngineSet::TextLayout)
                      .before(engine::EngineSet::TransformPropagate)
                      .in_set(InGameSet{}));
}

// Sprite animation, the effect records and materials, and missiles.
void add_effect_systems(engine::App& app) {
  app.add_systems(engine::Update, engine::system<&animation::tick_sprite_animators>()
                                      .in_set(animation::AnimationSet{})
                                      .in_set(InGameSet{}));
  // Effect records follow this frame's animator phases; the two effect
  // systems have no order between them.
  app.add_systems(engine::Update,
                  engine::group(engine::system<&effects::despawn_finished_effects>(),
                                engine::system<&effects::update_effect_instances>())
                      .after(animation::AnimationSet{})
                      .in_set(InGameSet{}));
  app.add_systems(engine::PostUpdate,
                  engine::system<&effects::EffectMaterials::upload>().in_set(InGameSet{}));
  app.add_systems(engine::Update, engine::system<&missiles::fly_missiles>().in_set(InGameSet{}));
}

void add_observers(engine::App& app) {
  app.add_observer<network::events::SpellListReceived>(spells::on_spell_list);
  app.add_observer<network::events::PlayerStatusUpdated>(status::on_player_status_updated);
  app.add_observer<network::events::ShowTextMessage>(text::on_text_message);
  app.add_observer<network::events::ShowFloatingText>(floating_text::on_floating_text);
  // Effects and missiles share the records: both removals give a slot back.
  app.add_observer<network::events::ShowEffect>(effects::on_show_effect);
  app.add_observer<engine::OnRemove<effects::Effect>>(effects::on_remove_effect);
  app.add_observer<sheet_eviction::SheetEvicted>(effects::EffectMaterials::on_sheet_evicted);
  app.add_observer<network::events::LaunchMissile>(missiles::on_launch_missile);
  app.add_observer<engine::OnRemove<missiles::Missile>>(missiles::on_remove_missile);
}

void add_session_cleanup(engine::App& app) {
  app.configure_sets(engine::OnExit(GameState::InGame), session::SessionCleanup{});
  app.add_systems(engine::OnExit(GameState::InGame),
                  // The effects' clean-up empties the records; slots of
                  // missiles despawned after it belong to the old records and
                  // are ignored.
                  engine::group(engine::system<&session::cleanup_session>(),
                                engine::system<&effects::cleanup_session>(),
                                engine::system<&missiles::cleanup_session>(),
                                engine::system<&floating_text::cleanup_session>(),
                                engine::system<&text::cleanup_session>())
                      .in_set(session::SessionCleanup{}));
}

}  // namespace

void CorePlugin::build(engine::App& app) {
  // Effect and missile materials are plain 2D materials: the renderer
  // prepares them without a registration of their own.
  add_resources(app);
  gate_in_game(app);
  add_loading_systems(app);
  add_text_systems(app);
  add_effect_systems(app);
  add_observers(app);
  add_session_cleanup(app);
}

}  // namespace core
