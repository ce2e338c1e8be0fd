/*
 * Checks how a list of drawables becomes a pass plan, on the CPU alone. plan_pass drops drawables
 * that share no layer with the camera, sorts the rest by depth into plan.order, and cuts that
 * order into batches, each a range drawn with one material or texture. Without a pixel grid, only
 * neighbours in depth order are batched. With a grid, a drawable may also move back into an
 * earlier batch when nothing it passes can share a pixel with it. The last tests cover the grid
 * itself and the record make_instance builds for the shader.
 */
#include <engine/render/draw_list.hpp>

#include <engine/render/camera.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace engine::render;

Drawable at_depth(float depth, const Texture* texture = nullptr,
                  const Material* material = nullptr) {
  Drawable d;
  d.depth = depth;
  d.texture = texture;
  d.material = material;
  return d;
}

// Gives the planned order as indices into the submitted list. The default layers are layer 0,
// which is also where drawables from at_depth are.
std::vector<std::uint32_t> order_of(const std::vector<Drawable>& draws, RenderLayers layers = {}) {
  PassPlan plan;
  plan_pass(draws, layers, plan);
  return plan.order;
}

TEST(PlanPass, SortsByDepthKeepingSubmissionOrderForTies) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<float> depths;
    std::vector<std::uint32_t> order;
  };
  // The order must be total even for awkward keys. Zeros of either sign tie, so comparing raw bits
  // would not do, and NaN goes last, since comparing it with < would break the sort. The large
  // keys differ by about a tenth, which a float near 1000000 can still tell apart.
  const Case cases[] = {
      {"ascending", {1, 2, 3}, {0, 1, 2}},
      {"descending", {3, 2, 1}, {2, 1, 0}},
      {"ties keep submission order", {5, 1, 5, 1, 5}, {1, 3, 0, 2, 4}},
      {"negative below positive", {0.5f, -0.5f, -4866048.0f, 4866048.0f}, {2, 1, 0, 3}},
      {"signed zeros tie", {0.0f, -0.0f, 0.0f}, {0, 1, 2}},
      {"NaN after infinity", {nan, inf, -inf, 0}, {2, 3, 1, 0}},
      {"large keys close together", {1000000.0f, 1000000.1f, 999999.9f}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<Drawable> draws;
    for (float d : c.depths) draws.push_back(at_depth(d));
    EXPECT_EQ(order_of(draws), c.order) << c.name;
  }
}

TEST(PlanPass, KeepsOnlyDrawablesSharingALayer) {
  std::vector<Drawable> draws(4);
  draws[0].layers = RenderLayers::layer(0);
  draws[1].layers = RenderLayers::layer(1);
  draws[2].layers = RenderLayers::layer(0).with(2);
  draws[3].layers = RenderLayers::none();

  EXPECT_EQ(order_of(draws, RenderLayers::layer(0)), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(order_of(draws, RenderLayers::layer(1)), (std::vector<std::uint32_t>{1}));
  // One shared bit is enough: draw 2 is on layers 0 and 2 and matches through 2 alone. Draw 3 is
  // on no layer and matches no camera.
  EXPECT_EQ(order_of(draws, RenderLayers::layer(1).with(2)), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(order_of(draws, RenderLayers::none()).empty());
}

TEST(RenderLayers, LayersPastTheLastNameNothing) {
  // Layer 31 is the top bit of the 32-bit mask. Shifting by 32 or more is undefined in C++, so
  // larger numbers need a case of their own and give the empty mask instead of wrapping round to
  // another layer.
  EXPECT_EQ(RenderLayers::layer(31).bits, 0x80000000u);
  EXPECT_EQ(RenderLayers::layer(32), RenderLayers::none());
  EXPECT_EQ(RenderLayers::layer(1000), RenderLayers::none());
  EXPECT_EQ(RenderLayers{}, RenderLayers::layer(0));
}

TEST(PlanPass, BatchesOnlyConsecutiveRunsOfOneTextureOrMaterial) {
  Texture a, b;
  Material m1, m2;
  std::vector<Drawable> draws = {
      at_depth(0, &a),           at_depth(0, &a), at_depth(0, &b),  // different texture splits
      at_depth(0, &a),            // same texture as the first run, but not adjacent
      at_depth(0, nullptr, &m1),  // material: its texture decides, not the drawable's
      at_depth(0, &b, &m1),       // same material, different drawable texture: same batch
      at_depth(0, nullptr, &m2), at_depth(0),     at_depth(0),  // untextured sprites batch together
  };
  PassPlan plan;
  plan_pass(draws, {}, plan);

  struct Want {
    std::uint32_t first, count;
    const Material* material;
    const Texture* texture;
  };
  // A material's batch carries no texture, even though draw 5 has one of its own. Draw 3 uses the
  // same texture as the first batch but starts a new one, because draw 2 lies between them.
  const std::vector<Want> want = {
      {0, 2, nullptr, &a},  {2, 1, nullptr, &b},  {3, 1, nullptr, &a},
      {4, 2, &m1, nullptr}, {6, 1, &m2, nullptr}, {7, 2, nullptr, nullptr},
  };
  // Must stop the test on a mismatch, as the loop indexes the batches by the expected count.
  ASSERT_EQ(plan.batches.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(plan.batches[i].first, want[i].first) << "batch " << i;
    EXPECT_EQ(plan.batches[i].count, want[i].count) << "batch " << i;
    EXPECT_EQ(plan.batches[i].material, want[i].material) << "batch " << i;
    EXPECT_EQ(plan.batches[i].texture, want[i].texture) << "batch " << i;
  }
}

TEST(PlanPass, PlainColourJoinsTheRunOfAnyTexture) {
  Texture a, b;
  Material m;
  // Has neither texture nor material, so it can be drawn whatever texture is bound.
  const Drawable plain = at_depth(0);
  struct Want {
    std::uint32_t count;
    const Material* material;
    const Texture* texture;
  };
  // A run of plain drawables has no texture until a textured one joins, and then takes that one:
  // two plain and one b make a single batch of 3 with b. Once the run has a, a drawable with b
  // starts a new batch.
  const struct Case {
    const char* what;
    std::vector<Drawable> draws;
    std::vector<Want> batches;
  } cases[] = {
      {"between sprites of one texture",
       {at_depth(0, &a), plain, at_depth(0, &a)},
       {{3, nullptr, &a}}},
      {"a plain run takes the next texture", {plain, plain, at_depth(0, &b)}, {{3, nullptr, &b}}},
      {"between two textures: with the first",
       {at_depth(0, &a), plain, at_depth(0, &b)},
       {{2, nullptr, &a}, {1, nullptr, &b}}},
      {"never into a material's run",
       {at_depth(0, nullptr, &m), plain},
       {{1, &m, nullptr}, {1, nullptr, nullptr}}},
  };
  for (const Case& c : cases) {
    PassPlan plan;
    plan_pass(c.draws, {}, plan);
    ASSERT_EQ(plan.batches.size(), c.batches.size()) << c.what;
    for (std::size_t i = 0; i < c.batches.size(); ++i) {
      EXPECT_EQ(plan.batches[i].count, c.batches[i].count) << c.what << ", batch " << i;
      EXPECT_EQ(plan.batches[i].material, c.batches[i].material) << c.what << ", batch " << i;
      EXPECT_EQ(plan.batches[i].texture, c.batches[i].texture) << c.what << ", batch " << i;
    }
  }
  // Their records tell the shader not to sample whatever the run has bound.
  EXPECT_EQ(make_instance(plain).tag[1], 1u);
  EXPECT_EQ(make_instance(at_depth(0, &a)).tag[1], 0u);
  EXPECT_EQ(make_instance(at_depth(0, nullptr, &m)).tag[1], 0u);
}

TEST(PlanPass, BatchesFollowDepthOrderNotSubmission) {
  Texture a, b;
  // Submitted a, b, a; by depth a, a, b: one batch of two, then one.
  std::vector<Drawable> draws = {at_depth(1, &a), at_depth(3, &b), at_depth(2, &a)};
  PassPlan plan;
  plan_pass(draws, {}, plan);
  ASSERT_EQ(plan.batches.size(), 2u);
  EXPECT_EQ(plan.batches[0].count, 2u);
  EXPECT_EQ(plan.batches[0].texture, &a);
  EXPECT_EQ(plan.batches[1].texture, &b);
}

// A quad of the pixel grid's world units: x, y, w, h from the bottom-left.
Drawable box(float x, float y, float w, float h, const Texture* texture = nullptr,
             const Material* material = nullptr, float depth = 0) {
  Drawable d = at_depth(depth, texture, material);
  d.position = {x, y};
  d.size = {w, h};
  d.anchor = Anchor::bottom_left();
  // The quad does not bound what a material's shader colours, so such drawables state their reach
  // separately. Here it equals the quad, and cases that need another reach change it afterwards.
  if (material) d.reach = WorldRect{{x, y}, {x + w, y + h}};
  return d;
}

// The batches of `draws` on a grid of one pixel per world unit, each as the
// submission indices it draws, in order.
std::vector<std::vector<std::uint32_t>> merged(const std::vector<Drawable>& draws,
                                               const PixelGrid& grid = {}) {
  PassPlan plan;
  plan_pass(draws, {}, grid, plan);
  std::vector<std::vector<std::uint32_t>> out;
  // first and count select a slice of plan.order, not of the submitted list, so the slice is
  // copied out to get submission indices.
  for (const Batch& b : plan.batches)
    out.emplace_back(plan.order.begin() + b.first, plan.order.begin() + b.first + b.count);
  return out;
}

// Moving a drawable into an earlier batch draws it before everything in between, which changes the
// picture if they share a pixel. In the case with six boxes, box 4 (x 32 to 36) overlaps box 3 (30
// to 34) and so cannot go back to {0, 2}, while box 5 at x 50 misses box 4 and joins {1, 3}.
TEST(PlanPass, OnAGridDrawablesJoinAnEarlierBatchOnlyPastWhatTheyShareNoPixelWith) {
  Texture a, b;
  Material m1, m2;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Drawable far_reach = box(0, 0, 4, 4, nullptr, &m1);
  far_reach.reach = WorldRect{{100, 100}, {104, 104}};  // the shader draws elsewhere
  Drawable no_reach = box(40, 40, 4, 4, nullptr, &m1);
  // With no reach the planner cannot tell which pixels are touched, so later drawables may not
  // pass this one, however far away their quads are.
  no_reach.reach.reset();
  using Batches = std::vector<std::vector<std::uint32_t>>;
  // Pixel centres lie at half units on this grid. Boxes meeting at 8.5 meet on the centre of pixel
  // 8 and count as sharing it, while a box from 1.1 to 1.4 lies between the centres 0.5 and 1.5
  // and covers none, so it can pass even a box it lies inside.
  const struct Case {
    const char* what;
    std::vector<Drawable> draws;
    Batches batches;
  } cases[] = {
      {"apart: one call per texture",
       {box(0, 0, 4, 4, &a), box(10, 0, 4, 4, &b), box(20, 0, 4, 4, &a), box(30, 0, 4, 4, &b)},
       {{0, 2}, {1, 3}}},
      {"materials likewise",
       {box(0, 0, 4, 4, nullptr, &m1), box(10, 0, 4, 4, nullptr, &m2),
        box(20, 0, 4, 4, nullptr, &m1)},
       {{0, 2}, {1}}},
      {"overlapping what lies between: stays after it",
       {box(0, 0, 4, 4, &a), box(10, 0, 4, 4, &b), box(12, 2, 4, 4, &a)},
       {{0}, {1}, {2}}},
      {"passes what it misses, stops at what it covers",
       {box(0, 0, 4, 4, &a), box(10, 0, 4, 4, &b), box(20, 0, 4, 4, &a), box(30, 0, 4, 4, &b),
        box(32, 0, 4, 4, &a), box(50, 0, 4, 4, &b)},
       {{0, 2}, {1, 3, 5}, {4}}},
      {"edges on pixel boundaries touch but share no pixel",
       {box(0, 0, 4, 4, &a), box(4, 0, 4, 4, &b), box(8, 0, 4, 4, &a), box(4, 4, 4, 4, &a)},
       {{0, 2, 3}, {1}}},
      {"an edge through pixel centres may share them",
       {box(0, 0, 4, 4, &a), box(4.5F, 0, 4, 4, &b), box(8.5F, 0, 4, 4, &a)},
       {{0}, {1}, {2}}},
      {"no pixel centre covered: passes everything",
       {box(0, 0, 4, 4, &a), box(0, 0, 4, 4, &b), box(1.1F, 1.1F, 0.3F, 0.3F, &a)},
       {{0, 2}, {1}}},
      {"a material's reach counts, not its quad",
       {box(0, 0, 4, 4, &a), far_reach, box(100, 100, 4, 4, &a), box(0, 0, 4, 4, &a)},
       {{0, 3}, {1}, {2}}},
      {"a material without reach lets nothing past",
       {box(0, 0, 4, 4, &a), no_reach, box(20, 20, 4, 4, &a)},
       {{0}, {1}, {2}}},
      {"a position that is no number may colour anything",
       {box(0, 0, 4, 4, &a), box(nan, 0, 4, 4, &b), box(20, 20, 4, 4, &a), box(30, 30, 4, 4, &b)},
       {{0}, {1, 3}, {2}}},
      {"plain colour joins a texture's batch past others",
       {box(0, 0, 4, 4), box(10, 0, 4, 4, &b), box(20, 0, 4, 4, &a), box(30, 0, 4, 4)},
       {{0, 1, 3}, {2}}},
      {"depth order first, then merging",
       {box(20, 0, 4, 4, &a, nullptr, 3), box(0, 0, 4, 4, &a, nullptr, 1),
        box(10, 0, 4, 4, &b, nullptr, 2)},
       {{1, 0}, {2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(merged(c.draws), c.batches) << c.what;
}

TEST(PlanPass, PixelGridFollowsTheCamerasScaleAndFlip) {
  Camera cam;
  cam.centre = {10, 5};
  cam.area = Vec2{32, 16};
  // 64 x 32 pixels for 32 x 16 units: two pixels a unit, the view's left
  // edge (x = -6) at pixel 0; with the top row first, y runs downwards.
  const PixelGrid up = PixelGrid::of(view_projection(cam, 64, 32, false), 64, 32);
  EXPECT_FLOAT_EQ(up.scale_x, 2);
  // A pixel position is world * scale + offset. The view spans x -6 to 26 and y -3 to 13, so both
  // offsets must come out as 12 and 6 here.
  EXPECT_FLOAT_EQ(-6 * up.scale_x + up.offset_x, 0);
  EXPECT_FLOAT_EQ(up.scale_y, 2);
  EXPECT_FLOAT_EQ(-3 * up.scale_y + up.offset_y, 0);
  const PixelGrid down = PixelGrid::of(view_projection(cam, 64, 32, true), 64, 32);
  EXPECT_FLOAT_EQ(down.scale_y, -2);
  // The view's bottom edge lands on the far side of the 32 pixels when the top row comes first,
  // which makes the offset 26. The negative scale also swaps which edge of a quad has the lower
  // pixel position.
  EXPECT_FLOAT_EQ(-3 * down.scale_y + down.offset_y, 32);

  // Quads one unit apart touch on a grid of whole pixels per unit, and
  // share pixels on one shifted by half a pixel.
  Texture a, b;
  const std::vector<Drawable> draws = {box(0, 0, 1, 1, &a), box(1, 0, 1, 1, &b),
                                       box(2, 0, 1, 1, &a)};
  EXPECT_EQ(merged(draws, up).size(), 2u);
  // The half-pixel offset puts the edges at 0.5, 1.5, 2.5 and 3.5, all on pixel centres. The third
  // quad then may share pixel 2 with the second and cannot join the first.
  EXPECT_EQ(merged(draws, {1, 0.5F, 1, 0.5F}).size(), 3u);
}

// The rectangle is left, bottom, width, height, with the anchor already taken off the position. A
// centred quad starts at 100 - 20 / 2 = 90 and 50 - 10 / 2 = 45, and a top-left one has its bottom
// at 50 - 10 = 40.
TEST(MakeInstance, AnchorPlacesTheQuad) {
  struct Case {
    Anchor anchor;
    float left, bottom;
  };
  // A 20 x 10 quad positioned at (100, 50).
  const Case cases[] = {
      {Anchor::center(), 90, 45},       {Anchor::bottom_left(), 100, 50},
      {Anchor::center_left(), 100, 45}, {Anchor::bottom_center(), 90, 50},
      {Anchor::top_left(), 100, 40},
  };
  for (const Case& c : cases) {
    Drawable d;
    d.position = {100, 50};
    d.size = {20, 10};
    d.anchor = c.anchor;
    // An arbitrary value, to see that the tag reaches the first slot of the record unchanged; the
    // second slot holds the plain-colour flag.
    d.tag = 77;
    const DrawInstance inst = make_instance(d);
    EXPECT_FLOAT_EQ(inst.rect[0], c.left);
    EXPECT_FLOAT_EQ(inst.rect[1], c.bottom);
    EXPECT_FLOAT_EQ(inst.rect[2], 20);
    EXPECT_FLOAT_EQ(inst.rect[3], 10);
    EXPECT_EQ(inst.tag[0], 77u);
  }
}

}  // namespace
