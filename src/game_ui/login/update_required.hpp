// The dead end of an outdated client: once the version check says another
// version is required, the login screen drops whatever it shows and opens a
// dialog naming both versions, whose one button opens the download page in
// the user's browser. Only an absolute http or https address is ever handed
// to a browser, as one argument of a program started without a shell.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/types.h>

#include <engine/ecs/world.hpp>

#include "game_ui/modal.hpp"

namespace game_ui::login::update_required {

/// On the dialog's root.
struct UpdateRequiredDialog {};

/// The custom response of the dialog's button.
inline constexpr std::string_view kDownloadResponse = "download";

/// The dialog's body for a required version and a download address.
std::string body_text(std::string_view required, std::string_view download_url);

/// Whether `url` may be given to a browser: an absolute http or https
/// address with a host, without spaces or control characters.
bool is_web_address(std::string_view url);

/// The program that opens web pages: the first entry of the colon-separated
/// `BROWSER` variable when it names one, else "xdg-open".
std::string browser_program();

/// Starts the browser on `url`, passed as its only argument, and reaps it in
/// the background when it ends. Gives the child's id, or the system's error
/// when it could not be started. Does not look at the address.
std::expected<pid_t, std::error_code> start_browser(std::string_view url);

/// Opens `url` in the browser when it is a web address; anything else, and
/// a browser that cannot be started, is only logged.
void open_download_page(std::string_view url);

/// Update, while in `LoginScreen`: an outdated client goes to the
/// `UpdateRequired` phase from any other.
void route_to_update_required(engine::World& world);

/// OnEnter(LoginPhase::UpdateRequired): the dialog, when the check says
/// outdated.
void spawn_update_required(engine::World& world);

/// OnExit(LoginPhase::UpdateRequired): despawns the dialog.
void despawn_update_required(engine::World& world);

/// The "download" button of this dialog opens the download page; the dialog
/// stays open.
void on_update_required_button(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::login::update_required
