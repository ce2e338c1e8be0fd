/*
 * Checks the life of floating texts, from the server's event to their removal. The pure rules come
 * first: parsing hit points, the life of a speech line, the fade and the composing of a block. The
 * rest runs in the headless client, where an event either adds to a text already on its tile or
 * creates a root with one text as its child. Steps of 10 ms then age the texts while the game
 * state is active, and a root goes together with its text. Because a frame is 10 ms, many tests
 * stop one frame before a limit and then step once across it.
 */
#include "core/floating_text.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/render/components.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/pointer.hpp>
#include <text_outline/component.hpp>

#include "camera.hpp"
#include "game_ui/assets.hpp"
#include "overlay.hpp"
#include "src/core/floating_screen.hpp"

namespace {

using namespace std::chrono_literals;
using core::floating_text::FloatingTextRoot;
using core::floating_text::FloatingTextType;
using core::floating_text::HitPointsText;
using core::floating_text::SpeechBlock;
using core_tests::FloatingScreen;
using engine::Entity;
using engine::render::Color;
using engine::render::Text2d;
using map::position::Position;

constexpr Position kTile{100, 100, 7};
// The built-in colours of a player's line and of a creature's line, used when the event brings no
// colour of its own.
const Color kYellow{0.94f, 0.94f, 0.0f, 1.0f};
const Color kOrange{0.996f, 0.396f, 0.0f, 1.0f};

TEST(FloatingTextRules, HitPointNumbersParseAsWholeSignedNumbersOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Blanks around the number are dropped, but the rest must be a sign and digits to the end. A
  // value one past the 64-bit range counts as no number and is not cut to the limit. Text that
  // does not parse is still shown as it is, but cannot be added up.
  const Case cases[] = {
      {"-10", -10},
      {"+5", 5},
      {" 12\t", 12},
      {"0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"miss", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {"1 2", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::floating_text::parse_hit_points(c.text), c.value) << c.text;
}

TEST(FloatingTextRules, SpeechLinesLive60MsPerCharacterWithin3To8Seconds) {
  struct Case {
    std::string text;
    std::chrono::milliseconds life;
  };
  // Each of these characters takes two bytes in UTF-8. Counting bytes would give 12 s, cut to 8 s,
  // in place of the 6 s expected.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // 100 characters, 200 bytes
  // The limits are met at 50 characters, 50 x 60 = 3000 ms, and just after 133, which give 7980
  // ms; one more would pass 8 s and be cut.
  const Case cases[] = {
      {"", 3000ms},
      {std::string(50, 'a'), 3000ms},
      {std::string(51, 'a'), 3060ms},
      {std::string(100, 'a'), 6000ms},
      {accents, 6000ms},
      {std::string(133, 'a'), 7980ms},
      {std::string(200, 'a'), 8000ms},
  };
  for (const auto& c : cases)
    EXPECT_EQ(core::floating_text::speech_line_life(c.text), engine::Nanos{c.life})
        << c.text.size() << " bytes";
}

TEST(FloatingTextRules, HitPointNumbersFadeOverTheLast17Percent) {
  struct Case {
    float progress;
    float alpha;
  };
  // The fade starts at 1 - 0.17 = 0.83. At 0.915 half of it is over: (1 - 0.915) / 0.17 = 0.5.
  // Progress past 1 stays at 0 and does not turn negative.
  const Case cases[] = {{0.0f, 1.0f},   {0.5f, 1.0f}, {0.82f, 1.0f}, {0.83f, 1.0f},
                        {0.915f, 0.5f}, {1.0f, 0.0f}, {1.5f, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(core::floating_text::hit_points_alpha(c.progress), c.alpha, 1e-5f) << c.progress;
}

TEST(FloatingTextRules, ABlockComposesItsHeaderAndLinesOldestFirst) {
  // Composing does not look at the timers, so any length will do here.
  const auto line = [](std::string text) {
    return SpeechBlock::Line{std::move(text), engine::Timer(1s, engine::TimerMode::Once)};
  };
  // Without a header the text starts with its first line, with no empty line above it, and there
  // is no line break at the end.
  SpeechBlock alone{std::nullopt, {line("Hi")}};
  EXPECT_EQ(alone.compose(), "Hi");
  SpeechBlock alice{"Alice says:", {line("Hi"), line("Bye")}};
  EXPECT_EQ(alice.compose(), "Alice says:\nHi\nBye");
}

TEST(HitPointNumbers, LiveOneSecondRisingAndFadingAtTheEnd) {
  FloatingScreen screen;
  screen.show("-10", kTile, FloatingTextType::HitPoints);
  screen.step();
  const auto texts = screen.all<HitPointsText>();
  ASSERT_EQ(texts.size(), 1u);
  const Entity text = texts[0];
  // The root stands at the tile and the text moves below it, so the rise is read from the text's
  // own transform.
  const Entity root = screen.world().parent(text);
  ASSERT_TRUE(screen.world().has<FloatingTextRoot>(root));

  screen.step_for(490ms);  // half its life
  EXPECT_FLOAT_EQ(screen.world().get<engine::Transform>(text)->y, 24.0f) << "risen half of 48";
  EXPECT_EQ(screen.world().get<Text2d>(text)->color, Color::white());

  screen.step_for(410ms);  // 91 % of its life
  EXPECT_NEAR(screen.world().get<Text2d>(text)->color.a, (1.0f - 0.91f) / 0.17f, 1e-4f);

  // One frame before the end the number still exists; the next step brings it to 1000 ms and
  // removes it.
  screen.step_for(80ms);  // 990 ms
  EXPECT_TRUE(screen.world().alive(text));
  screen.step();
  EXPECT_FALSE(screen.world().alive(text));
  EXPECT_FALSE(screen.world().alive(root)) << "the root goes with its text";
}

TEST(HitPointNumbers, MergeIntoAFreshNumberOfTheSameColourOrStack) {
  struct Event {
    std::chrono::milliseconds after;  // since the previous event
    const char* text;
    std::optional<network::messages::Rgb> color;
  };
  // The offset is the height the number starts from, not its present height, so the rise since
  // then is not part of it.
  struct Shown {
    std::string text;
    float offset;
  };
  const network::messages::Rgb red{255, 0, 0};
  const network::messages::Rgb white{255, 255, 255};
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Shown> want;  // in spawn order, right after the last event
  };
  // A new number that cannot merge starts 12 px above where the earlier one is now: after 200 ms
  // that one has risen 48 x 0.2 = 9.6, which gives 21.6, and after 100 ms 4.8, which gives 16.8.
  // Merging needs equal colours as sent, so no colour and an explicit white stay apart. A sum that
  // would overflow is not merged either.
  const Case cases[] = {
      {"same colour, 0.2 s apart", {{0ms, "-10", {}}, {200ms, "-5", {}}}, {{"-15", 0}}},
      {"plus signs are not written back", {{0ms, "+5", {}}, {300ms, "+3", {}}}, {{"8", 0}}},
      {"0.5 s apart: the first has risen 24",
       {{0ms, "-10", {}}, {500ms, "-5", {}}},
       {{"-10", 0}, {"-5", 0}}},
      {"different colours, 0.2 s apart",
       {{0ms, "-10", {}}, {200ms, "-5", red}},
       {{"-10", 0}, {"-5", 21.6f}}},
      {"a server white is not the built-in white",
       {{0ms, "-10", {}}, {0ms, "-5", white}},
       {{"-10", 0}, {"-5", 12}}},
      {"words never merge",
       {{0ms, "miss", {}}, {100ms, "miss", {}}},
       {{"miss", 0}, {"miss", 16.8f}}},
      {"a column up to 36, then the ground again",
       {{0ms, "miss", {}},
        {0ms, "miss", {}},
        {0ms, "miss", {}},
        {0ms, "miss", {}},
        {0ms, "miss", {}}},
       {{"miss", 0}, {"miss", 12}, {"miss", 24}, {"miss", 36}, {"miss", 0}}},
      {"a sum past the 64-bit range stands apart",
       {{0ms, "9223372036854775807", {}}, {0ms, "1", {}}},
       {{"9223372036854775807", 0}, {"1", 12}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloatingScreen screen;
    for (const auto& e : c.events) {
      // A wait of zero is skipped, so such events arrive in the same frame, before the first
      // number has risen at all.
      if (e.after > 0ms) screen.step_for(e.after);
      screen.show(e.text, kTile, FloatingTextType::HitPoints, std::nullopt, e.color);
    }
    std::vector<Shown> shown;
    // Read without a step in between: merging and stacking are settled while the event is handled.
    for (const Entity text : screen.all<HitPointsText>())
      shown.push_back({screen.text_of(text), screen.floating(text).offset});
    // Stops here on a wrong count, as the loop below indexes both lists.
    ASSERT_EQ(shown.size(), c.want.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text, c.want[i].text);
      EXPECT_NEAR(shown[i].offset, c.want[i].offset, 1e-3f);
    }
  }
}

// A merge changes the value but does not restart the clock. The second event comes at 200 ms and
// the number still ends at 1000 ms, not at 1200.
TEST(HitPointNumbers, AMergedNumberKeepsTheFirstOnesTime) {
  FloatingScreen screen;
  screen.show("-10", kTile, FloatingTextType::HitPoints);
  screen.step_for(200ms);
  screen.show("-5", kTile, FloatingTextType::HitPoints);
  screen.step_for(790ms);
  ASSERT_EQ(screen.all<HitPointsText>().size(), 1u);
  EXPECT_EQ(*screen.world().get<HitPointsText>(screen.all<HitPointsText>()[0])->value, -15);
  screen.step_for(10ms);
  EXPECT_TRUE(screen.all<HitPointsText>().empty()) << "gone 1 s after the first event";
}

TEST(HitPointNumbers, OnlyNumbersOfTheSameTileMeet) {
  FloatingScreen screen;
  // The other two events differ from this one in x or in floor alone, so either difference must be
  // enough to keep numbers from merging or stacking.
  screen.show("-10", kTile, FloatingTextType::HitPoints);
  screen.show("-5", Position{101, 100, 7}, FloatingTextType::HitPoints);
  screen.show("-5", Position{100, 100, 6}, FloatingTextType::HitPoints);
  screen.step();
  for (const Entity text : screen.all<HitPointsText>())
    EXPECT_EQ(screen.floating(text).offset, 0.0f);
  EXPECT_EQ(screen.all<HitPointsText>().size(), 3u);
}

TEST(SpeechBlocks, HeaderAndColourFollowTheType) {
  struct Case {
    const char* name;
    FloatingTextType type;
    std::optional<std::string> speaker;
    std::optional<network::messages::Rgb> color;
    std::string text;
    Color want_color;
  };
  // The header needs both a player's line and a name. A colour sent by the server replaces the
  // built-in one whatever the type.
  const Case cases[] = {
      {"a player's line", FloatingTextType::PlayerMessage, "Alice", {}, "Alice says:\nHi", kYellow},
      {"a player's line without a name", FloatingTextType::PlayerMessage, {}, {}, "Hi", kYellow},
      {"a creature never names itself", FloatingTextType::CreatureSay, "Rat", {}, "Hi", kOrange},
      {"the server's colour wins",
       FloatingTextType::CreatureSay,
       {},
       network::messages::Rgb{0, 0, 255},
       "Hi",
       Color{0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloatingScreen screen;
    screen.show("Hi", kTile, c.type, c.speaker, c.color);
    screen.step();
    const auto blocks = screen.all<SpeechBlock>();
    ASSERT_EQ(blocks.size(), 1u);
    const auto& text = *screen.world().get<Text2d>(blocks[0]);
    EXPECT_EQ(text.text, c.text);
    EXPECT_EQ(text.color, c.want_color);
    EXPECT_EQ(screen.floating(blocks[0]).kind, c.type);
    // The speaker is kept for a creature too, though it is not written in the text, because later
    // lines find their block by it.
    EXPECT_EQ(screen.floating(blocks[0]).speaker, c.speaker);
  }
}

TEST(FloatingTexts, StandAtTheirTileOnTheHudLayerWithAnOutline) {
  FloatingScreen screen;
  // A floor above the player's: the root's place follows from the tile alone, including the shift
  // of one tile for one floor of difference.
  const Position tile{10, 20, 6};
  screen.show("-3", tile, FloatingTextType::HitPoints);
  screen.show("Hi", tile, FloatingTextType::PlayerMessage, "Alice");
  screen.step();
  auto& w = screen.world();
  // Tile centre on floor 6: 32 x 10 - 32 + 16 and 32 - 32 x 20 - 16.
  const float x = 304.0f;
  const float y = -624.0f;
  struct Case {
    const char* name;
    Entity text;
    float root_y;
    std::optional<float> bounds;
    engine::text::Justify justify;
  };
  // Speech stands 24 units above the tile's centre, wraps at a width of 180 and is centred. A
  // number has no wrapping width and stays on the centre.
  const Case cases[] = {
      {"hit points", screen.all<HitPointsText>().at(0), y, std::nullopt,
       engine::text::Justify::Left},
      {"speech", screen.all<SpeechBlock>().at(0), y + 24.0f, 180.0f, engine::text::Justify::Center},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Entity root = w.parent(c.text);
    ASSERT_TRUE(w.has<FloatingTextRoot>(root));
    EXPECT_TRUE(w.has<overlay::HudScaled>(root));
    const auto& rt = *w.get<engine::Transform>(root);
    EXPECT_EQ(rt.x, x);
    EXPECT_EQ(rt.y, c.root_y);
    EXPECT_EQ(rt.z, 4866064.0f);
    EXPECT_EQ(rt.rotation, 0.0f);
    EXPECT_EQ(w.children(root)->size(), 1u);
    // Root and text carry their own layer and pointer components, so both are checked. Ignoring
    // the pointer keeps a text from catching clicks meant for what is under it.
    for (const Entity e : {root, c.text}) {
      EXPECT_EQ(*w.get<engine::render::RenderLayers>(e),
                engine::render::RenderLayers::layer(camera::kHudLayer));
      EXPECT_EQ(*w.get<engine::ui::Pickable>(e), engine::ui::Pickable::ignore());
    }
    const auto& text = *w.get<Text2d>(c.text);
    EXPECT_EQ(text.font, w.res<game_ui::assets::GameUiAssets>().font_bold);
    EXPECT_EQ(text.size, 11.0f);
    EXPECT_EQ(text.anchor, engine::render::Anchor::bottom_center())
        << "grows upwards from its place";
    EXPECT_EQ(text.bounds_width, c.bounds);
    EXPECT_EQ(text.justify, c.justify);
    EXPECT_EQ(*w.get<text_outline::TextOutline>(c.text),
              (text_outline::TextOutline{1.0f, Color::black()}));
  }
}

TEST(SpeechBlocks, ALineJoinsItsSpeakersBlockOnItsTile) {
  struct Line {
    const char* speaker;
    FloatingTextType type;
    Position at;
    const char* text;
  };
  const auto say = FloatingTextType::PlayerMessage;
  const auto creature = FloatingTextType::CreatureSay;
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<std::string> want;  // the blocks' texts in spawn order
  };
  // A line joins a block when speaker, type and tile all match; a difference in one of them starts
  // a new block. A block holds five lines, so a sixth pushes out the first.
  const Case cases[] = {
      {"same speaker, same tile",
       {{"Alice", say, kTile, "Hi"}, {"Alice", say, kTile, "Bye"}},
       {"Alice says:\nHi\nBye"}},
      {"two speakers on one tile",
       {{"Alice", say, kTile, "Hi"}, {"Bob", say, kTile, "Yo"}},
       {"Alice says:\nHi", "Bob says:\nYo"}},
      {"one speaker on two tiles",
       {{"Alice", say, kTile, "Hi"}, {"Alice", say, Position{101, 100, 7}, "Bye"}},
       {"Alice says:\nHi", "Alice says:\nBye"}},
      {"a player and a creature of one name",
       {{"Alice", say, kTile, "Hi"}, {"Alice", creature, kTile, "Grr"}},
       {"Alice says:\nHi", "Grr"}},
      {"a sixth line drops the oldest",
       {{"Rat", creature, kTile, "1"},
        {"Rat", creature, kTile, "2"},
        {"Rat", creature, kTile, "3"},
        {"Rat", creature, kTile, "4"},
        {"Rat", creature, kTile, "5"},
        {"Rat", creature, kTile, "6"}},
       {"2\n3\n4\n5\n6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloatingScreen screen;
    // The lines arrive in one frame, so a line has to find a block that was created moments
    // before, with no step between them.
    for (const auto& line : c.lines)
      screen.show(line.text, line.at, line.type, std::string(line.speaker));
    screen.step();
    std::vector<std::string> texts;
    for (const Entity block : screen.all<SpeechBlock>()) texts.push_back(screen.text_of(block));
    EXPECT_EQ(texts, c.want);
    // A line that joins a block must not leave an empty root behind.
    EXPECT_EQ(screen.all<FloatingTextRoot>().size(), c.want.size());
  }
}

TEST(SpeechBlocks, ExpiringLinesRecomposeTheBlockThenRemoveIt) {
  FloatingScreen screen;
  // The long line comes first but lives longer: 200 x 60 ms is cut to 8 s, while "short" gets the
  // minimum of 3 s. Lines therefore do not have to end in the order they came.
  const std::string long_line(200, 'a');  // 8 s
  screen.show(long_line, kTile, FloatingTextType::PlayerMessage, "Alice");
  screen.show("short", kTile, FloatingTextType::PlayerMessage, "Alice");  // 3 s
  screen.step();
  const Entity block = screen.all<SpeechBlock>().at(0);
  const Entity root = screen.world().parent(block);
  EXPECT_EQ(screen.text_of(block), "Alice says:\n" + long_line + "\nshort");

  // With the step above this makes 2990 ms, one frame before the short line ends.
  screen.step_for(2980ms);
  EXPECT_EQ(screen.text_of(block), "Alice says:\n" + long_line + "\nshort");
  screen.step();
  EXPECT_EQ(screen.text_of(block), "Alice says:\n" + long_line)
      << "the younger, shorter line went first";

  // 3000 + 4990 = 7990 ms, again one frame early. The header does not keep the block alive once
  // its last line is gone.
  screen.step_for(4990ms);
  EXPECT_TRUE(screen.world().alive(block));
  screen.step();
  EXPECT_FALSE(screen.world().alive(block)) << "gone with its header";
  EXPECT_FALSE(screen.world().alive(root));
}

TEST(FloatingTexts, OutsideTheGameTheyAreCreatedButNotAged) {
  FloatingScreen screen;
  // The state changes before the events, as leaving the game removes the texts that exist by then.
  screen.client.enter(core::GameState::LoginScreen);
  screen.show("-1", kTile, FloatingTextType::HitPoints);
  screen.show("Hi", kTile, FloatingTextType::CreatureSay);
  // Longer than the one second of a number and the three of this line. Both are still there
  // because their time runs only in the game.
  screen.step_for(10s);
  EXPECT_EQ(screen.all<FloatingTextRoot>().size(), 2u);
}

}  // namespace
