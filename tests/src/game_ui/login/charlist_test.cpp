// The character list: what it shows, double clicks timed to the edge of the
// 0.4 s window, the arrows, the modal keys, the empty list, and the way out
// to the game token or back to the sign-in form.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/time/time.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/pointer.hpp>

#include "core/session.hpp"
#include "game_ui/button.hpp"
#include "network/login.hpp"
#include "network/login_systems.hpp"
#include "screens_app.hpp"

namespace {

using namespace login_screens;
using engine::KeyCode;
using engine::MouseButton;
using game_ui::login::PendingLoginPhase;
using game_ui::login::charlist::CharacterListDialog;
using game_ui::login::charlist::CharacterRow;
using game_ui::login::charlist::ConfirmCharacter;
using game_ui::login::charlist::LastClick;
using network::login::CharacterList;
using network::login::CharacterSummary;
using network::login::GenerateLoginToken;

// The ids differ from the row indexes, so passing an index where an id belongs shows up at once:
// row 1 must give 22.
const std::vector<CharacterSummary> kThree = {
    {.id = 11, .name = "Ann", .level = 8, .vocation = "Knight"},
    {.id = 22, .name = "Bo", .level = 120, .vocation = "Sorcerer"},
    {.id = 33, .name = "Cy", .level = 1, .vocation = "None"},
};

const engine::ui::Color kSelected{0.25f, 0.32f, 0.45f, 1};

// Adding 0.5 rounds to the nearest nanosecond, since the cast alone would cut off a product that
// falls just short of a whole number. This holds for times of zero or more.
std::chrono::nanoseconds at(double seconds) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9 + 0.5));
}

// The app on the login screen with the list open, as after a sign-in.
struct ListScreen {
  // The order matters: the characters are stored before the phase is entered, because the list is
  // built from them. The recorders come last, so they hold only what happens once the list is
  // open.
  void open(std::vector<CharacterSummary> characters = kThree) {
    app.t.insert_resource(
        CharacterList{.characters = std::move(characters), .session_token = "session"});
    app.enter(GameState::LoginScreen);
    app.enter(LoginPhase::CharacterList);
    app.t.step();  // laid out
    tokens = app.record<GenerateLoginToken>();
    confirms = app.record<ConfirmCharacter>();
  }

  // Gives a default Entity unless exactly one list is open, so a doubled dialog fails the tests
  // just as a missing one does.
  Entity root() {
    const auto roots = app.all<CharacterListDialog>();
    return roots.size() == 1 ? roots.front() : Entity{};
  }
  // Needs exactly one open list, since the result is dereferenced unchecked. The reference points
  // into the dialog's component, so it must not be kept past a play or a cancel.
  const CharacterListDialog& dialog() { return *app.world().get<CharacterListDialog>(root()); }
  std::vector<Entity> rows() { return app.find<CharacterRow>(root()); }

  // A primary (or other) click on row `index` landing exactly at `seconds`
  // of the clock: the pointer moves there first when it is not there yet,
  // then the click's frame is stretched to end at that time.
  void click_row_at(std::size_t index, double seconds, MouseButton button = MouseButton::Left) {
    if (hovered != index) {
      app.hover(rows().at(index));
      hovered = index;
    }
    // Read after the hover, so that any time spent moving the pointer is already in it.
    const auto now = app.world().res<engine::Time>().elapsed();
    // The click's frame needs a length above zero. A failed ASSERT leaves only this helper, and
    // the calling test carries on.
    ASSERT_LT(now, at(seconds)) << "the clock is already past " << seconds;
    const auto frame = app.t.frame_length();
    // With the clock at 2.1 and a target of 2.5, this frame lasts 0.4 s. The usual length is put
    // back afterwards so that later steps are not stretched.
    app.t.set_frame_length(at(seconds) - now);
    app.click_here(button);
    app.t.set_frame_length(frame);
  }

  std::vector<std::uint32_t> token_ids() {
    std::vector<std::uint32_t> ids;
    for (const auto& t : *tokens) ids.push_back(t.character_id);
    return ids;
  }

  ScreensApp app;
  // The row under the pointer, with SIZE_MAX for none, so the first click hovers. Only
  // click_row_at updates it: moving the pointer in another way and then clicking the same row
  // would skip the hover.
  std::size_t hovered = SIZE_MAX;
  // Null until open() runs or a test sets it, so token_ids() must not be called before that.
  std::shared_ptr<std::vector<GenerateLoginToken>> tokens;
  std::shared_ptr<std::vector<ConfirmCharacter>> confirms;
};

TEST(CharacterList, ShowsOneRowPerCharacterWithTheFirstSelected) {
  ListScreen s;
  // Inserted before the list opens, to see that opening removes it.
  s.app.t.insert_resource(PendingLoginPhase{LoginPhase::CharacterList});
  s.open();
  ASSERT_NE(s.root(), Entity{});
  EXPECT_FALSE(s.app.world().has_resource<PendingLoginPhase>())
      << "the list has used the pending phase";

  std::vector<std::string> texts;
  for (Entity e : s.app.find<engine::ui::UiText>(s.root()))
    texts.push_back(s.app.world().get<engine::ui::UiText>(e)->text);
  // The order counts too: title, rows, Ok, Cancel. Other tests rely on it when they take panel
  // button 0 as Ok and 1 as Cancel.
  EXPECT_THAT(texts, ::testing::ElementsAre("Select Character", "Ann (8) \u2014 Knight",
                                            "Bo (120) \u2014 Sorcerer", "Cy (1) \u2014 None", "Ok",
                                            "Cancel"));

  const auto r = s.rows();
  ASSERT_EQ(r.size(), 3u);
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(s.app.world().get<CharacterRow>(r[i])->index, i);
    const auto want = i == 0 ? kSelected : engine::ui::Color::transparent();
    EXPECT_EQ(s.app.world().get<engine::ui::BackgroundColor>(r[i])->color, want) << "row " << i;
  }
  EXPECT_EQ(s.dialog().selected, 0u);
  EXPECT_FALSE(s.dialog().last_click);
}

TEST(CharacterList, DoubleClicksPlayOnlyWithinFourTenthsOfASecond) {
  // Times are chosen so that the 32-bit clock readings differ by what the
  // name says: 2.9f - 2.5f is just above 0.4, 2.89f - 2.5f just below.
  struct Click {
    std::size_t row;
    double seconds;
  };
  // A click that comes too late is remembered in its turn: after 2.5 and 2.9, the one at 3.29 is
  // 0.39 s from the second and plays. A click on another row also replaces the memory: row 2 at
  // 2.7 and again at 2.9 plays 33.
  const struct {
    const char* name;
    std::vector<Click> clicks;
    std::vector<std::uint32_t> played;
    std::size_t selected;
  } cases[] = {
      {"0.39 s apart plays", {{1, 2.5}, {1, 2.89}}, {22}, 1},
      {"0.4 s apart only selects", {{1, 2.5}, {1, 2.9}}, {}, 1},
      {"the second click starts a new window", {{1, 2.5}, {1, 2.9}, {1, 3.29}}, {22}, 1},
      {"row A then row B selects B", {{0, 2.5}, {2, 2.7}}, {}, 2},
      {"a third click on B within the window plays B", {{0, 2.5}, {2, 2.7}, {2, 2.9}}, {33}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListScreen fresh;
    fresh.open();
    // Every click must reach its row.
    auto reached = std::make_shared<std::size_t>(0);
    for (Entity row : fresh.rows())
      fresh.app.world().observe<engine::ui::Pointer<engine::ui::Click>>(
          row,
          [reached](World&, engine::On<engine::ui::Pointer<engine::ui::Click>>&) { ++*reached; });
    // Kept from the start, because root() gives nothing once a play has closed the list.
    const Entity dialog_root = fresh.root();
    std::size_t selected = SIZE_MAX;
    for (const Click& click : c.clicks) {
      fresh.click_row_at(click.row, click.seconds);
      // After a play the dialog may be gone. `selected` then keeps the value read after the click
      // before.
      if (fresh.app.world().alive(dialog_root))
        selected = fresh.app.world().get<CharacterListDialog>(dialog_root)->selected;
    }
    // Without this, clicks that missed their row would make the cases expecting no play pass for
    // the wrong reason.
    EXPECT_EQ(*reached, c.clicks.size());
    EXPECT_EQ(fresh.token_ids(), c.played);
    EXPECT_EQ(fresh.confirms->size(), c.played.size());
    EXPECT_EQ(selected, c.selected);
  }
}

TEST(CharacterList, APlayForgetsTheClickSoAThirdClickStartsAfresh) {
  // The list closes in the frame of the play, so look at it the moment the
  // play is asked for.
  ListScreen s;
  s.open();
  auto seen = std::make_shared<std::vector<CharacterListDialog>>();
  // Copies each dialog while the confirmation is being triggered. The remembered click must
  // therefore be cleared before ConfirmCharacter is sent, not when the list closes.
  s.app.world().add_observer<ConfirmCharacter>([seen](World& world, engine::On<ConfirmCharacter>&) {
    for (auto [dialog] : world.query<const CharacterListDialog>()) seen->push_back(dialog);
  });
  s.click_row_at(1, 2.5);
  s.click_row_at(1, 2.6);
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ(seen->front().selected, 1u);
  EXPECT_FALSE(seen->front().last_click);
}

TEST(CharacterList, OnlyThePrimaryButtonClicks) {
  ListScreen s;
  s.open();
  // Three clicks on one row, each 0.1 s apart, would select row 2 and play it if these buttons
  // counted.
  s.click_row_at(2, 2.5, MouseButton::Right);
  s.click_row_at(2, 2.6, MouseButton::Middle);
  s.click_row_at(2, 2.7, MouseButton::Right);
  EXPECT_EQ(s.dialog().selected, 0u);
  EXPECT_FALSE(s.dialog().last_click);
  EXPECT_TRUE(s.tokens->empty());
}

TEST(CharacterList, ArrowsMoveTheSelectionWithoutWrapping) {
  const struct {
    const char* name;
    // Each inner list is pressed within one frame, and the outer list runs through them in order.
    std::vector<std::vector<KeyCode>> presses;
    std::size_t selected;
  } cases[] = {
      {"up on the first row stays", {{KeyCode::ArrowUp}}, 0},
      {"down moves one row", {{KeyCode::ArrowDown}}, 1},
      {"down on the last row stays",
       {{KeyCode::ArrowDown}, {KeyCode::ArrowDown}, {KeyCode::ArrowDown}},
       2},
      {"down then up comes back",
       {{KeyCode::ArrowDown}, {KeyCode::ArrowDown}, {KeyCode::ArrowUp}},
       1},
      {"up wins over down in one frame",
       {{KeyCode::ArrowDown}, {KeyCode::ArrowDown, KeyCode::ArrowUp}},
       0},
      {"other keys do nothing", {{KeyCode::ArrowRight}, {KeyCode::ArrowLeft}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListScreen fresh;
    fresh.open();
    for (const auto& keys : c.presses) {
      // Sent as raw key events so that two keys can go down in the same frame. The releases get a
      // frame of their own, which makes a repeated arrow a new press and not a held key.
      for (KeyCode k : keys)
        fresh.app.send(engine::KeyboardInput{k, engine::ButtonState::Pressed, false});
      fresh.app.t.step();
      for (KeyCode k : keys)
        fresh.app.send(engine::KeyboardInput{k, engine::ButtonState::Released, false});
      fresh.app.t.step();
    }
    EXPECT_EQ(fresh.dialog().selected, c.selected);
    const auto r = fresh.rows();
    for (std::size_t i = 0; i < r.size(); ++i) {
      const auto want = i == c.selected ? kSelected : engine::ui::Color::transparent();
      EXPECT_EQ(fresh.app.world().get<engine::ui::BackgroundColor>(r[i])->color, want)
          << "row " << i;
    }
    EXPECT_TRUE(fresh.tokens->empty());
  }
}

// The arrow moves the selection to row 2, but the remembered click stays on row 1 at 2.5. A click
// there at 2.8 is 0.3 s later and plays 22, although row 2 was the selected one.
TEST(CharacterList, ArrowsKeepTheLastClick) {
  ListScreen s;
  s.open();
  s.click_row_at(1, 2.5);
  s.app.keys({KeyCode::ArrowDown});
  EXPECT_EQ(s.dialog().selected, 2u);
  EXPECT_EQ(s.dialog().last_click, (LastClick{1, 2.5f}));
  s.click_row_at(1, 2.8);
  EXPECT_EQ(s.token_ids(), std::vector<std::uint32_t>{22});
}

TEST(CharacterList, EnterPlaysTheSelectedCharacter) {
  ListScreen s;
  s.open();
  s.app.keys({KeyCode::Enter});
  EXPECT_EQ(s.token_ids(), std::vector<std::uint32_t>{11});
  // An ASSERT, since the next line reads the resource and has nothing to read if it is missing.
  ASSERT_TRUE(s.app.world().has_resource<core::session::ActiveCharacter>());
  EXPECT_EQ(s.app.world().res<core::session::ActiveCharacter>().id, 11u);
  EXPECT_EQ(s.app.phase(), LoginPhase::EnteringGame);
  EXPECT_TRUE(s.app.all<CharacterListDialog>().empty()) << "leaving the phase closes the list";
  EXPECT_TRUE(s.app.all<CharacterRow>().empty());
}

TEST(CharacterList, OkPlaysAndReplacesTheActiveCharacter) {
  ListScreen s;
  // A character left from earlier, which the play must overwrite with 22 and not keep.
  s.app.t.insert_resource(core::session::ActiveCharacter{99});
  s.open();
  s.app.keys({KeyCode::ArrowDown});
  s.app.hover(s.app.find<game_ui::button::PanelButton>(s.root()).at(0));
  s.app.click_here();
  EXPECT_EQ(s.token_ids(), std::vector<std::uint32_t>{22});
  EXPECT_EQ(s.app.world().res<core::session::ActiveCharacter>().id, 22u);
  // The token and the active character are there right after the click, but the phase is checked
  // only after one more frame.
  s.app.t.step();
  EXPECT_EQ(s.app.phase(), LoginPhase::EnteringGame);
}

TEST(CharacterList, CancelAndEscapeGoBackToTheForm) {
  for (const bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "Escape" : "Cancel");
    ListScreen fresh;
    fresh.open();
    if (by_key) {
      fresh.app.keys({KeyCode::Escape});
    } else {
      fresh.app.hover(fresh.app.find<game_ui::button::PanelButton>(fresh.root()).at(1));
      fresh.app.click_here();
      fresh.app.t.step();
    }
    EXPECT_EQ(fresh.app.phase(), LoginPhase::EnterGame);
    EXPECT_TRUE(fresh.app.all<CharacterListDialog>().empty());
    EXPECT_TRUE(fresh.tokens->empty());
    // Going back must not leave a chosen character behind, even though a row was selected the
    // whole time.
    EXPECT_FALSE(fresh.app.world().has_resource<core::session::ActiveCharacter>());
  }
}

TEST(CharacterList, AnEmptyListOnlyLetsThePlayerGoBack) {
  ListScreen s;
  s.open({});
  ASSERT_NE(s.root(), Entity{});
  EXPECT_TRUE(s.rows().empty());
  s.app.keys({KeyCode::ArrowDown});
  s.app.keys({KeyCode::ArrowUp});
  s.app.keys({KeyCode::Enter});
  // The selection stays at 0 with no row 0 to point at, so `selected` is not always a valid index
  // and needs a bounds check before use.
  EXPECT_EQ(s.dialog().selected, 0u);
  EXPECT_EQ(s.confirms->size(), 1u) << "Enter still asks";
  EXPECT_TRUE(s.tokens->empty()) << "but there is nobody to play";
  EXPECT_EQ(s.app.phase(), LoginPhase::CharacterList);
  s.app.keys({KeyCode::Escape});
  EXPECT_EQ(s.app.phase(), LoginPhase::EnterGame);
}

TEST(CharacterList, ConfirmationsOutsideOneOpenListAreIgnored) {
  ListScreen s;
  s.app.t.insert_resource(CharacterList{.characters = kThree, .session_token = "session"});
  s.app.enter(GameState::LoginScreen);
  // open() is not used here, so the recorder is attached by hand.
  s.tokens = s.app.record<GenerateLoginToken>();
  // The characters are stored and the login screen is up, but the phase is still EnterGame and no
  // list is open. Stored characters alone must not be enough to play one.
  s.app.world().trigger(ConfirmCharacter{});
  s.app.t.step();
  EXPECT_TRUE(s.tokens->empty());
  EXPECT_EQ(s.app.phase(), LoginPhase::EnterGame);
}

TEST(CharacterList, ReopeningStartsAtTheFirstRowWithNoRememberedClick) {
  ListScreen s;
  s.open();
  s.click_row_at(2, 2.5);
  s.app.keys({KeyCode::Escape});
  ASSERT_EQ(s.app.phase(), LoginPhase::EnterGame);
  // The stored characters are still there from open(), so entering the phase again is enough to
  // build a new list.
  s.app.enter(LoginPhase::CharacterList);
  ASSERT_NE(s.root(), Entity{});
  EXPECT_EQ(s.dialog().selected, 0u);
  EXPECT_FALSE(s.dialog().last_click);
  // The selection is checked as soon as the list exists, the row's colour only after a frame.
  s.app.t.step();
  EXPECT_EQ(s.app.world().get<engine::ui::BackgroundColor>(s.rows().at(0))->color, kSelected);
}

// However many characters and however long their names, the list keeps to
// its dialog and the dialog to the window: the list scrolls, by the wheel
// and to keep the selected row in view, and every row is one line.
TEST(CharacterList, ManyRowsAndLongNamesKeepToTheDialog) {
  std::vector<CharacterSummary> many;
  for (std::uint32_t i = 0; i < 200; ++i)
    many.push_back({.id = i, .name = "Char " + std::to_string(i), .level = 1, .vocation = "None"});
  many[1].name = std::string(300, 'W');
  ListScreen s;
  s.open(many);
  const auto r = s.rows();
  ASSERT_EQ(r.size(), 200u);
  const Entity list = s.app.world().parent(r[0]);
  // Computed anew at each call, so it follows the layout after every scroll.
  const auto box = [&] { return s.app.computed(list).rect(); };
  // True only when the row is in view from top to bottom; a row cut off at either edge counts as
  // outside.
  const auto inside = [&](Entity row) {
    const auto rect = s.app.computed(row).rect();
    return rect.min.y >= box().min.y && rect.max.y <= box().max.y;
  };

  const auto dialog = s.app.computed(s.root()).rect();
  EXPECT_GE(dialog.min.y, 0);
  EXPECT_LE(dialog.max.y, 600);
  EXPECT_LE(box().height(), game_ui::login::charlist::kListHeight);
  // A name of 300 letters would make its row taller if it wrapped, so equal heights show that it
  // did not.
  EXPECT_EQ(s.app.computed(r[1]).size.height, s.app.computed(r[0]).size.height) << "one line";
  const Entity long_text = s.app.world().children(r[1])->list.at(0);
  EXPECT_LE(s.app.computed(long_text).rect().max.x, s.app.computed(r[1]).rect().max.x);
  EXPECT_LE(s.app.computed(r[1]).rect().max.x, dialog.max.x);

  // The wheel moves the list and stops at its start.
  s.app.hover(r[0]);
  s.app.send(engine::MouseWheel{engine::MouseScrollUnit::Line, 0, -2});
  s.app.t.step_frames(2);
  EXPECT_FALSE(inside(r[0]));
  // Scrolls back 5 lines after only 2 forward, so the list has to stop at its start instead of
  // running 3 lines past it.
  s.app.send(engine::MouseWheel{engine::MouseScrollUnit::Line, 0, 5});
  s.app.t.step_frames(2);
  EXPECT_TRUE(inside(r[0]));

  // The arrows bring the selected row into view, down and back up.
  for (int i = 0; i < 40; ++i) s.app.keys({KeyCode::ArrowDown});
  s.app.t.step();
  EXPECT_EQ(s.dialog().selected, 40u);
  EXPECT_TRUE(inside(r[40]));
  // Row 0 being out of view shows that the list really scrolled, and that row 40 did not simply
  // fit in the box from the start.
  EXPECT_FALSE(inside(r[0]));
  for (int i = 0; i < 40; ++i) s.app.keys({KeyCode::ArrowUp});
  s.app.t.step();
  EXPECT_EQ(s.dialog().selected, 0u);
  EXPECT_TRUE(inside(r[0]));
}

}  // namespace
