#include <engine/render/draw_list.hpp>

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
  EXPECT_EQ(order_of(draws, RenderLayers::layer(1).with(2)), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(order_of(draws, RenderLayers::none()).empty());
}

TEST(RenderLayers, LayersPastTheLastNameNothing) {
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
  const std::vector<Want> want = {
      {0, 2, nullptr, &a},  {2, 1, nullptr, &b},  {3, 1, nullptr, &a},
      {4, 2, &m1, nullptr}, {6, 1, &m2, nullptr}, {7, 2, nullptr, nullptr},
  };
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
  const Drawable plain = at_depth(0);
  struct Want {
    std::uint32_t count;
    const Material* material;
    const Texture* texture;
  };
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
