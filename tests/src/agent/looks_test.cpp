// What a creature shows: the sprite ids picked from pattern rows and layers,
// the still or walking outfit with the phase following the step, the hover
// flag, and the names and bars following health, mana, options, floor and
// window.
#include <gtest/gtest.h>

#include <engine/render/components.hpp>

#include "agent/hud.hpp"
#include "core/animation.hpp"
#include "game_ui/settings/state.hpp"
#include "map/viewport.hpp"
#include "player/components.hpp"
#include "src/agent/agent_app.hpp"

namespace agent_tests {
namespace {

using agent::components::Agent;
using agent::components::AgentHud;
using agent::components::HealthState;
using agent::components::HudBar;
using agent::components::WalkingDirection;
using agent::instancing::sprite_ids;
using engine::Visibility;

// Each id is 1000 plus its place in the list, so a wrong id in a failure tells at once which index
// was read. The count is given apart from the patterns, which lets a case build a list shorter
// than its patterns need.
core::sprite::SpriteConfig numbered(std::uint32_t px, std::uint32_t py, std::uint32_t layers,
                                    std::uint32_t count) {
  core::sprite::SpriteConfig c;
  c.pattern_x = px;
  c.pattern_y = py;
  c.pattern_z = 1;
  c.layers = layers;
  for (std::uint32_t i = 0; i < count; ++i) c.sprite_ids.push_back(1000 + i);
  return c;
}

TEST(SpriteIds, RowsAndLayersOfOnePhase) {
  struct Case {
    const char* what;
    core::sprite::SpriteConfig config;
    std::uint32_t phase;
    std::uint32_t facing;
    std::uint8_t mask;
    std::vector<std::uint32_t> indices;  // into sprite_ids; past the end gives 0
  };
  // Index of a sprite in a config of three rows and four columns, always in column 1, which is
  // East. Phase is the outermost factor, then row, column and layer: at(1, 2, 1, 2) is ((1 * 3 +
  // 2) * 4 + 1) * 2 + 1 = 43, inside the 48 ids of two phases.
  const auto at = [](std::uint32_t p, std::uint32_t y, std::uint32_t l, std::uint32_t layers) {
    return ((p * 3 + y) * 4 + 1) * layers + l;
  };
  // Row 0 is shown whatever the mask; bit 0 of the mask adds row 1 and bit 1 adds row 2. Mask 2
  // therefore gives rows 0 and 2, which with one layer and facing 0 are indices 0 and 8. Three
  // rows of three layers would need nine ids, but a record has room for six, so the third row is
  // left out.
  const std::vector<Case> cases{
      {"west, one row, two layers", numbered(4, 1, 2, 8), 0, 3, 3, {6, 7}},
      {"east, three rows, two layers, phase 1",
       numbered(4, 3, 2, 48),
       1,
       1,
       3,
       {at(1, 0, 0, 2), at(1, 0, 1, 2), at(1, 1, 0, 2), at(1, 1, 1, 2), at(1, 2, 0, 2),
        at(1, 2, 1, 2)}},
      {"three layers fill six ids from two rows",
       numbered(4, 3, 3, 72),
       0,
       1,
       3,
       {at(0, 0, 0, 3), at(0, 0, 1, 3), at(0, 0, 2, 3), at(0, 1, 0, 3), at(0, 1, 1, 3),
        at(0, 1, 2, 3)}},
      {"mask 2 skips row 1", numbered(4, 3, 1, 12), 0, 0, 2, {0, 8}},
      {"ids past the list are 0", numbered(4, 1, 2, 3), 0, 2, 3, {4, 5}},
      {"no layers, no ids", numbered(4, 1, 0, 8), 0, 0, 3, {}},
  };
  for (const auto& c : cases) {
    const auto ids = sprite_ids(c.config, c.phase, c.facing, 0, c.mask);
    // The count includes ids that fall past the end of the list and become 0. The check is an
    // ASSERT because the loop below writes one entry of a six-entry array per index.
    ASSERT_EQ(ids.count, c.indices.size()) << c.what;
    // Comparing the whole array also checks that the entries beyond the count stay 0.
    std::array<std::uint32_t, 6> want{};
    for (std::size_t i = 0; i < c.indices.size(); ++i)
      want[i] = c.indices[i] < c.config.sprite_ids.size() ? c.config.sprite_ids[c.indices[i]] : 0;
    EXPECT_EQ(ids.ids, want) << c.what;
  }
}

// The accessors dereference what they find, so a test may only use them for a creature that is
// spawned and, for the fill, has a health bar.
struct Looks : AgentApp {
  const core::animation::SpriteAnimator& animator(std::uint16_t id) {
    return *get<core::animation::SpriteAnimator>(id);
  }
  engine::Entity label(std::uint16_t id) { return get<AgentHud>(id)->name_label; }
  engine::Entity health_fill(std::uint16_t id) { return *get<AgentHud>(id)->health_bar; }
  Visibility visibility(engine::Entity e) { return *world().get<Visibility>(e); }
  // Sends the change as the network event would arrive. The tests run a frame before they read the
  // label and the bar.
  void life(std::uint16_t id, std::uint32_t current, std::uint32_t max) {
    network::events::AgentLifeChanged e;
    e.agent_id = AgentId{id};
    e.current = current;
    e.max = max;
    world().trigger(e);
  }
  // The creature heads-ups need a player entity to compare floors with; an Agent with the same id
  // is not needed for that.
  engine::Entity player_at(Position p) {
    return world().spawn(player::components::Player{AgentId{1}}, p);
  }
};

TEST_F(Looks, WalkingShowsTheMovingOutfitInStepWithTheStep) {
  ground_row(9, 12, 10, 7, 100);  // 200 ms steps; the walk has two phases
  spawn(5, {10, 10, 7});
  const auto still = get<agent::components::AgentAnimConfigs>(5)->still;
  const auto walk = get<agent::components::AgentAnimConfigs>(5)->moving;
  move(5, {10, 10, 7}, WalkingDirection::East);
  t.step();
  // The walk has its own sprite config, so the animator is switched over to it for the length of
  // the step.
  EXPECT_EQ(animator(5).config, walk);
  // The animator's own clock is paused while walking, because the phase comes from how far the
  // step has got. Left running, it would change phase out of time with the glide.
  EXPECT_TRUE(animator(5).paused);
  EXPECT_EQ(animator(5).phase, 0U);
  EXPECT_EQ(record_of(5).bounds, (std::array<float, 4>{1, 10, 64, 64}));  // moving box, East
  EXPECT_EQ(record_of(5).sprite_ids[0], 8U + 2U);  // walk ids start at 8, East column
  // With the frame above this makes nine frames of 10 ms: 90 of 200 ms is 0.45, and 0.45 of two
  // phases is still phase 0.
  t.step_frames(8);                                // 0.45
  EXPECT_EQ(animator(5).phase, 0U);
  t.step_frames(1);  // 0.5
  EXPECT_EQ(animator(5).phase, 1U);
  // The second phase lies one phase further on in the list: four columns of two layers are 8 ids,
  // and the East column adds 1 * 2.
  EXPECT_EQ(record_of(5).sprite_ids[0], 8U + 8U + 2U);
  // Ten of these frames complete the 200 ms; the eleventh and the step below leave time for the
  // still outfit to come back.
  t.step_frames(11);  // ended
  t.step();
  EXPECT_EQ(animator(5).config, still);
  EXPECT_FALSE(animator(5).paused);
  EXPECT_EQ(animator(5).phase, 0U);
  EXPECT_EQ(record_of(5).bounds, (std::array<float, 4>{1, 0, 64, 64}));
  // The creature keeps facing East after the step, so the still list is read at column 1 with two
  // layers, index 2.
  EXPECT_EQ(record_of(5).sprite_ids[0], 2U);
}

TEST_F(Looks, HoverMovesFromOneCreatureToAnotherInOneUpload) {
  spawn(5, {10, 10, 7});
  spawn(6, {11, 10, 7});
  world().insert(entity_of(5), agent::components::Hovered{});
  t.step();
  EXPECT_EQ(record_of(5).hovered, 1U);
  // Both creatures change within one frame, and their records share a buffer, so a single upload
  // has to carry the cleared flag and the new one.
  world().remove<agent::components::Hovered>(entity_of(5));
  world().insert(entity_of(6), agent::components::Hovered{});
  t.step();
  EXPECT_EQ(record_of(5).hovered, 0U);
  EXPECT_EQ(record_of(6).hovered, 1U);
  // The upload has already run within the frame and cleared the mark.
  EXPECT_FALSE(records().dirty());
  const auto generation = world().res<agent::instancing::LoadedMaterials>().buffer.generation();
  // A frame in which no record changes must leave the buffer alone, which shows in the unchanged
  // generation.
  t.step();
  EXPECT_EQ(world().res<agent::instancing::LoadedMaterials>().buffer.generation(), generation);
}

TEST_F(Looks, LifeChangesRecolourAndRefillTheBar) {
  spawn(5, {10, 10, 7}, 100);
  life(5, 0, 150);
  t.step();
  EXPECT_EQ(*get<agent::components::Health>(5), (agent::components::Health{0, 150}));
  // The band is stored on the label as well as on the fill, since each is coloured on its own;
  // both have to follow the change.
  EXPECT_EQ(world().get<HealthState>(label(5))->band, 0);
  EXPECT_EQ(world().get<HealthState>(health_fill(5))->band, 0);
  EXPECT_EQ(world().get<engine::render::Sprite>(health_fill(5))->custom_size->x, 0.0F);
  EXPECT_EQ(world().get<engine::render::Text2d>(label(5))->color, agent::hud::band_color(0));
  life(5, 60, 100);
  t.step();
  // 60 of 100 is a ratio of 0.6, the lower bound of band 3.
  EXPECT_EQ(world().get<engine::render::Sprite>(health_fill(5))->color, agent::hud::band_color(3));
  // A mana update for a creature without mana changes nothing.
  network::events::AgentManaChanged mana;
  mana.agent_id = AgentId{5};
  mana.current = 5;
  mana.max = 10;
  // The update must neither add a Mana component nor touch the health set just before.
  world().trigger(mana);
  EXPECT_EQ(get<agent::components::Mana>(5), nullptr);
  EXPECT_EQ(*get<agent::components::Health>(5), (agent::components::Health{60, 100}));
}

TEST_F(Looks, AZeroMaximumGivesAnEmptyRedBar) {
  spawn(5, {10, 10, 7}, 100);
  life(5, 40, 0);
  t.step();
  // Dividing 40 by 0 would give infinity and with it an infinitely wide fill, so a zero maximum
  // has to be caught before the division.
  EXPECT_EQ(world().get<HudBar>(health_fill(5))->ratio, 0.0F);
  EXPECT_EQ(world().get<engine::render::Sprite>(health_fill(5))->custom_size->x, 0.0F);
  EXPECT_EQ(world().get<HealthState>(label(5))->band, 0);
}

TEST_F(Looks, AHealthAboveItsMaximumFillsTheFrameAndNoMore) {
  spawn(5, {10, 10, 7}, 100);
  life(5, 0xFFFF'FFFFU, 1);
  t.step();
  EXPECT_EQ(world().get<HudBar>(health_fill(5))->ratio, 1.0F);
  // 29 is the full width of the fill. The frame is 31 wide, which leaves a border of one on either
  // side.
  EXPECT_EQ(world().get<engine::render::Sprite>(health_fill(5))->custom_size->x, 29.0F);
  EXPECT_EQ(world().get<HealthState>(label(5))->band, 4);
  // Spawned above its maximum it starts full too.
  spawn(6, {11, 10, 7}, 250);
  t.step();
  EXPECT_EQ(world().get<engine::render::Sprite>(health_fill(6))->custom_size->x, 29.0F);
}

TEST_F(Looks, NamesAndBarsFollowTheirOptions) {
  spawn(5, {10, 10, 7});
  t.step();
  // The option is applied to the frame, the fill's parent, so the black background goes away
  // together with the fill.
  const engine::Entity frame = world().parent(health_fill(5));
  EXPECT_EQ(visibility(label(5)), Visibility::Inherited);
  // Replaces the whole settings resource; creatures that already stand must notice it as much as
  // an edit in place, which is tried further down.
  world().insert_resource(
      game_ui::settings::state::Settings{.show_names = false, .show_health_bars = false});
  t.step();
  EXPECT_EQ(visibility(label(5)), Visibility::Hidden);
  EXPECT_EQ(visibility(frame), Visibility::Hidden);
  spawn(6, {11, 10, 7});  // spawned while they are off
  t.step();
  EXPECT_EQ(visibility(label(6)), Visibility::Hidden);
  // Only the names are switched back on, so the frame checked last must stay hidden: the two
  // options act independently.
  world().res_mut<game_ui::settings::state::Settings>().edit().show_names = true;
  t.step();
  EXPECT_EQ(visibility(label(5)), Visibility::Inherited);
  EXPECT_EQ(visibility(label(6)), Visibility::Inherited);
  EXPECT_EQ(visibility(frame), Visibility::Hidden);
}

TEST_F(Looks, HeadsUpShowOnlyOnThePlayersFloorInsideTheWindow) {
  spawn(5, {100, 100, 7});
  // Same tile, other floor: only the floor can hide this one. The creature below shares the
  // player's floor but stands 20 tiles to the east, so only the window can hide it.
  spawn(6, {100, 100, 8});
  spawn(7, {120, 100, 7});
  t.step();
  // Without a player there is no floor to compare with, and the heads-up stays hidden.
  EXPECT_EQ(visibility(get<AgentHud>(5)->root), Visibility::Hidden);  // no player yet
  player_at({100, 100, 7});
  // The window's centre is a resource of its own and does not follow from spawning the player
  // here, so the test sets both.
  world().res_mut<map::viewport::ViewportCenter>().edit().center = Position{100, 100, 7};
  t.step();
  EXPECT_EQ(visibility(get<AgentHud>(5)->root), Visibility::Visible);
  EXPECT_EQ(visibility(get<AgentHud>(6)->root), Visibility::Hidden);
  EXPECT_EQ(visibility(get<AgentHud>(7)->root), Visibility::Hidden);
}

TEST_F(Looks, CreaturesOutsideTheWindowAreHiddenNotRemoved) {
  spawn(5, {109, 100, 7});
  // One tile beyond the creature above. From the centre at x 100 the two are 9 and 10 tiles away,
  // on either side of the window's eastern edge.
  spawn(6, {110, 100, 7});
  t.step();
  // Until a centre is known no creature is hidden for its distance.
  EXPECT_EQ(*get<Visibility>(6), Visibility::Inherited);  // no centre yet
  world().res_mut<map::viewport::ViewportCenter>().edit().center = Position{100, 100, 7};
  t.step();
  EXPECT_EQ(*get<Visibility>(5), Visibility::Inherited);
  EXPECT_EQ(*get<Visibility>(6), Visibility::Hidden);
  // Moving the centre one tile east brings x 110 to a distance of 9. The same entity becomes
  // visible again without a new spawn.
  world().res_mut<map::viewport::ViewportCenter>().edit().center = Position{101, 100, 7};
  t.step();
  EXPECT_EQ(*get<Visibility>(6), Visibility::Inherited);
}

}  // namespace
}  // namespace agent_tests
