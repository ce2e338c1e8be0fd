// The login screens in a headless app with the client's real plugins (input,
// assets, the UI tree with fixed-width text, the game's UI and the network
// client) aimed at an HTTPS site on the loopback interface. The site answers
// version checks one by one as the test releases them, so a sign-in can be
// made to wait for the check; at the end every open answer is released as a
// failure and the running requests are collected before the app goes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <engine/assets/plugin.hpp>
#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/input.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>
#include <engine/window/plugin.hpp>

#include "config.hpp"
#include "core/game_state.hpp"
#include "game_ui/login/form.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/plugin.hpp"
#include "network/login_systems.hpp"
#include "network/plugin.hpp"
#include "network/version_systems.hpp"
#include "support/cert_file.hpp"
#include "support/client_test_app.hpp"
#include "support/https_server.hpp"
#include "support/test_pki.hpp"

namespace login_tests {

using namespace std::chrono_literals;
using core::GameState;
using engine::Entity;
using engine::KeyCode;
using engine::World;
using game_ui::login::LoginPhase;
using support::HttpReply;
using support::HttpRequest;

inline HttpReply version_reply(std::string version) {
  return HttpReply::json(
      200, R"({"version":")" + version + R"(","download_url":"https://dl.example.test/c"})");
}
inline HttpReply current() { return version_reply("0.2.0"); }
inline HttpReply outdated() { return version_reply("0.3.0"); }
inline HttpReply unreachable() { return HttpReply::json(503, "{}"); }

/// The web site: version answers wait until the test releases one; the
/// sign-in and the character list answer at once.
class LoginSite {
 public:
  HttpReply auth = HttpReply::json(200, R"({"session_token":"sess-1"})");
  HttpReply characters =
      HttpReply::json(200, R"([{"id":7,"name":"Bo","level":120,"vocation":"Druid"}])");

  LoginSite() : server_([this](const HttpRequest& r) { return answer(r); }) {}
  ~LoginSite() { close(); }

  /// Lets the next (or a waiting) version check have `reply`.
  void release_version(HttpReply reply) {
    std::lock_guard lock(mutex_);
    versions_.push_back(std::move(reply));
    ready_.notify_all();
  }
  /// From now on every version check fails at once.
  void close() {
    std::lock_guard lock(mutex_);
    closing_ = true;
    ready_.notify_all();
  }

  std::string url() const { return server_.url(); }
  std::vector<HttpRequest> requests(const std::string& target) const {
    std::vector<HttpRequest> out;
    for (auto& r : server_.requests())
      if (r.target == target) out.push_back(r);
    return out;
  }

 private:
  HttpReply answer(const HttpRequest& request) {
    if (request.target == "/api/client-version") {
      std::unique_lock lock(mutex_);
      ready_.wait_for(lock, 20s, [this] { return closing_ || !versions_.empty(); });
      if (versions_.empty()) return unreachable();
      HttpReply reply = std::move(versions_.front());
      versions_.pop_front();
      return reply;
    }
    if (request.target == "/api/auth") return auth;
    if (request.target == "/api/characters") return characters;
    return HttpReply::json(404, "{}");
  }

  // The client trusts the site's test authority for as long as it stands.
  support::ScopedCertFile trust_ = support::trust_test_ca();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<HttpReply> versions_;
  bool closing_ = false;
  support::HttpsTestServer server_;  // last: its threads use the members above
};

class LoginApp : public test_support::AppHelpers<LoginApp> {
 public:
  /// Built and started in `start`; the first frame has run (the start-up
  /// version check is waiting for the site's answer).
  explicit LoginApp(GameState start = GameState::LoginScreen) {
    test_support::set_up_client(t)
        .fixed_width_text()
        .web_site(site.url())
        .starting_in(start)
        .game_ui()
        .plugins(network::NetworkPlugin{})
        .viewport(800, 600)
        .first_frame();
  }
  ~LoginApp() {
    site.close();
    EXPECT_TRUE(engine::testing::step_until(t, [this] { return !busy(); }))
        << "a request never ended";
  }
  LoginApp(const LoginApp&) = delete;
  LoginApp& operator=(const LoginApp&) = delete;

  /// Releases the version answer and steps until the client has it.
  void answer_version(HttpReply reply) {
    site.release_version(std::move(reply));
    step_until([this] { return !world().has_resource<network::version::VersionCheckTask>(); });
  }
  /// Steps (giving the background requests time) until `done` holds.
  bool step_until(const std::function<bool()>& done) {
    return engine::testing::step_until(t, done);
  }

  // ---- input, through the input plugin as the window would feed it ----

  void type(std::string text) {
    engine::testing::type_text(world(), std::move(text));
    t.step();
  }
  /// Presses `keys` together in one frame, then lets them go.
  void keys(const std::vector<KeyCode>& keys) { engine::testing::tap_keys(t, keys); }
  void key(KeyCode k) { keys({k}); }
  /// Types into each field in turn, as typed text given to the focused one.
  void fill(const std::string& email, const std::string& password) {
    focus_on(email_input());
    if (!email.empty()) type(email);
    focus_on(password_input());
    if (!password.empty()) type(password);
  }

  // ---- what is on the screen ----

  template <class Marker>
  Entity one() {
    auto found = all<Marker>();
    return found.size() == 1 ? found.front() : Entity::null();
  }
  Entity email_input() { return one<game_ui::login::form::EmailField>(); }
  Entity password_input() { return one<game_ui::login::form::PasswordField>(); }
  void set_text(Entity input, std::string text) {
    world().get_mut<engine::ui::TextInputValue>(input).edit().text = std::move(text);
  }
  std::string text_of(Entity input) { return world().get<engine::ui::TextInputValue>(input)->text; }
  Entity focus() { return world().res<engine::ui::InputFocus>().get(); }
  void focus_on(Entity e) { world().res_mut<engine::ui::InputFocus>().edit().set(e); }
  std::optional<LoginPhase> phase() { return engine::current_state<LoginPhase>(world()); }
  std::optional<GameState> state() { return engine::current_state<GameState>(world()); }

  /// Every text under `root` (itself included), in tree order.
  std::vector<std::string> texts_under(Entity root) {
    std::vector<std::string> out;
    std::function<void(Entity)> walk = [&](Entity e) {
      if (const auto* text = world().get<engine::ui::UiText>(e)) out.push_back(text->text);
      if (const auto* kids = world().children(e))
        for (Entity k : *kids) walk(k);
    };
    walk(root);
    return out;
  }
  /// The title and the body of each open login error dialog, oldest first.
  std::vector<std::pair<std::string, std::string>> error_dialogs() {
    std::vector<std::pair<std::string, std::string>> out;
    for (Entity root : all<game_ui::login::form::LoginErrorModal>()) {
      const auto texts = texts_under(root);  // title, "Ok", then the body
      std::string body;
      for (std::size_t i = 1; i < texts.size(); ++i)
        if (texts[i] != "Ok") body = texts[i];
      out.emplace_back(texts.empty() ? "" : texts.front(), body);
    }
    return out;
  }

  LoginSite site;  // first: it outlives the app's requests
  engine::testing::TestApp t;

 private:
  bool busy() {
    return world().has_resource<network::version::VersionCheckTask>() ||
           world().has_resource<network::login::LoginTask>() ||
           world().has_resource<network::login::GameTokenTask>();
  }
};

}  // namespace login_tests
