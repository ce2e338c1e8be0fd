// The update-required dialog: the switch to its phase from every other one,
// its texts, and its button, which hands the download address to a fake
// browser (a script named by BROWSER that writes down its arguments) only
// when it is a plain web address.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/testing/wait.hpp>

#include "game_ui/button.hpp"
#include "game_ui/login/title.hpp"
#include "game_ui/style.hpp"
#include "network/login.hpp"
#include "network/version.hpp"
#include "screens_app.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace login_screens;
using game_ui::login::charlist::CharacterListDialog;
using game_ui::login::update_required::UpdateRequiredDialog;
using game_ui::modal::DialogButtonPressed;
using game_ui::modal::DialogResponse;
using network::version::VersionCheck;
namespace update = game_ui::login::update_required;

// The logger whose error lines the tests read back from LogCapture.
constexpr const char* kLog = "game_ui::login::update_required";

// The `?`, `=` and `&` are there on purpose: a shell would give `&` a meaning of its own, so an
// address that arrives whole shows that it was passed on as a single argument.
const VersionCheck kOutdated =
    VersionCheck::outdated("0.3.0", "https://velmoran.test/download?v=0.3.0&os=linux");

// A browser that appends its argument count and arguments, one per line,
// to a file, then exits.
class FakeBrowser {
 public:
  // Changes BROWSER for the whole process, so the object must exist before the button is pressed
  // and stay alive until the last read.
  FakeBrowser() {
    // The file does not exist until the script first runs; read() then finds nothing to open and
    // returns an empty list.
    out_ = dir_.path() / "opened";
    // Each run with one argument appends two lines, "1" and the address. Tests therefore wait for
    // 2 lines after one press and 4 after two.
    script_ = dir_.write(
        "browser",
        "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" +
            out_.string() + "'\n");
    ::chmod(script_.c_str(), 0755);
    // Only the first entry of the list is the browser.
    ::setenv("BROWSER", (script_ + ":/bin/false").c_str(), 1);
  }
  // Unset again so that later tests in the same process do not start a script whose directory is
  // gone.
  ~FakeBrowser() { ::unsetenv("BROWSER"); }

  /// The lines written so far, once `count` lines are there or at the time-out.
  std::vector<std::string> lines(std::size_t count) const {
    std::vector<std::string> out;
    (void)engine::testing::wait_until([&] {
      // The last reading is kept even when the wait times out, so the caller's comparison fails
      // with the lines that did arrive.
      out = read();
      return out.size() >= count;
    });
    return out;
  }
  std::vector<std::string> read() const {
    std::vector<std::string> out;
    std::ifstream in(out_);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  // Holds both the script and its output, so every FakeBrowser begins with an empty record.
  support::TempDir dir_;
  std::filesystem::path out_;
  std::string script_;
};

// The login screen at `phase`, then the check says outdated.
struct OutdatedScreen {
  // Entering the login screen lands in EnterGame, so only the other phases need a second move. The
  // character list is inserted first, so that it is there when CharacterList is entered.
  explicit OutdatedScreen(LoginPhase phase = LoginPhase::EnterGame) {
    app.t.insert_resource(network::login::CharacterList{});
    app.enter(GameState::LoginScreen);
    if (phase != LoginPhase::EnterGame) app.enter(phase);
  }
  // Takes three frames: route_to_update_required asks for the phase, the next frame makes the
  // transition and spawns the dialog, and the last one gives the button a place that
  // press_download can click.
  void go_outdated() {
    app.t.insert_resource(kOutdated);
    app.t.step();  // the request
    app.t.step();  // the transition
    app.t.step();  // laid out
  }
  // Gives the null entity unless exactly one dialog exists, so comparing the result with Entity{}
  // rules out a missing dialog and a duplicate alike.
  Entity root() {
    const auto roots = app.all<UpdateRequiredDialog>();
    return roots.size() == 1 ? roots.front() : Entity{};
  }
  // Needs a dialog that has been laid out. It has a single button, so the first one found is the
  // download button; at() throws if there is none.
  void press_download() {
    app.hover(app.find<game_ui::button::PanelButton>(root()).at(0));
    app.click_here();
  }
  ScreensApp app;
};

TEST(UpdateRequired, AnOutdatedClientLeavesEveryOtherPhase) {
  for (LoginPhase from : {LoginPhase::EnterGame, LoginPhase::LoadingCharacters,
                          LoginPhase::CharacterList, LoginPhase::EnteringGame}) {
    SCOPED_TRACE(fmt::format("{}", from));
    OutdatedScreen s(from);
    ASSERT_EQ(s.app.phase(), from);
    s.app.t.insert_resource(kOutdated);
    s.app.t.step();
    EXPECT_EQ(s.app.phase(), from) << "the request waits for the next transition";
    s.app.t.step();
    EXPECT_EQ(s.app.phase(), LoginPhase::UpdateRequired);
    EXPECT_EQ(s.app.all<UpdateRequiredDialog>().size(), 1u);
    // Matters when starting from CharacterList, where leaving the phase has to remove the list's
    // dialog.
    EXPECT_TRUE(s.app.all<CharacterListDialog>().empty());
    EXPECT_TRUE(s.app.all<game_ui::login::title::LoginSpinner>().empty()) << "no longer busy";
    EXPECT_EQ(s.app.all<game_ui::login::title::LoginBackdrop>().size(), 1u);
    // The outdated check is still in the world during these frames, so the routing must not enter
    // the phase again and spawn another dialog.
    s.app.t.step_frames(3);
    EXPECT_EQ(s.app.phase(), LoginPhase::UpdateRequired) << "there is no way out";
    EXPECT_EQ(s.app.all<UpdateRequiredDialog>().size(), 1u) << "and no second dialog";
  }
}

TEST(UpdateRequired, OnlyAnOutdatedCheckOnTheLoginScreenLeadsThere) {
  for (const VersionCheck& check :
       {VersionCheck{}, VersionCheck{VersionCheck::Kind::Current, {}, {}},
        VersionCheck{VersionCheck::Kind::Unreachable, {}, {}}}) {
    SCOPED_TRACE(fmt::format("{}", check));
    OutdatedScreen s;
    s.app.t.insert_resource(check);
    s.app.t.step_frames(3);
    EXPECT_EQ(s.app.phase(), LoginPhase::EnterGame);
  }
  // Connecting has no login phase to move.
  ScreensApp app;
  // LoginPhase exists only under GameState::LoginScreen, and the routing system runs only there,
  // so the same outdated check changes nothing here.
  app.enter(GameState::Connecting);
  app.t.insert_resource(kOutdated);
  app.t.step_frames(3);
  EXPECT_FALSE(app.phase());
  EXPECT_TRUE(app.all<UpdateRequiredDialog>().empty());
}

TEST(UpdateRequired, NamesBothVersionsAndTheAddress) {
  OutdatedScreen s;
  s.go_outdated();
  std::vector<std::string> texts;
  for (Entity e : s.app.find<engine::ui::UiText>(s.root())) {
    const auto& text = *s.app.world().get<engine::ui::UiText>(e);
    texts.push_back(text.text);
    // Only the message starts with this word, so the small grey style is not demanded of the title
    // or the button.
    if (text.text.starts_with("Velmoran")) {
      EXPECT_EQ(text.size, 11);
      EXPECT_EQ(text.weight, engine::text::FontWeight::Normal);
      EXPECT_EQ(text.color, game_ui::style::kLabelGrey);
    }
  }
  EXPECT_THAT(texts, ::testing::ElementsAre(
                         "Update Required",
                         "Velmoran 0.3.0 is required; this is 0.2.0.\n"
                         "Download it from https://velmoran.test/download?v=0.3.0&os=linux",
                         "Open download page"));
  const auto& marker = *s.app.world().get<game_ui::modal::ModalDialogRoot>(s.root());
  // The default response is what Enter sends, here the same as a click on the button; without a
  // cancel response Escape has nothing to send.
  EXPECT_EQ(marker.default_response, DialogResponse::custom_of("download"));
  EXPECT_FALSE(marker.has_cancel);
}

TEST(UpdateRequired, TheButtonOpensTheAddressAsTheBrowsersOnlyArgument) {
  FakeBrowser browser;
  OutdatedScreen s;
  s.go_outdated();
  s.press_download();
  EXPECT_THAT(browser.lines(2), ::testing::ElementsAre("1", kOutdated.download_url));
  // Enter presses it too; each press opens the page again, and the dialog stays.
  s.app.keys({engine::KeyCode::Enter});
  // The record grows with each run, so the first press's two lines come again before the new ones.
  EXPECT_THAT(browser.lines(4),
              ::testing::ElementsAre("1", kOutdated.download_url, "1", kOutdated.download_url));
  EXPECT_NE(s.root(), Entity{});
  EXPECT_EQ(s.app.phase(), LoginPhase::UpdateRequired);
}

TEST(UpdateRequired, EscapeAndOtherDialogsDownloadButtonsDoNothing) {
  FakeBrowser browser;
  OutdatedScreen s;
  s.go_outdated();
  // Recording starts before the key press, so an answer sent by Escape would be caught.
  const auto seen = s.app.record<DialogButtonPressed>();
  s.app.keys({engine::KeyCode::Escape});
  EXPECT_TRUE(seen->empty());
  // A bare entity is enough to stand for another dialog, since the event only names a root.
  const Entity other = s.app.world().spawn_empty();
  // Each of the three events is wrong in one point: the root, the response, and a name that merely
  // begins with "download".
  s.app.world().trigger(DialogButtonPressed{DialogResponse::custom_of("download"), other});
  s.app.world().trigger(DialogButtonPressed{DialogResponse::ok(), s.root()});
  s.app.world().trigger(DialogButtonPressed{DialogResponse::custom_of("downloads"), s.root()});
  // A real press afterwards shows that nothing before it reached the browser.
  s.press_download();
  EXPECT_THAT(browser.lines(2), ::testing::ElementsAre("1", kOutdated.download_url));
  // lines(2) returns as soon as two lines are there. The pause gives a wrongly started second
  // browser time to write before the final count.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(browser.read().size(), 2u);
}

TEST(UpdateRequired, RefusesAddressesThatAreNotPlainWebAddresses) {
  // Letter case in the scheme does not matter, but a host must follow it, and control characters,
  // spaces and non-ASCII bytes are refused. The zero-byte case passes its length, 24, because
  // without it the string would end after 22 characters as a plain, accepted address.
  const struct {
    std::string url;
    bool web;
  } cases[] = {
      {"https://velmoran.test/download", true},
      {"http://127.0.0.1:8080/get?v=1&x=$(id)", true},
      {"HTTPS://velmoran.test", true},
      {"javascript:alert(1)", false},
      {"/download/velmoran.tar.gz", false},
      {"velmoran.test/download", false},
      {"file:///etc/passwd", false},
      {"ftp://velmoran.test/", false},
      {"https://velmoran.test/\x1b[2Jdownload", false},
      {"https://velmoran.test/a\nb", false},
      {std::string("https://velmoran.test/\0x", 24), false},
      {"https://velmoran.test/a b", false},
      {"https://velmoran.test/caf\xc3\xa9", false},
      {"https://", false},
      {"https:///path", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.url));
    EXPECT_EQ(update::is_web_address(c.url), c.web);
  }

  // Through the dialog: one error line, nothing started, the dialog stays.
  for (const auto& c : cases) {
    // Accepted addresses would start the browser; the tests above cover that path.
    if (c.web) continue;
    SCOPED_TRACE(::testing::PrintToString(c.url));
    FakeBrowser browser;
    support::LogCapture log;
    OutdatedScreen s;
    s.app.t.insert_resource(VersionCheck::outdated("0.3.0", c.url));
    s.app.t.step_frames(3);
    s.press_download();
    const auto errors = log.texts(kLog, spdlog::level::err);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("not an http or https address"));
    // The case with "a\nb" is the one that could split the message in two.
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << "the address cannot break the log line";
    EXPECT_NE(s.root(), Entity{});
    // Leaves time for a browser started by mistake to write its lines before the record is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(browser.read().empty());
  }
}

TEST(UpdateRequired, ABrowserThatCannotStartIsOnlyLogged) {
  ::setenv("BROWSER", "/nonexistent/browser", 1);
  support::LogCapture log;
  OutdatedScreen s;
  s.go_outdated();
  s.press_download();
  ::unsetenv("BROWSER");
  // The reason is the system's text for a missing file, so a failed start must be reported back to
  // the process that asked for it. The dialog stays open and can be used again.
  EXPECT_THAT(log.texts(kLog, spdlog::level::err),
              ::testing::ElementsAre("could not open " + kOutdated.download_url +
                                     " in a browser: No such file or directory"));
  EXPECT_NE(s.root(), Entity{});
  EXPECT_EQ(s.app.phase(), LoginPhase::UpdateRequired);
}

TEST(UpdateRequired, TheBrowserProgramComesFromTheFirstEntryOfBrowser) {
  // Entries are separated by colons and only the first counts. ":firefox" has an empty first entry
  // and falls back to xdg-open instead of moving on to firefox.
  const struct {
    // nullopt means that the variable is not set at all, which differs from being set to an empty
    // value.
    std::optional<std::string> browser;
    std::string program;
  } cases[] = {
      {std::nullopt, "xdg-open"}, {"", "xdg-open"},
      {"firefox", "firefox"},     {"/opt/web/browser:firefox:chromium", "/opt/web/browser"},
      {":firefox", "xdg-open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.browser.value_or("(unset)"));
    if (c.browser) {
      ::setenv("BROWSER", c.browser->c_str(), 1);
    } else {
      ::unsetenv("BROWSER");
    }
    EXPECT_EQ(update::browser_program(), c.program);
  }
  ::unsetenv("BROWSER");
}

TEST(UpdateRequired, TheBrowserIsReapedWhenItEnds) {
  FakeBrowser browser;
  const auto pid = update::start_browser("https://velmoran.test/");
  ASSERT_TRUE(pid) << pid.error().message();
  // Two lines prove that the script really ran, so the process vanishing afterwards means that it
  // ended and was collected.
  ASSERT_EQ(browser.lines(2).size(), 2u);
  // A zombie still answers signal 0; a reaped child is gone.
  EXPECT_TRUE(engine::testing::wait_until([&] { return ::kill(*pid, 0) == -1 && errno == ESRCH; }));
}

}  // namespace
