/*
 * Checks where floating texts end up on screen: how overlapping speech blocks are lifted apart,
 * how high a text stands over its tile, when it is hidden, and when it is removed. The first table
 * calls the lifting function directly with plain rectangles. The other tests go through the
 * headless client, where an event creates the text, a step runs the systems and the results are
 * read back from the components. Speech blocks count for lifting only once they have a size, so
 * those tests lay them out by hand and then step again. A lift is stored as the text's offset and
 * reaches its transform in the same frame.
 */
#include "core/floating_text_place.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/render/components.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "core/floating_text.hpp"
#include "game_ui/settings/state.hpp"
#include "player/components.hpp"
#include "src/core/floating_screen.hpp"

namespace {

using namespace std::chrono_literals;
using core::floating_text::FloatingTextRoot;
using core::floating_text::FloatingTextType;
using core::floating_text::HitPointsText;
using core::floating_text::SpeechBlock;
using core::floating_text::SpeechRect;
using core_tests::FloatingScreen;
using engine::Entity;
using engine::Visibility;
using map::position::Position;

// Also the tile the stage's player stands on, so texts here are on the player's floor.
constexpr Position kTile{100, 100, 7};
// The tile right of it, 40 logical pixels away in a 600 px wide view.
constexpr Position kNextTile{101, 100, 7};

TEST(SpeechLifts, NewerBlocksRiseAboveOlderOnesTheyOverlap) {
  // `bottom` grows downwards, so a block covers bottom - height to bottom, while a lift is a
  // positive distance upwards. The lifts are listed in the order the blocks are given, not by age.
  struct Case {
    const char* name;
    std::vector<SpeechRect> blocks;  // cx, bottom, width, height, spawned at
    std::vector<float> lifts;
  };
  const auto at = [](int t) { return engine::Nanos{std::chrono::seconds{t}}; };
  // A lifted block stops 2 px above the one it hit: 30 + 2 = 32. Over the taller block, which
  // covers -50 to 0, the newer one's bottom goes from -10 to -52, a lift of 42. In the two-stage
  // case the third block first rises to -32, where it meets the block covering -70 to -40, and so
  // ends at -72.
  const Case cases[] = {
      {"a single block stays", {{0, 0, 100, 30, at(1)}}, {0}},
      {"the newer one is lifted, whatever the order given",
       {{40, 0, 100, 30, at(2)}, {0, 0, 100, 30, at(1)}},
       {32, 0}},
      {"touching sides do not collide", {{0, 0, 100, 30, at(1)}, {100, 0, 100, 30, at(2)}}, {0, 0}},
      {"touching top and bottom do not collide",
       {{0, 0, 100, 30, at(1)}, {0, -30, 100, 30, at(2)}},
       {0, 0}},
      {"apart", {{0, 0, 100, 30, at(1)}, {300, 0, 100, 30, at(2)}}, {0, 0}},
      {"three form a column, oldest at the bottom",
       {{0, 0, 100, 30, at(1)}, {10, 0, 100, 30, at(2)}, {20, 0, 100, 30, at(3)}},
       {0, 32, 64}},
      {"equal times keep the order given",
       {{40, 0, 100, 30, at(5)}, {0, 0, 100, 30, at(5)}},
       {0, 32}},
      {"lifted clear of a taller block",
       {{0, 0, 100, 50, at(1)}, {0, -10, 100, 20, at(2)}},
       {0, 42}},
      {"lifted over one block into another, then over that",
       {{0, 0, 100, 30, at(1)}, {120, -40, 100, 30, at(2)}, {60, 0, 100, 30, at(3)}},
       {0, 0, 72}},
      {"no blocks", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Exact float comparison works here because the inputs and the lifts are small whole numbers.
    EXPECT_EQ(core::floating_text::resolve_offsets(c.blocks), c.lifts);
  }
}

// Two speech blocks 100 x 30 px on neighbouring tiles, the one on `kTile`
// older and living 3 s, the other 8 s.
struct TwoBlocks {
  FloatingScreen screen;
  Entity older;
  Entity newer;

  // The step between the two messages gives the blocks different spawn times, so their age decides
  // which one is lifted. The long text is there for its life: 200 characters at 60 ms would be 12
  // s, cut to 8 s, against the 3 s minimum for "Hi".
  explicit TwoBlocks(Position newer_at = kNextTile) {
    screen.show("Hi", kTile, FloatingTextType::PlayerMessage, "Alice");
    screen.step();
    screen.show(std::string(200, 'a'), newer_at, FloatingTextType::PlayerMessage, "Bob");
    screen.step();
    const auto blocks = screen.all<SpeechBlock>();
    older = blocks.at(0);
    newer = blocks.at(1);
    // The centres are 40 px apart and the widths 100 px, so the blocks overlap by 60 px. The sizes
    // take effect in the step that follows, which lifts the newer block by 30 + 2 px.
    screen.lay_out(older, 100, 30);
    screen.lay_out(newer, 100, 30);
    screen.step();
  }
  // The offset is the computed lift and the local y is where the text really stands below its
  // root. Reading both shows that placing runs after lifting within one frame.
  float offset(Entity e) { return screen.floating(e).offset; }
  float local_y(Entity e) { return screen.world().get<engine::Transform>(e)->y; }
};

TEST(SpeechLifts, ABlockDropsBackInTheFrameTheBlockUnderItGoes) {
  TwoBlocks s;
  EXPECT_EQ(s.offset(s.older), 0.0f) << "the oldest stays at its natural place";
  EXPECT_EQ(s.offset(s.newer), 32.0f);
  EXPECT_EQ(s.local_y(s.newer), 32.0f) << "placed in the same frame";

  while (s.screen.world().alive(s.older)) s.screen.step();
  // Read straight after the step that removed the older block, with no further step, so a lift
  // that lagged one frame behind would fail here.
  EXPECT_EQ(s.offset(s.newer), 0.0f);
  EXPECT_EQ(s.local_y(s.newer), 0.0f);
}

TEST(SpeechLifts, AWiderViewRecomputesTheLifts) {
  TwoBlocks s;
  ASSERT_EQ(s.offset(s.newer), 32.0f);
  // At 2400 px the tiles are 160 px apart: the 100 px wide blocks no
  // longer overlap.
  s.screen.world().insert(s.screen.view, FloatingScreen::node(2400, 1760));
  // Neither block moved or changed its size. Lifts are worked out in logical pixels, so a change
  // of the view's width alone has to bring them up to date.
  s.screen.step();
  EXPECT_EQ(s.offset(s.newer), 0.0f);
}

TEST(SpeechLifts, OnlyLaidOutBlocksOfThePlayersFloorCount) {
  struct Case {
    const char* name;
    Position older_at;
    float older_width;
  };
  // (101, 101) on floor 6 is drawn exactly where (100, 100) on floor 7 is.
  const Case cases[] = {
      {"the older block is on another floor", Position{101, 101, 6}, 100},
      {"the older block has no layout yet", kTile, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloatingScreen screen;
    // The two texts differ in type, which keeps them in separate blocks even when both stand on
    // `kTile`. If the older one counted, the newer one would be lifted by 32.
    screen.show("Hi", c.older_at, FloatingTextType::CreatureSay);
    screen.step();
    screen.show("Yo", kTile, FloatingTextType::PlayerMessage, "Bob");
    screen.step();
    const auto blocks = screen.all<SpeechBlock>();
    screen.lay_out(blocks.at(0), c.older_width, 30);
    screen.lay_out(blocks.at(1), 100, 30);
    screen.step();
    EXPECT_EQ(screen.floating(blocks.at(1)).offset, 0.0f);
    EXPECT_EQ(screen.floating(blocks.at(0)).offset, 0.0f);
  }
}

TEST(FloatingPlacement, TextsStandOverTheirTileInLogicalPixels) {
  FloatingScreen screen;  // 600 px across: 0.8 world units per pixel
  // Words do not merge, so two events at the same moment give two numbers, the second starting 12
  // px higher.
  screen.show("miss", kTile, FloatingTextType::HitPoints);
  screen.show("miss", kTile, FloatingTextType::HitPoints);  // stacked at 12
  screen.show("Hi", kTile, FloatingTextType::CreatureSay);
  // Half of a number's one second, so each has risen 24 of its 48 px: the first stands at 24 and
  // the stacked one at 12 + 24 = 36.
  screen.step_for(500ms);
  auto& w = screen.world();
  const auto numbers = screen.all<HitPointsText>();
  const Entity speech = screen.all<SpeechBlock>().at(0);
  // Tile centre on the ground floor.
  const float x = 3216.0f;
  // World y grows upwards and map y downwards, hence the sign: 100 x 32 + 16 = 3216.
  const float y = -3216.0f;
  struct Case {
    const char* name;
    Entity text;
    float local_y;
  };
  const Case cases[] = {
      {"a number half way up", numbers.at(0), 24.0f},
      {"a stacked number rises from its stack offset", numbers.at(1), 36.0f},
      {"a speech block at its natural place", speech, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A speech block's root stands 24 world units above the tile's centre, a number's root on the
    // centre itself.
    const float root_y = c.text == speech ? y + 24.0f : y;
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(c.text)->y, c.local_y);
    const auto& global = *w.get<engine::GlobalTransform>(c.text);
    EXPECT_FLOAT_EQ(global.tx, x);
    // The local y is in logical pixels and the root in world units, so the distance shrinks by the
    // view's scale. For the stacked number that is -3216 + 0.8 x 36 = -3187.2.
    EXPECT_FLOAT_EQ(global.ty, root_y + 0.8f * c.local_y);
  }

  // 990 ms in all, the last frame before the number is removed at one second.
  screen.step_for(490ms);
  EXPECT_FLOAT_EQ(w.get<engine::Transform>(numbers.at(1))->y, 12.0f + 48.0f * 0.99f)
      << "60 px up at the end";
}

TEST(FloatingPlacement, ShownOnlyOnThePlayersFloorWithTheirOptionOn) {
  struct Case {
    const char* name;
    FloatingTextType type;
    std::uint8_t floor;
    std::optional<game_ui::settings::state::Settings> settings;
    Visibility want;
  };
  // Each settings value turns off one option and leaves the other at its default, so the table can
  // show that numbers and speech are switched separately. Without the resource both are shown.
  game_ui::settings::state::Settings no_numbers;
  no_numbers.show_damage_numbers = false;
  game_ui::settings::state::Settings no_speech;
  no_speech.show_speech = false;
  const auto hp = FloatingTextType::HitPoints;
  const auto say = FloatingTextType::PlayerMessage;
  const auto creature = FloatingTextType::CreatureSay;
  const Case cases[] = {
      {"a number, no options resource", hp, 7, std::nullopt, Visibility::Inherited},
      {"speech, no options resource", say, 7, std::nullopt, Visibility::Inherited},
      {"a number on another floor", hp, 6, std::nullopt, Visibility::Hidden},
      {"speech on another floor", creature, 8, std::nullopt, Visibility::Hidden},
      {"a number with numbers off", hp, 7, no_numbers, Visibility::Hidden},
      {"speech with numbers off", say, 7, no_numbers, Visibility::Inherited},
      {"speech with speech off", creature, 7, no_speech, Visibility::Hidden},
      {"a number with speech off", hp, 7, no_speech, Visibility::Inherited},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloatingScreen screen;
    if (c.settings) screen.world().insert_resource(*c.settings);
    screen.show("1", Position{100, 100, c.floor}, c.type);
    screen.step();
    const Entity text = screen.all<core::floating_text::FloatingText>().at(0);
    EXPECT_EQ(*screen.world().get<Visibility>(text), c.want);
  }
}

TEST(FloatingPlacement, NothingMovesWithoutExactlyOnePlayer) {
  struct Case {
    const char* name;
    int players;
  };
  const Case cases[] = {{"no player", 0}, {"two players", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloatingScreen screen;
    // The stage comes with one player, which has to go first so that the case's count is exact.
    screen.world().despawn(screen.player);
    for (int i = 0; i < c.players; ++i)
      screen.world().spawn(Position{100, 100, 7}, player::components::Player{});
    // On floor 6 this number would be hidden for a player on floor 7. Its staying `Inherited`
    // shows that visibility is left untouched too.
    screen.show("-1", Position{100, 100, 6}, FloatingTextType::HitPoints);
    screen.show("Hi", kTile, FloatingTextType::CreatureSay);
    screen.show("Yo", kNextTile, FloatingTextType::CreatureSay);
    screen.step();
    const auto blocks = screen.all<SpeechBlock>();
    screen.lay_out(blocks.at(0), 100, 30);
    screen.lay_out(blocks.at(1), 100, 30);
    // With one player the number would have risen about 24 px by now, and the second of these
    // overlapping blocks would be lifted by 32.
    screen.step_for(500ms);

    const Entity number = screen.all<HitPointsText>().at(0);
    EXPECT_EQ(screen.world().get<engine::Transform>(number)->y, 0.0f);
    EXPECT_EQ(*screen.world().get<Visibility>(number), Visibility::Inherited);
    EXPECT_EQ(screen.floating(blocks.at(1)).offset, 0.0f) << "no lifting either";
  }
}

TEST(FloatingPlacement, LeavingTheGameRemovesEveryFloatingText) {
  FloatingScreen screen;
  screen.show("-1", kTile, FloatingTextType::HitPoints);
  screen.show("Hi", kTile, FloatingTextType::PlayerMessage, "Alice");
  // Far away and on another floor, to show that the removal does not depend on where the player
  // is.
  screen.show("Grr", Position{1, 1, 3}, FloatingTextType::CreatureSay);
  screen.step();
  const auto texts = screen.all<core::floating_text::FloatingText>();
  ASSERT_EQ(texts.size(), 3u);

  screen.client.enter(core::GameState::LoginScreen);
  EXPECT_TRUE(screen.all<FloatingTextRoot>().empty());
  // The texts are children of the roots, so their ids are kept from before to check that they went
  // along with them.
  for (const Entity text : texts) EXPECT_FALSE(screen.world().alive(text));
}

}  // namespace
