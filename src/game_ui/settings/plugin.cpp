/*
 * Sets up the settings at build time and connects their followers. The path resource comes first,
 * because loading uses it; the loaded options and the two file records are inserted next. From
 * then on a change to Settings triggers both the save and the present-mode system, while the
 * observers turn window events into such changes.
 */
#include "game_ui/settings/plugin.hpp"

#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>

#include "conf/paths.hpp"
#include "game_ui/settings/graphics.hpp"
#include "game_ui/settings/persistence.hpp"
#include "game_ui/settings/window.hpp"

namespace game_ui::settings {

void SettingsPlugin::build(engine::App& app) {
  using namespace persistence;
  auto& world = app.world();
  world.insert_resource_if_absent(SettingsPath{conf::paths::data_dir() / "settings.json"});

  // The file is read once, before the first frame. What it is known to hold
  // is the text of what was loaded, so starting never rewrites it.
  LoadedSettings loaded;
  // Options that are already present take the place of reading, so the file is not opened and
  // nothing is flagged for keeping aside.
  if (const auto* given = world.resource<state::Settings>()) loaded.settings = *given;
  else loaded = read_settings(world.res<SettingsPath>().path);
  // Carries the reader's verdict over to flush_settings, which acts on it at the first write.
  world.insert_resource(UnreadSettingsFile{loaded.file_not_taken});
  world.insert_resource(WrittenSettings{serialize(loaded.settings)});
  world.insert_resource(loaded.settings);

  app.add_systems(engine::Update, engine::system<&save_settings>().run_if(
                                      engine::resource_changed<state::Settings>()));
  app.add_systems(engine::Update, engine::system<&graphics::apply_present_mode>().run_if(
                                      engine::resource_changed<state::Settings>()));

  app.add_observer<window::OpenOptionsWindow>(window::on_open_options_window);
  app.add_observer<window::SelectOptionsPage>(window::on_select_options_page);
  app.add_observer<window::FlipSetting>(window::on_flip_setting);
  app.add_observer<modal::DialogButtonPressed>(window::on_options_button);
  app.add_systems(engine::Update, engine::group(engine::system<&window::sync_toggle_ticks>(),
                                                engine::system<&window::sync_options_slider>())
                                      .run_if(engine::any_with_component<window::OptionsWindow>()));
}

}  // namespace game_ui::settings
