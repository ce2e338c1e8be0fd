/*
 * Runs the whole headless client and checks the status lines shown over the game view: their look,
 * place, lifetime, replacement and removal. A test builds a Screen, enters a game state, triggers
 * ShowTextMessage events and steps frames, then reads the resulting line entities back from the
 * world. Lines are children of the one text root, and their place and wrap width follow from the
 * size of the one game view. Placement and ageing run in the game state, so most tests enter it
 * before they show a line.
 */
#include "core/text_messages.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ecs/query.hpp>
#include <engine/render/components.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/run_system.hpp>
#include <engine/transform/transform.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <text_outline/component.hpp>

#include "camera.hpp"
#include "core/game_state.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/game_overlay.hpp"
#include "network/events.hpp"
#include "overlay.hpp"
#include "src/headless_client.hpp"

namespace {

using namespace std::chrono_literals;
using client_tests::HeadlessClient;
using core::GameState;
using core::text::TextMessage;
using core::text::TextMessageType;
using engine::Entity;
using engine::render::Color;
using engine::render::Text2d;

// Shared by the tests through Screen::show, which turns the event into a trigger on its world.
network::events::ShowTextMessage show(std::string text, TextMessageType type) {
  network::events::ShowTextMessage event;
  event.text = std::move(text);
  event.message_type = type;
  return event;
}

// What a shown line looks like from outside.
struct Line {
  std::string text;
  TextMessageType type;
  // Compares text and type, so that two vectors of lines are equal only when their order matches
  // as well.
  friend bool operator==(const Line&, const Line&) = default;
};

// Lets a failed comparison print readable lines. The {:?} format quotes and escapes the text,
// which makes empty text or stray spaces visible.
std::ostream& operator<<(std::ostream& os, const Line& line) {
  return os << fmt::format("{}:{:?}", line.type, line.text);
}

// The whole client with a game-view node of `width` x `height` logical
// pixels in a window of `scale_factor`.
struct Screen {
  // Declared before view, because the constructor body reaches the world through it to spawn the
  // view.
  HeadlessClient client;
  Entity view;

  // The viewport and the view node are put in place before the first frame runs, so the layout
  // already has both when the client reaches the login screen. The defaults give a view bottom
  // edge at -220.
  explicit Screen(float width = 600, float height = 440, float scale_factor = 1) {
    world().insert_resource(engine::ui::UiViewport{{1280, 720}, scale_factor});
    view = world().spawn(node(width, height), game_ui::game_overlay::GameViewport{});
    // The end of the asset loading moves to the login screen whatever the
    // state, so it must be over before a test enters the game.
    EXPECT_TRUE(
        engine::testing::step_until(client.t, [&] { return state() == GameState::LoginScreen; }));
  }

  // Dereferenced without a check: the client must already hold a GameState, which it does from the
  // constructor's wait onwards.
  GameState state() { return *engine::current_state<GameState>(world()); }

  // Fills in the style alone. The size used for placing lines is worked out from it as frames run,
  // so a test that changes the node must step before it looks at the lines.
  static engine::ui::Node node(float width, float height) {
    engine::ui::Node n;
    n.style.width = engine::ui::Length::px(width);
    n.style.height = engine::ui::Length::px(height);
    return n;
  }

  engine::World& world() { return client.world(); }
  // Does more than set a value: frames have run in the new state when it returns. Tests rely on
  // this by reading placed or removed lines straight after it, without a step of their own.
  void enter(GameState state) {
    client.keep_own_game_view();
    client.enter(state);
  }
  void show(std::string text, TextMessageType type) {
    // The leading :: picks the free function that builds the event; a plain show would find this
    // member instead.
    world().trigger(::show(std::move(text), type));
  }
  // Expects exactly one root in the world, so it must not be called once a test has removed the
  // root or added more.
  Entity root() { return client.single<overlay::ViewportTextRoot>(); }

  // Gives a copy of the entity ids, which stays usable for checks after the lines themselves are
  // gone.
  std::vector<Entity> line_entities() {
    return world().query<Entity>(engine::With<TextMessage>{}).entities();
  }

  // Follows the order of the query, which the tests compare with the order in which the lines were
  // spawned.
  std::vector<Line> lines() {
    std::vector<Line> out;
    for (auto [message, text] : world().query<const TextMessage, const Text2d>())
      out.push_back({text.text, message.message_type});
    return out;
  }

  // The one line of `type`, or null.
  Entity line_of(TextMessageType type) {
    for (auto [entity, message] : world().query<Entity, const TextMessage>())
      if (message.message_type == type) return entity;
    return Entity::null();
  }
};

TEST(ScreenMessages, EachTypeHasItsColourPlaceAndLook) {
  struct Case {
    const char* name;
    TextMessageType type;
    float scale_factor;
    Color color;
    float top;  // local height of the text's top under the root
  };
  // The node is 600 x 440 logical pixels in both windows: 480 units across
  // make the view 440 logical pixels high, so its bottom edge is at -220.
  const Case cases[] = {
      {"refusal", TextMessageType::ActionDenied, 1, Color::white(), -200},
      {"look", TextMessageType::Look, 1, Color{0, 188.0f / 255.0f, 0, 1}, 0},
      {"server line", TextMessageType::ServerMessage, 1, Color::white(), 0},
      {"refusal, dense display", TextMessageType::ActionDenied, 2, Color::white(), -200},
      {"look, dense display", TextMessageType::Look, 2, Color{0, 188.0f / 255.0f, 0, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen(600, 440, c.scale_factor);
    auto& w = screen.world();
    screen.enter(GameState::InGame);
    screen.show("You can't go there", c.type);
    // The event creates the line; this frame gives it its place and wrap width, which are read
    // below.
    screen.client.t.step();

    const Entity line = screen.line_of(c.type);
    // Ends the test here when no line was made, because the checks below dereference components of
    // this entity.
    ASSERT_FALSE(line.is_null());
    EXPECT_EQ(w.parent(line), screen.root());
    const auto& text = *w.get<Text2d>(line);
    EXPECT_EQ(text.text, "You can't go there");
    EXPECT_EQ(text.color, c.color);
    EXPECT_EQ(text.font, w.res<game_ui::assets::GameUiAssets>().font_bold);
    EXPECT_EQ(text.size, 11.0f);
    EXPECT_EQ(text.anchor, engine::render::Anchor::top_center())
        << "the text hangs down from its position";
    EXPECT_EQ(text.justify, engine::text::Justify::Center);
    EXPECT_EQ(text.line_break, engine::text::LineBreak::WordWrap);
    EXPECT_EQ(text.bounds_width, 600.0f) << "wrapped at the view's width in logical pixels";
    const auto& transform = *w.get<engine::Transform>(line);
    EXPECT_EQ(transform.x, 0.0f);
    EXPECT_FLOAT_EQ(transform.y, c.top);
    EXPECT_EQ(transform.z, 0.0f);
    EXPECT_EQ(*w.get<text_outline::TextOutline>(line),
              (text_outline::TextOutline{1.0f, Color::black()}));
    EXPECT_EQ(*w.get<engine::render::RenderLayers>(line),
              engine::render::RenderLayers::layer(camera::kHudLayer));
    // A line lies over the game view, so pointer picking has to pass it by.
    EXPECT_EQ(*w.get<engine::ui::Pickable>(line), engine::ui::Pickable::ignore());
  }
}

TEST(ScreenMessages, LinesLiveTheirTypesTime) {
  struct Case {
    TextMessageType type;
    std::chrono::milliseconds life;
  };
  // Refusals go after 2 s, the centred types after 5 s, counted in stepped time and not by the
  // wall clock.
  const Case cases[] = {
      {TextMessageType::ActionDenied, 2000ms},
      {TextMessageType::Look, 5000ms},
      {TextMessageType::ServerMessage, 5000ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}", c.type));
    Screen screen;
    screen.enter(GameState::InGame);
    screen.show("line", c.type);

    // Stops 1 ms short, then steps that last millisecond, which pins the end from both sides: a
    // refusal is there at 1999 ms and gone at 2000 ms.
    screen.client.t.step_for(c.life - 1ms);
    EXPECT_EQ(screen.lines().size(), 1u) << "still shown a moment before its time";
    screen.client.t.step_for(1ms);
    EXPECT_TRUE(screen.lines().empty()) << "gone when its time is up";
  }
}

TEST(ScreenMessages, ANewLineReplacesTheShownLineOfItsClass) {
  struct Case {
    const char* name;
    std::vector<Line> shown;  // in the order of their events
    std::vector<Line> want;   // on screen afterwards, in spawn order
  };
  const auto denied = TextMessageType::ActionDenied;
  const auto look = TextMessageType::Look;
  const auto server = TextMessageType::ServerMessage;
  // Looks and server lines form one class, refusals another, and each class shows one line at a
  // time. In the last case c replaces a and d replaces b, so c and d remain. A line of the other
  // class is left alone and keeps its place in the order.
  const Case cases[] = {
      {"two refusals", {{"a", denied}, {"b", denied}}, {{"b", denied}}},
      {"a server line after a look", {{"a", look}, {"b", server}}, {{"b", server}}},
      {"a look after a server line", {{"a", server}, {"b", look}}, {{"b", look}}},
      {"two looks", {{"a", look}, {"b", look}}, {{"b", look}}},
      {"a refusal after a look", {{"a", look}, {"b", denied}}, {{"a", look}, {"b", denied}}},
      {"a look after a refusal", {{"a", denied}, {"b", look}}, {{"a", denied}, {"b", look}}},
      {"refusals and centred lines by turns",
       {{"a", denied}, {"b", server}, {"c", denied}, {"d", look}},
       {{"c", denied}, {"d", look}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Once within one frame, once with a frame between the events.
    for (const bool frames_between : {false, true}) {
      SCOPED_TRACE(frames_between ? "frames between" : "one frame");
      Screen screen;
      screen.enter(GameState::InGame);
      for (const auto& line : c.shown) {
        // Without a frame in between, the second event has to find and replace a line that the
        // first one made in the same frame.
        screen.show(line.text, line.type);
        if (frames_between) screen.client.t.step();
      }
      screen.client.t.step();
      EXPECT_EQ(screen.lines(), c.want);
    }
  }
}

TEST(ScreenMessages, AReplacingRefusalStartsItsOwnTime) {
  Screen screen;
  screen.enter(GameState::InGame);
  screen.show("first", TextMessageType::ActionDenied);
  screen.show("look", TextMessageType::Look);
  // Times from the start: the first refusal would end at 2000 ms, the second is shown at 1500 ms
  // and ends at 3500 ms, and the look ends at 5000 ms.
  screen.client.t.step_for(1500ms);
  screen.show("second", TextMessageType::ActionDenied);

  // Now at 3499 ms, well past the end of the first refusal. Had the second taken over the
  // remaining time, it would be gone.
  screen.client.t.step_for(1999ms);
  EXPECT_EQ(screen.lines(), (std::vector<Line>{{"look", TextMessageType::Look},
                                               {"second", TextMessageType::ActionDenied}}));
  screen.client.t.step_for(1ms);
  EXPECT_EQ(screen.lines(), (std::vector<Line>{{"look", TextMessageType::Look}}));
  // 1500 + 1999 + 1 + 1500 = 5000 ms, exactly the life of the look, which neither refusal changed.
  screen.client.t.step_for(1500ms);
  EXPECT_TRUE(screen.lines().empty()) << "the look keeps its own 5 s";
}

TEST(ScreenMessages, OutsideTheGameLinesAreShownButNeitherAgedNorPlaced) {
  Screen screen;
  ASSERT_EQ(screen.state(), GameState::LoginScreen);
  screen.show("welcome", TextMessageType::ServerMessage);
  screen.show("no", TextMessageType::ActionDenied);
  // Longer frames cover the 6 s in 24 steps. That is more than either type's life, so lines that
  // aged here would have disappeared.
  screen.client.t.set_frame_length(250ms);
  screen.client.t.step_for(6s);

  ASSERT_EQ(screen.lines().size(), 2u);
  const Entity refusal = screen.line_of(TextMessageType::ActionDenied);
  // A refusal is used because its place in the game is not 0; a centred line would look the same
  // placed or not.
  EXPECT_EQ(screen.world().get<engine::Transform>(refusal)->y, 0.0f);
  EXPECT_FALSE(screen.world().get<Text2d>(refusal)->bounds_width.has_value());

  // In the game they are placed at once and age from then on.
  screen.enter(GameState::InGame);
  EXPECT_FLOAT_EQ(screen.world().get<engine::Transform>(refusal)->y, -200.0f);
  // 1750 ms suffice for a life of 2000 ms because entering the game has already aged the lines by
  // 250 ms, one frame at the length set above. The server line, with 5 s, is still there.
  screen.client.t.step_for(1750ms);
  EXPECT_TRUE(screen.line_of(TextMessageType::ActionDenied).is_null());
  EXPECT_FALSE(screen.line_of(TextMessageType::ServerMessage).is_null());
}

TEST(ScreenMessages, AResizedViewMovesAndRewrapsLinesInTheSameFrame) {
  Screen screen;
  screen.enter(GameState::InGame);
  screen.show("look", TextMessageType::Look);
  screen.show("no", TextMessageType::ActionDenied);
  screen.client.t.step();

  // Replaces the node on the existing view entity, so there is still one game view. The new bottom
  // edge is at -704 / 2 = -352, and 20 units above it is -332.
  screen.world().insert(screen.view, Screen::node(960, 704));
  screen.client.t.step();

  auto& w = screen.world();
  const Entity refusal = screen.line_of(TextMessageType::ActionDenied);
  const Entity look = screen.line_of(TextMessageType::Look);
  EXPECT_FLOAT_EQ(w.get<engine::Transform>(refusal)->y, -332.0f);
  EXPECT_EQ(w.get<engine::Transform>(look)->y, 0.0f);
  EXPECT_EQ(w.get<Text2d>(refusal)->bounds_width, 960.0f);
  EXPECT_EQ(w.get<Text2d>(look)->bounds_width, 960.0f);
  // The root's scale and the line's place reach the global transform in
  // this frame: 480 units over 960 pixels.
  EXPECT_FLOAT_EQ(w.get<engine::GlobalTransform>(refusal)->y() -
                      w.get<engine::GlobalTransform>(screen.root())->y(),
                  -332.0f * 0.5f);
}

TEST(ScreenMessages, AnUnchangedViewChangesNoLine) {
  Screen screen;
  screen.enter(GameState::InGame);
  screen.show("no", TextMessageType::ActionDenied);
  // Places the line once, so that the run below has nothing left to change.
  screen.client.t.step();

  auto& w = screen.world();
  const Entity line = screen.line_of(TextMessageType::ActionDenied);
  // Passing the current change tick leaves the earlier frames out of the window: just the writes
  // made inside this run count as changes. The checks stand inside the lambda to be made within
  // that same window.
  engine::testing::run_system(w, w.change_tick(), [&](engine::World& world) {
    core::text::place_text_messages(world);
    EXPECT_FALSE(world.is_changed<engine::Transform>(line));
    EXPECT_FALSE(world.is_changed<Text2d>(line)) << "the text is not laid out again";
  });
}

TEST(ScreenMessages, WithoutAPositiveViewWidthLinesStayWhereTheyAre) {
  struct Case {
    const char* name;
    int views;  // game-view nodes besides the one of the screen
    float width;
  };
  // Two ways to have no usable width: a single view of width 0, and a second view beside the
  // screen's own, which leaves no single view to measure.
  const Case cases[] = {
      {"no width", 0, 0},
      {"two game views", 1, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen(c.width, 440);
    for (int i = 0; i < c.views; ++i)
      screen.world().spawn(Screen::node(300, 220), game_ui::game_overlay::GameViewport{});
    screen.enter(GameState::InGame);
    screen.show("no", TextMessageType::ActionDenied);
    screen.client.t.step();

    const Entity line = screen.line_of(TextMessageType::ActionDenied);
    // A placed refusal would be at -200 here, so 0 together with the missing wrap width shows that
    // placement left the line untouched.
    EXPECT_EQ(screen.world().get<engine::Transform>(line)->y, 0.0f);
    EXPECT_FALSE(screen.world().get<Text2d>(line)->bounds_width.has_value());
  }
}

TEST(ScreenMessages, NoLineWithoutExactlyOneTextRoot) {
  struct Case {
    const char* name;
    int roots;
  };
  const Case cases[] = {{"no root", 0}, {"two roots", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    auto& w = screen.world();
    // The client's own root goes first, so that the number of roots is exactly the one in the
    // case: none, or the two spawned next.
    w.despawn(screen.root());
    for (int i = 0; i < c.roots; ++i) w.spawn(engine::Transform{}, overlay::ViewportTextRoot{});
    screen.enter(GameState::InGame);
    screen.show("no", TextMessageType::ActionDenied);
    screen.client.t.step();
    // Unlike a missing view, which leaves a line unplaced, a missing or doubled root means that no
    // line is made at all.
    EXPECT_TRUE(screen.lines().empty());
  }
}

TEST(ScreenMessages, LeavingTheGameRemovesEveryLine) {
  Screen screen;
  screen.enter(GameState::InGame);
  screen.show("look", TextMessageType::Look);
  screen.show("no", TextMessageType::ActionDenied);
  screen.client.t.step();
  ASSERT_EQ(screen.lines().size(), 2u);
  // The ids are taken before leaving so that the check below proves the entities are gone, not
  // merely stripped of their message component.
  const auto lines = screen.line_entities();

  screen.enter(GameState::LoginScreen);
  EXPECT_TRUE(screen.lines().empty());
  for (const Entity line : lines) EXPECT_FALSE(screen.world().alive(line));
  EXPECT_TRUE(screen.world().alive(screen.root())) << "the root stays for the next session";
}

}  // namespace
