// Creatures appearing, appearing anew and leaving: what a spawned creature
// carries, its first record, its heads-up children, the replacement of an
// id, outfits the assets lack, floors the map does not have, and removal.
#include <gtest/gtest.h>

#include <engine/ecs/hierarchy.hpp>
#include <engine/render/components.hpp>

#include "agent/hud.hpp"
#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "src/agent/agent_app.hpp"

namespace agent_tests {
namespace {

using agent::components::Agent;
using agent::components::AgentHud;
using agent::components::HealthState;
using agent::components::HudBar;
using agent::instancing::AgentSlot;
using agent::instancing::LoadedMaterials;

using Spawning = AgentApp;

TEST_F(Spawning, ACreatureStandsOnItsTileWithItsFirstRecord) {
  // The ground has an elevation of 8, which shows in the translation below.
  ground({100, 50, 7}, 100, 8);
  spawn(5, {100, 50, 7}, 70);
  const engine::Entity e = entity_of(5);
  ASSERT_FALSE(e.is_null());
  const Agent& agent = *get<Agent>(5);
  EXPECT_EQ(agent.name, "Wolf 5");
  EXPECT_EQ(agent.speed, 220);
  EXPECT_EQ(agent.pattern_z, 0);
  EXPECT_EQ(agent.addon_mask, 3);
  EXPECT_EQ(agent.shift, (std::array<float, 2>{4.0F, 6.0F}));
  EXPECT_EQ(agent.moving_boxes[2], (std::array<float, 4>{2, 10, 64, 64}));
  EXPECT_EQ(position_of(5), (Position{100, 50, 7}));
  // Tiles are 32 wide and y points up, so the tile is at (3200, -1600). The elevation moves the
  // creature 8 left and 8 up, to (3192, -1592).
  EXPECT_EQ(translation_of(5), (std::array<float, 2>{3192.0F, -1592.0F}));
  // 128 is the sub value of a creature at stack slot 0.
  EXPECT_EQ(*get<map::draw_order::DrawOrder>(5),
            (map::draw_order::DrawOrder{1, 128.0F, {100, 50, 7}}));
  EXPECT_EQ(*get<agent::components::Health>(5), (agent::components::Health{70, 100}));
  EXPECT_EQ(get<agent::components::Mana>(5), nullptr);
  EXPECT_TRUE(get<agent::movement::MoveQueue>(5)->moves.empty());
  // The creature is a child of its floor's entity, here floor 7.
  EXPECT_EQ(world().parent(e), world().res<map::floors::FloorEntities>()[7]);
  // The tag on the mesh must equal the slot index, since it is what links the drawn quad to its
  // record in the shared buffer.
  EXPECT_EQ(get<engine::render::MeshTag>(5)->value, get<AgentSlot>(5)->slot.index);

  // Facing South (column 2), two layers: ids at 2 x 2 + 0 and + 1.
  const auto& r = record_of(5);
  EXPECT_EQ(r.layer_count, 2U);
  EXPECT_EQ(r.sprite_ids, (std::array<std::uint32_t, 6>{4, 5, 0, 0, 0, 0}));
  // The outfit colours 1, 2, 3 and 4 are packed with the first in the lowest byte.
  EXPECT_EQ(r.outfit_colors, 0x04030201U);
  // The still box for South. In these fixtures the first number of a box equals the facing, so a
  // box taken for the wrong direction shows at once.
  EXPECT_EQ(r.bounds, (std::array<float, 4>{2, 0, 64, 64}));
  EXPECT_EQ(r.shift, (std::array<float, 2>{4.0F, 6.0F}));
  EXPECT_EQ(r.hovered, 0U);
  EXPECT_EQ(world().res<LoadedMaterials>().groups.count("creatures"), 1U);
}

TEST_F(Spawning, NameAndHealthBarTakeTheBandOfTheHealth) {
  // 45 of 100 lies between 30 and 50, which is band 1.
  spawn(5, {100, 50, 7}, 45);
  const AgentHud& hud = *get<AgentHud>(5);
  ASSERT_TRUE(hud.health_bar);
  // No mana was given, so the optional bar stays empty.
  EXPECT_FALSE(hud.mana_bar);
  const auto orange = agent::hud::band_color(1);
  EXPECT_EQ(world().get<HealthState>(hud.name_label)->band, 1);
  EXPECT_EQ(world().get<engine::render::Text2d>(hud.name_label)->color, orange);
  EXPECT_EQ(world().get<engine::render::Text2d>(hud.name_label)->text, "Wolf 5");
  EXPECT_FLOAT_EQ(world().get<HudBar>(*hud.health_bar)->ratio, 0.45F);
  const auto& fill = *world().get<engine::render::Sprite>(*hud.health_bar);
  EXPECT_EQ(fill.color, orange);
  // The fill's width is the ratio times the full 29: 0.45 * 29 = 13.05.
  EXPECT_FLOAT_EQ(fill.custom_size->x, 13.05F);
  // The fill sits in its black 31 x 4 frame, under the root above the creature.
  const engine::Entity frame = world().parent(*hud.health_bar);
  EXPECT_EQ(world().get<engine::render::Sprite>(frame)->custom_size,
            (engine::render::Vec2{31.0F, 4.0F}));
  EXPECT_EQ(world().parent(frame), hud.root);
  // The root is the creature's child, so this is an offset from the creature and not a place on
  // the map.
  EXPECT_EQ(*world().get<engine::Transform>(hud.root),
            engine::Transform::from_xyz(12.0F, 10.0F, 0.0F));
}

TEST(NameLabelText, OneLineOfAtMostFortyCharacters) {
  // Repeats a piece of UTF-8 text; n counts pieces, so the result's size in bytes depends on the
  // piece.
  const auto times = [](std::string_view piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  // The ellipsis is one character but three bytes in UTF-8, and it comes on top of the forty
  // characters.
  const std::string cut = "\u2026";
  struct Case {
    const char* what;
    std::string name;
    std::string label;
  };
  // The limit counts characters and not bytes: forty four-byte letters pass uncut at 160 bytes.
  // Each control character becomes one space, so "\r\n" leaves two. 0xFF cannot occur in valid
  // UTF-8 and is replaced by U+FFFD. Eight times "Wolf " is exactly forty characters, so the cut
  // keeps the trailing space before the ellipsis.
  const std::vector<Case> cases{
      {"short", "Wolf", "Wolf"},
      {"line breaks and tabs", "Ada\nLove\r\nlace\t!", "Ada Love  lace !"},
      {"forty", times("a", 40), times("a", 40)},
      {"forty-one", times("a", 41), times("a", 40) + cut},
      {"two-byte letters", times("\u00e9", 41), times("\u00e9", 40) + cut},
      {"four-byte letters", times("\U0001F43A", 40), times("\U0001F43A", 40)},
      {"bad bytes", "Wo\xFFlf", "Wo\uFFFDlf"},
      {"sixty kilobytes", times("Wolf ", 12'000), times("Wolf ", 8) + cut},
  };
  for (const auto& c : cases) EXPECT_EQ(agent::hud::name_label_text(c.name), c.label) << c.what;
}

TEST_F(Spawning, ALongNameIsOneShortLineOverTheCreatureAndWholeInIt) {
  std::string name;
  while (name.size() < 60'000) name += "Wolf\nof the hills ";
  // The event is built by hand because the helper gives its creatures a name of its own, such as
  // "Wolf 5".
  network::events::SpawnAgent e;
  e.agent_id = AgentId{5};
  e.outfit = {core::sprite::OutfitId{1}, {}};
  e.position = {100, 50, 7};
  e.name = name;
  e.health = 100;
  e.speed = 220;
  world().trigger(e);
  const auto& label = *world().get<engine::render::Text2d>(get<AgentHud>(5)->name_label);
  EXPECT_EQ(label.text, agent::hud::name_label_text(name));
  // A UTF-8 character takes at most four bytes, and the ellipsis adds three.
  EXPECT_LE(label.text.size(), agent::hud::kNameLabelChars * 4 + 3);
  EXPECT_EQ(label.text.find('\n'), std::string::npos);
  // The label still contains spaces, at which the text could otherwise be wrapped onto a second
  // line.
  EXPECT_EQ(label.line_break, engine::text::LineBreak::NoWrap);
  // What is said to or of the creature names it whole.
  EXPECT_EQ(get<Agent>(5)->name, name);
}

TEST_F(Spawning, TheSameIdAgainReplacesTheCreatureAndReusesItsSlot) {
  spawn(5, {100, 50, 7});
  const engine::Entity old = entity_of(5);
  // The old entities and the slot are noted now, because after the second spawn a lookup by id
  // finds the new creature.
  const engine::Entity old_label = get<AgentHud>(5)->name_label;
  const auto old_slot = get<AgentSlot>(5)->slot.index;
  spawn(5, {101, 50, 7});
  t.step();
  EXPECT_FALSE(world().alive(old));
  // The heads-up has to go with its creature, or the old name would stay on the screen.
  EXPECT_FALSE(world().alive(old_label));
  EXPECT_NE(entity_of(5), old);
  // The same index shows that the old slot is released before the new one is taken; in the other
  // order the list would grow with each replacement.
  EXPECT_EQ(get<AgentSlot>(5)->slot.index, old_slot);
  EXPECT_EQ(position_of(5), (Position{101, 50, 7}));
}

TEST_F(Spawning, AnOutfitTheAssetsLackLeavesNoCreatureAndReportsTheClientOutdated) {
  int outdated = 0;
  world().add_observer<network::events::ClientOutdated>(
      [&](engine::World&, engine::On<network::events::ClientOutdated>&) { ++outdated; });
  spawn(5, {100, 50, 7});
  const engine::Entity old = entity_of(5);
  // The last argument is the outfit, and 99 is not among the test's assets. The id is in use
  // already, so this also covers a replacement that fails.
  spawn(5, {100, 50, 7}, 100, 0, 99);
  t.step();
  EXPECT_EQ(outdated, 1);
  // The earlier creature is gone even though nothing takes its place; the id no longer leads to an
  // entity.
  EXPECT_FALSE(world().alive(old));
  EXPECT_TRUE(entity_of(5).is_null());
}

TEST_F(Spawning, AFloorTheMapLacksTouchesNothing) {
  spawn(5, {100, 50, 16});
  t.step();
  EXPECT_TRUE(entity_of(5).is_null());
  // No slot is taken and no material is built, so the refused spawn leaves nothing behind to clean
  // up.
  EXPECT_TRUE(records().records().empty());
  EXPECT_TRUE(world().res<LoadedMaterials>().groups.empty());
  // Looks for the component itself, since an entity missing from the id lookup could still exist
  // in the world.
  EXPECT_TRUE(world().query<engine::Entity>(engine::With<Agent>{}).entities().empty());
}

TEST_F(Spawning, RemovalTakesTheCreatureAndFreesItsSlot) {
  spawn(5, {100, 50, 7});
  spawn(6, {101, 50, 7});
  const engine::Entity e = entity_of(5);
  // Read before the removal, while the creature can still be looked up.
  const auto slot = get<AgentSlot>(5)->slot.index;
  network::events::RemoveAgent remove;
  remove.agent_id = AgentId{5};
  world().trigger(remove);
  remove.agent_id = AgentId{77};  // no such creature: nothing happens
  world().trigger(remove);
  t.step();
  EXPECT_FALSE(world().alive(e));
  EXPECT_TRUE(entity_of(5).is_null());
  EXPECT_FALSE(entity_of(6).is_null());
  spawn(7, {102, 50, 7});
  // Creature 6 keeps its own slot meanwhile; the new one gets the slot that was freed.
  EXPECT_EQ(get<AgentSlot>(7)->slot.index, slot);
}

TEST_F(Spawning, TwoCreaturesOfOneGroupShareTheirMaterialAndQuad) {
  spawn(5, {100, 50, 7});
  spawn(6, {101, 50, 7});
  t.step();
  const auto* a = get<engine::render::MeshMaterial2d>(5);
  const auto* b = get<engine::render::MeshMaterial2d>(6);
  // The pointers are compared, not the contents: sharing means one and the same material object.
  // What differs between the creatures is held in their records.
  EXPECT_EQ(a->material.get(), b->material.get());
  EXPECT_EQ(get<engine::render::RectMesh>(5)->size, (engine::render::Vec2{64.0F, 64.0F}));
}

TEST_F(Spawning, EvictingTheGroupMakesTheNextCreatureBuildAFreshMaterial) {
  spawn(5, {100, 50, 7});
  const auto* first = get<engine::render::MeshMaterial2d>(5)->material.get();
  // Eviction drops the group's entry while creature 5 stays in the world, so the next spawn finds
  // no entry and has to build one.
  world().trigger(core::sheet_eviction::SheetEvicted{"creatures", "creatures.png"});
  EXPECT_TRUE(world().res<LoadedMaterials>().groups.empty());
  spawn(6, {101, 50, 7});
  EXPECT_NE(get<engine::render::MeshMaterial2d>(6)->material.get(), first);
}

TEST_F(Spawning, LeavingTheGameTakesEveryCreatureAndStartsTheSlotsAfresh) {
  spawn(5, {100, 50, 7});
  // The entities are noted before leaving, as the lookup by id no longer serves afterwards.
  const engine::Entity label = get<AgentHud>(5)->name_label;
  const engine::Entity e = entity_of(5);
  leave_game();
  EXPECT_FALSE(world().alive(e));
  EXPECT_FALSE(world().alive(label));
  // The list itself is empty, not merely full of released slots, so the next game starts at the
  // first slot.
  EXPECT_TRUE(records().records().empty());
  // The materials belong to the assets and not to one game, so the group is kept for the next one.
  EXPECT_EQ(world().res<LoadedMaterials>().groups.count("creatures"), 1U);
}

}  // namespace
}  // namespace agent_tests
