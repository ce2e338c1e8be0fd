/*
 * Takes an outdated client from the version check to a dialog and, on a button press, to a browser
 * process. Routing, dialog building and the button handler each read the world's `VersionCheck`
 * afresh through one helper, and each does nothing unless it says outdated at that moment. The
 * router only asks for the phase; the dialog is spawned and despawned by the functions meant for
 * entering and leaving it. The button's path runs through the address test before a process is
 * started, and a refusal or a failed start ends in the log.
 */
#include "game_ui/login/update_required.hpp"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/log.hpp>
#include <engine/state/state.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/style.hpp"
#include "network/version.hpp"

extern char** environ;

namespace game_ui::login::update_required {

namespace {

using engine::Entity;
using engine::World;
using network::version::VersionCheck;

constexpr std::string_view kLog = "game_ui::login::update_required";

// Null stands for both a missing check and any other result, so callers need one test. The pointer
// refers to the world's own resource: use it within the call and do not store it.
const VersionCheck* outdated(const World& world) {
  const auto* check = world.resource<VersionCheck>();
  return check && check->kind == VersionCheck::Kind::Outdated ? check : nullptr;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string body_text(std::string_view required, std::string_view download_url) {
  return fmt::format("Velmoran {} is required; this is {}.\nDownload it from {}", required,
                     network::version::client_version, download_url);
}

bool is_web_address(std::string_view url) {
  // A well-formed address is printable ASCII throughout (anything else is
  // percent-encoded), so this also keeps out spaces, line breaks and escape
  // sequences that a browser or a log would read as something else.
  for (const char c : url) {
    // Bytes above 0x7F fail whichever way `char` is signed: as negative values they fall below the
    // space, as positive ones they lie above '~'.
    if (c <= ' ' || c > '~') return false;
  }
  std::string_view rest;
  if (starts_with_ignoring_case(url, "https://")) {
    rest = url.substr(8);
  } else if (starts_with_ignoring_case(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  const std::size_t host_end = rest.find_first_of("/?#");
  return host_end != 0 && !rest.empty();
}

std::string browser_program() {
  if (const char* browser = std::getenv("BROWSER")) {
    const std::string_view list(browser);
    // Without a colon `find` gives npos and `substr` keeps the whole value. A value such as ":b"
    // has an empty first entry and falls through to the default.
    const std::string_view first = list.substr(0, list.find(':'));
    if (!first.empty()) return std::string(first);
  }
  return "xdg-open";
}

std::expected<pid_t, std::error_code> start_browser(std::string_view url) {
  std::string program = browser_program();
  std::string argument(url);
  // The argument list needs writable, null-terminated strings, which a string_view cannot promise,
  // hence the two local copies. The closing null marks the end of the list.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // No shell: the address reaches the program as one argument, whatever it holds.
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself instead of reporting through errno.
  if (error != 0) return std::unexpected(std::error_code(error, std::system_category()));
  // The browser launcher may run a while; waiting for it off the frame loop
  // keeps it from lingering as a zombie once it ends.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so only EINTR tries again.
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {}
  }).detach();
  return pid;
}

void open_download_page(std::string_view url) {
  if (!is_web_address(url)) {
    engine::logger(kLog)->error("refusing to open {:?} in a browser: not an http or https address",
                                url);
    return;
  }
  if (auto started = start_browser(url); !started)
    engine::logger(kLog)->error("could not open {} in a browser: {}", url,
                                started.error().message());
}

void route_to_update_required(World& world) {
  if (!outdated(world)) return;
  // This runs on each update, so a client already in the phase must stop here or it would request
  // the same change over and over.
  if (engine::current_state<LoginPhase>(world) == LoginPhase::UpdateRequired) return;
  engine::set_next_state(world.commands(), LoginPhase::UpdateRequired);
}

void spawn_update_required(World& world) {
  const VersionCheck* check = outdated(world);
  const auto* ui = world.resource<assets::GameUiAssets>();
  // Tested before anything is queued, so a missing resource never leaves half a dialog behind.
  if (!check || !ui) return;
  engine::Commands& commands = world.commands();

  modal::ModalDialog dialog{
      .title = "Update Required", .width = engine::ui::Length::px(300), .buttons = {}};
  dialog.buttons.emplace_back(modal::DialogResponse::custom_of(std::string(kDownloadResponse)),
                              "Open download page");
  const modal::SpawnedDialog spawned =
      std::move(dialog).spawn(commands, *ui, world.res_mut<modal::ModalOrder>().edit());
  // The despawn and the button handler both recognise the dialog by this marker on its root.
  commands.insert(spawned.root, UpdateRequiredDialog{});
  const Entity body =
      commands.spawn(engine::ui::Node{},
                     engine::ui::UiText{.text = body_text(check->required, check->download_url),
                                        .font = ui->font_bold,
                                        .size = 11,
                                        .weight = engine::text::FontWeight::Normal,
                                        .color = style::kLabelGrey});
  commands.add_child(spawned.content, body);
}

void despawn_update_required(World& world) {
  for (Entity e : world.query<Entity>(engine::With<UpdateRequiredDialog>{}).entities())
    world.commands().despawn(e);
}

void on_update_required_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  // Presses from other modal dialogs carry a root without the marker and are passed over.
  if (!world.has<UpdateRequiredDialog>(event->root)) return;
  const modal::DialogResponse& response = event->response;
  if (response.kind != modal::DialogResponse::Kind::Custom || response.custom != kDownloadResponse)
    return;
  // The address comes from the check as it stands at the press, not from the text shown in the
  // dialog.
  if (const VersionCheck* check = outdated(world)) open_download_page(check->download_url);
}

}  // namespace game_ui::login::update_required
