/*
 * Runs the options window inside the whole game UI and checks what the player would see and what
 * is kept. A test builds an `OptionsApp`, opens the window with an event, clicks or sends a slider
 * change, and then reads components, the `Settings` resource and, for the toggles, the settings
 * file. Entities are found by their marker components, so the lookups need the window to be open.
 * Opening and slider changes are followed by a frame before the result is read.
 */
#include "game_ui/settings/window.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <engine/ui/slider.hpp>

#include "game_ui/settings/persistence.hpp"
#include "src/game_ui/toolkit_app.hpp"
#include "support/temp_dir.hpp"

namespace {

using engine::ui::Display;
using engine::ui::Node;
using engine::ui::UiText;
using game_ui::settings::persistence::serialize;
using game_ui::settings::state::Settings;
using namespace game_ui::settings::window;
using toolkit_tests::Entity;

/// The game's UI in the game; the options it starts with are `stored`, and
/// its settings file lies in the app's own folder.
struct OptionsApp {
  std::optional<toolkit_tests::ToolkitApp> app;

  explicit OptionsApp(std::optional<Settings> stored = std::nullopt) {
    app.emplace();
    // The stored options go in after the app is built and get a frame of their own, so the window
    // is later opened on these values. Without `stored` the app keeps the settings it started
    // with.
    if (stored) {
      world().insert_resource(*stored);
      app->t.step();
    }
  }
  std::filesystem::path file() {
    return world().res<game_ui::settings::persistence::SettingsPath>().path;
  }
  engine::World& world() { return app->world(); }
  const Settings& settings() { return world().res<Settings>(); }
  void open() {
    world().trigger(OpenOptionsWindow{});
    app->t.step();
  }
  // Null means that no options window is open; the closing test relies on this.
  Entity root() {
    for (auto [e, w] : world().query<Entity, const OptionsWindow>()) return e;
    return Entity::null();
  }
  // Gives the first entity whose component satisfies `matches`, or null. Callers pass the result
  // straight to `get` and dereference it, so a missing entity is not reported as a tidy failure.
  template <class C, class F>
  Entity find(F matches) {
    for (auto [e, c] : world().query<Entity, const C>())
      if (matches(c)) return e;
    return Entity::null();
  }
  Entity tab(std::uint8_t page) {
    return find<OptionsTab>([&](const OptionsTab& t) { return t.page == page; });
  }
  Entity tick(SettingKey key) {
    return find<ToggleTick>([&](const ToggleTick& t) { return t.key == key; });
  }
  /// The toggle row of `key`: the tick's box's parent.
  Entity row(SettingKey key) {
    const Entity box = world().get<engine::ChildOf>(tick(key))->parent;
    return world().get<engine::ChildOf>(box)->parent;
  }
  // Looks at the node's own style alone. A tick on a hidden page still counts as displayed,
  // because its parents are not consulted.
  bool displayed(Entity e) { return world().get<Node>(e)->style.display != Display::None; }
  Entity slider() {
    return find<KeyRepeatSlider>([](const KeyRepeatSlider&) { return true; });
  }
  std::string readout() {
    for (auto [marker, text] : world().query<const KeyRepeatReadout, const UiText>())
      return text.text;
    return {};
  }
};

TEST(OptionsWindow, OpensOnceOnTheInterfacePageWithTicksMatchingTheSettings) {
  Settings stored;
  stored.show_ping = false;
  stored.key_repeat_ms = 350;
  OptionsApp app(stored);
  app.open();
  // Taken after the first opening, so the comparison below shows that a second request neither
  // adds a window nor advances the modal order.
  const auto order = app.world().res<game_ui::modal::ModalOrder>().value;
  app.open();

  EXPECT_EQ(app.world().query<const OptionsWindow>().count(), 1U);
  EXPECT_EQ(app.world().res<game_ui::modal::ModalOrder>().value, order);
  // All three pages exist from the start, and switching changes their display style. A page
  // missing from the tree would break the lookup.
  for (std::uint8_t page = 0; page < 3; ++page) {
    const Entity node = app.find<OptionsPage>([&](const OptionsPage& p) { return p.page == page; });
    EXPECT_EQ(app.displayed(node), page == 0) << int{page};
  }
  EXPECT_FALSE(app.displayed(app.tick(SettingKey::ShowPing)));
  // `show_names` was not set above, so this tick shows the default, while the ping tick shows the
  // stored false.
  EXPECT_TRUE(app.displayed(app.tick(SettingKey::ShowNames)));
  EXPECT_EQ(app.world().get<engine::ui::Slider>(app.slider())->value, 350);
  EXPECT_EQ(app.readout(), "350 ms");
}

TEST(OptionsWindow, ATabShowsItsPageAndBrightensItsTitle) {
  OptionsApp app;
  app.open();
  app.app->click(app.tab(1));

  // The title is taken to be the tab's first child. The red channel alone tells bright (0.95) from
  // dim (0.5).
  const auto label_colour = [&](std::uint8_t page) {
    return app.world()
        .get<UiText>(app.world().get<engine::Children>(app.tab(page))->list.front())
        ->color.r;
  };
  EXPECT_FLOAT_EQ(label_colour(1), 0.95f);
  EXPECT_FLOAT_EQ(label_colour(0), 0.5f);
  EXPECT_FLOAT_EQ(label_colour(2), 0.5f);
  // A row's parent is its page: the ping row lies on page 0, now hidden, and the vsync row on the
  // page just opened.
  EXPECT_FALSE(
      app.displayed(app.world().get<engine::ChildOf>(app.row(SettingKey::ShowPing))->parent));
  EXPECT_TRUE(app.displayed(app.world().get<engine::ChildOf>(app.row(SettingKey::Vsync))->parent));
}

TEST(OptionsWindow, EveryToggleFlipsItsFlagWithAnyButtonAndTheFileFollows) {
  for (const auto& row : kToggleRows) {
    SCOPED_TRACE(std::string(row.label));
    // A fresh app for each row keeps an earlier flip, and its file, out of the next case.
    OptionsApp app;
    app.open();
    app.app->click(app.tab(row.page));
    const Settings before = app.settings();

    app.app->click(app.row(row.key));
    // The expected value is a full copy with one flag turned. Comparing whole structs also catches
    // a row that changes some other setting.
    Settings flipped = before;
    setting_flag(flipped, row.key) = !setting_flag(flipped, row.key);
    EXPECT_EQ(app.settings(), flipped);
    // The setting is checked right after the click, but the tick only after one more frame.
    app.app->t.step();
    EXPECT_EQ(app.displayed(app.tick(row.key)), setting_flag(flipped, row.key));
    EXPECT_EQ(support::read_file(app.file()), serialize(flipped));

    // A second click, now with the right button, must restore both the settings and the file to
    // the state before the first.
    app.app->click(app.row(row.key), engine::MouseButton::Right);
    EXPECT_EQ(app.settings(), before);
    EXPECT_EQ(support::read_file(app.file()), serialize(before));
  }
}

TEST(OptionsWindow, TheSliderStoresARoundedIntervalWithinItsRange) {
  struct Case {
    float value;
    std::uint16_t stored;
  };
  // Values outside 50 to 500 are clamped, and others rounded: 123.5 gives 124, 60.4 gives 60. NaN
  // and infinity both give 200. As the case before them leaves 60, this is neither the previous
  // value kept nor infinity clamped to 500.
  const Case cases[] = {
      {50, 50},
      {500, 500},
      {0, 50},
      {1000, 500},
      {123.5f, 124},
      {60.4f, 60},
      {std::numeric_limits<float>::quiet_NaN(), 200},
      {std::numeric_limits<float>::infinity(), 200},
  };
  OptionsApp app;
  app.open();
  app.app->click(app.tab(2));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    app.world().trigger_on(app.slider(), engine::ui::SliderValueChange{app.slider(), c.value});
    app.app->t.step();
    EXPECT_EQ(app.settings().key_repeat_ms, c.stored);
    EXPECT_EQ(app.readout(), fmt::format("{} ms", c.stored));
  }
}

TEST(OptionsWindow, TheThumbFollowsTheSlidersValue) {
  OptionsApp app;
  app.open();
  app.app->click(app.tab(2));
  const Entity thumb = app.world().get<engine::Children>(app.slider())->list.front();
  const auto left = [&] { return app.world().get<Node>(thumb)->style.left; };

  app.world().trigger_on(app.slider(), engine::ui::SliderValueChange{app.slider(), 50});
  app.app->t.step_frames(2);
  EXPECT_EQ(left(), engine::ui::px(0));

  app.world().trigger_on(app.slider(), engine::ui::SliderValueChange{app.slider(), 500});
  app.app->t.step_frames(2);
  // The far end is measured from the layout: the thumb's left edge stops at the track's width less
  // its own. A track of 100 with a thumb of 10 would give 90.
  const float track = app.app->computed(app.slider()).size.width;
  const float thumb_width = app.app->computed(thumb).size.width;
  EXPECT_EQ(left(), engine::ui::px(track - thumb_width));
  // Rules out an equality that holds only because both widths are zero, with the thumb never
  // having moved.
  EXPECT_GT(track - thumb_width, 0);
}

TEST(OptionsWindow, CloseEnterAndEscapeCloseItAndReopeningStartsOnTheFirstPage) {
  const engine::KeyCode keys[] = {engine::KeyCode::Escape, engine::KeyCode::Enter};
  OptionsApp app;
  for (const auto key : keys) {
    app.open();
    // Leaves the first page before closing, so the check after the loop shows that reopening
    // resets the page. The one app serves both keys, so the second turn also reopens a closed
    // window.
    app.app->click(app.tab(2));
    const Settings before = app.settings();
    app.app->keys({key});
    app.app->t.step();
    EXPECT_EQ(app.root(), Entity::null());
    EXPECT_EQ(app.settings(), before);
  }
  app.open();
  const Entity first = app.find<OptionsPage>([](const OptionsPage& p) { return p.page == 0; });
  EXPECT_TRUE(app.displayed(first));
}

}  // namespace
