/*
 * Connects the action bar to the app's schedules and events; the work itself is done by the
 * functions named here. The resources are set up first, and the saved bar is read on entering the
 * game. While the game runs, the drawing and saving systems watch the bar and the key bindings for
 * changes, so code that edits a slot calls neither of them. Clicks and dialog answers arrive as
 * events at observers, which are registered without the in-game condition of the update systems.
 */
#include "game_ui/action_bar/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>

#include "core/game_state.hpp"
#include "core/session.hpp"
#include "core/spells.hpp"
#include "game_ui/action_bar/activation.hpp"
#include "game_ui/action_bar/assign_item.hpp"
#include "game_ui/action_bar/bar.hpp"
#include "game_ui/action_bar/hotkey_dialog.hpp"
#include "game_ui/action_bar/menu.hpp"
#include "game_ui/action_bar/persistence.hpp"
#include "game_ui/action_bar/spell_dialog.hpp"
#include "game_ui/action_bar/state.hpp"
#include "game_ui/action_bar/target_dialog.hpp"
#include "player/keyboard.hpp"

namespace game_ui::action_bar {

void ActionBarPlugin::build(engine::App& app) {
  using core::GameState;
  using engine::system;
  app.init_resource<state::ActionBar>();
  app.init_resource<state::VisibleSlots>();
  app.init_resource<state::WrittenActionBar>();
  app.init_resource<persistence::ActionBarFolder>();

  app.add_systems(engine::Startup, system<&bar::setup_action_bar_assets>());
  app.add_systems(engine::OnEnter(GameState::InGame), system<&persistence::load_action_bar>());
  // The redraw follows the count, so freshly spawned cells are drawn in the
  // frame they appear.
  app.add_systems(
      engine::Update,
      engine::chain(system<&bar::update_slot_count>(),
                    system<&bar::redraw_slots>().run_if(engine::or_(
                        engine::or_(engine::resource_changed<state::ActionBar>(),
                                    engine::resource_changed<player::keyboard::Keybinds>()),
                        engine::or_(engine::resource_changed<core::spells::SpellBook>(),
                                    engine::resource_changed<state::VisibleSlots>()))))
          .run_if(engine::in_state(GameState::InGame)));
  // Both resources trigger a save, because the file joins a slot's action with its hotkey. A run
  // does not have to write: the text is first compared with the last one. The spell check has no
  // change condition and is called while in the game, with `spells_checked` recording that its
  // comparison is done.
  app.add_systems(engine::Update,
                  engine::group(system<&persistence::save_action_bar>().run_if(engine::or_(
                                    engine::resource_changed<state::ActionBar>(),
                                    engine::resource_changed<player::keyboard::Keybinds>())),
                                system<&persistence::prune_unknown_spells>())
                      .run_if(engine::in_state(GameState::InGame)));
  // The saving system above is tied to the in-game state, so a change made after its last run is
  // written by this clean-up.
  app.add_systems(engine::OnExit(GameState::InGame),
                  system<&state::cleanup_session>().in_set(core::session::SessionCleanup{}));
  app.add_observer<state::ActionSlotActivated>(activation::on_action_slot_activated);
  app.add_systems(engine::Update, system<&target_dialog::update_aim_options>().run_if(
                                      engine::in_state(GameState::InGame)));
  app.add_observer<state::OpenTargetDialog>(target_dialog::on_open_target_dialog);
  // This event has three observers here, one per dialog. A press in one dialog reaches the others'
  // handlers too, so a handler must find its own component on the event's root before it acts.
  app.add_observer<modal::DialogButtonPressed>(target_dialog::on_target_dialog_button);
  app.add_observer<player::interaction::mode::ObjectPicked>(assign_item::on_object_picked);
  app.add_systems(engine::Update, system<&spell_dialog::update_spell_row_highlight>().run_if(
                                      engine::in_state(GameState::InGame)));
  app.add_observer<state::OpenAssignSpellDialog>(spell_dialog::on_open_assign_spell_dialog);
  app.add_observer<modal::DialogButtonPressed>(spell_dialog::on_assign_spell_button);
  app.add_systems(engine::Update, engine::group(system<&hotkey_dialog::capture_hotkey>(),
                                                system<&hotkey_dialog::refresh_hotkey_dialog>())
                                      .run_if(engine::in_state(GameState::InGame)));
  app.add_observer<state::OpenHotkeyDialog>(hotkey_dialog::on_open_hotkey_dialog);
  app.add_observer<modal::DialogButtonPressed>(hotkey_dialog::on_hotkey_dialog_button);
  app.add_observer<state::OpenSlotMenu>(menu::on_open_slot_menu);
  app.add_observer<context_menu::ContextMenuPicked>(menu::on_slot_menu_picked);
}

}  // namespace game_ui::action_bar
