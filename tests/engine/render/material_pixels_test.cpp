// Custom materials drawn for real: a program of our own reading a storage
// buffer of records by the draw's tag, a uniform block, the material's
// texture, and the checks made when a material is put together; and calls
// merged by the planner, which leave the picture of plain depth order.
#include "support/gl_test.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include <engine/render/material.hpp>

namespace {

using namespace engine::render;
using test_support::differing_pixels;
using test_support::floats;
using test_support::GlTest;
using test_support::pixel_near;
using test_support::quad;
using test_support::record_shader;
using test_support::Rgba;

class Materials : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    auto p = ShaderProgram::from_source(record_shader(3), "records test");
    ASSERT_TRUE(p.has_value()) << p.error().message;
    program_ = std::move(*p);
    records_ = StorageBuffer::create();
  }

  void TearDown() override {
    program_ = {};
    records_ = {};
    GlTest::TearDown();
  }

  Material material(std::vector<std::byte> tint, const Texture* tex = nullptr) {
    auto m =
        Material::create({&program_, tex, {{"Tint", std::move(tint)}}, {{"Records", &records_}}});
    EXPECT_TRUE(m.has_value()) << m.error().message;
    return m ? std::move(*m) : Material{};
  }

  ShaderProgram program_;
  StorageBuffer records_;
};

TEST_F(Materials, TagsPickRecordsAndBufferChangesReachTheScreen) {
  records_.replace(floats({1, 0, 0, 1, 0, 1, 0, 1}));
  Material m = material(floats({1, 1, 1, 1}));
  Drawable a = quad(0, 0, 8, 8, Color::white());
  a.material = &m;
  a.tag = 0;
  Drawable b = quad(16, 0, 8, 8, Color::white());
  b.material = &m;
  b.tag = 1;
  DrawList draws;
  draws.push(a);
  draws.push(b);
  const Camera cam = pixel_camera();

  Image img = draw({&cam, 1}, draws);
  EXPECT_TRUE(pixel_near(img, 4, row(4), {255, 0, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 20, row(4), {0, 255, 0, 255}));

  // Replacing the contents is seen on the next frame.
  records_.replace(floats({0, 0, 1, 1, 1, 1, 0, 1}));
  img = draw({&cam, 1}, draws);
  EXPECT_TRUE(pixel_near(img, 4, row(4), {0, 0, 255, 255}));
  EXPECT_TRUE(pixel_near(img, 20, row(4), {255, 255, 0, 255}));
  EXPECT_FALSE(records_.dirty());

  ASSERT_TRUE(m.set_uniform_block("Tint", floats({0.5f, 0.5f, 0.5f, 1})).has_value());
  const std::vector<std::uint8_t> grey = {128, 128, 128, 255};
  const Texture tex = texture(1, 1, grey);
  m.set_texture(&tex);
  img = draw({&cam, 1}, draws);
  EXPECT_TRUE(pixel_near(img, 4, row(4), {0, 0, 64, 255}));
}

TEST_F(Materials, InterleaveWithSpritesInSubmissionOrder) {
  records_.replace(floats({0, 0, 1, 1}));
  Material m = material(floats({1, 1, 1, 1}));
  Drawable sprite_under = quad(0, 0, 16, 16, Color::rgba8(255, 0, 0));
  Drawable custom = quad(4, 4, 16, 16, Color::white());
  custom.material = &m;
  Drawable sprite_over = quad(8, 8, 16, 16, Color::rgba8(0, 255, 0));
  DrawList draws;
  draws.push(sprite_under);
  draws.push(custom);
  draws.push(sprite_over);
  const Camera cam = pixel_camera();
  const Image img = draw({&cam, 1}, draws);

  EXPECT_TRUE(pixel_near(img, 2, row(2), {255, 0, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 6, row(6), {0, 0, 255, 255}));
  EXPECT_TRUE(pixel_near(img, 10, row(10), {0, 255, 0, 255}));
}

TEST_F(Materials, CreationChecksBlocksAgainstTheProgram) {
  auto reserved_program = ShaderProgram::from_source(record_shader(0), "reserved test");
  ASSERT_TRUE(reserved_program.has_value()) << reserved_program.error().message;

  struct Case {
    const char* name;
    MaterialDesc desc;
    RenderErrorKind kind;
  };
  const Case cases[] = {
      {"unknown uniform block",
       {&program_, nullptr, {{"Tints", floats({1})}}, {}},
       RenderErrorKind::NoSuchBlock},
      {"unknown storage block",
       {&program_, nullptr, {}, {{"Recordz", &records_}}},
       RenderErrorKind::NoSuchBlock},
      {"storage block on the draw-instance binding",
       {&*reserved_program, nullptr, {}, {{"Records", &records_}}},
       RenderErrorKind::ReservedBinding},
  };
  for (const Case& c : cases) {
    auto m = Material::create(c.desc);
    ASSERT_FALSE(m.has_value()) << c.name;
    EXPECT_EQ(m.error().kind, c.kind) << c.name << ": " << m.error().message;
  }

  Material m = material(floats({1, 1, 1, 1}));
  auto set = m.set_uniform_block("Nope", floats({1}));
  ASSERT_FALSE(set.has_value());
  EXPECT_EQ(set.error().kind, RenderErrorKind::NoSuchBlock);
}

// A number from `rng` in [0, n), the same on every standard library.
std::uint32_t pick(std::mt19937& rng, std::uint32_t n) { return rng() % n; }

// Drawables merged into fewer calls draw the picture of plain depth order:
// a busy scene of overlapping, translucent quads of two textures, plain
// colour and two materials, at fractional places and depths with ties, is
// drawn once by the renderer and once a drawable at a time, through cameras
// whose pixel grids do and do not line up with the quads' edges.
TEST_F(Materials, MergedCallsDrawThePictureOfPlainDepthOrder) {
  std::mt19937 rng(20261218);
  const auto translucent = [&] {
    return Color{pick(rng, 256) / 255.0f, pick(rng, 256) / 255.0f, pick(rng, 256) / 255.0f,
                 0.3f + pick(rng, 50) / 100.0f};
  };
  std::vector<std::uint8_t> texels;
  for (int i = 0; i < 2 * 4; ++i) {  // two 2 x 2 textures
    const Color c = translucent();
    for (float v : {c.r, c.g, c.b, c.a}) texels.push_back(static_cast<std::uint8_t>(v * 255));
  }
  const Texture a = texture(2, 2, {texels.begin(), texels.begin() + 16});
  const Texture b = texture(2, 2, {texels.begin() + 16, texels.end()});

  constexpr std::uint32_t kRecords = 16;
  std::vector<float> colours;
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    const Color c = translucent();
    colours.insert(colours.end(), {c.r, c.g, c.b, c.a});
  }
  std::vector<std::byte> bytes(colours.size() * sizeof(float));
  std::memcpy(bytes.data(), colours.data(), bytes.size());
  records_.replace(bytes);
  Material m1 = material(floats({1, 1, 1, 1}));
  Material m2 = material(floats({1, 0.5f, 1, 1}));

  DrawList draws;
  for (int i = 0; i < 300; ++i) {
    Drawable d;
    d.position = {-4 + pick(rng, 272) / 4.0f, -4 + pick(rng, 208) / 4.0f};
    d.size = {1 + pick(rng, 44) / 4.0f, 1 + pick(rng, 44) / 4.0f};
    d.anchor = Anchor::bottom_left();
    d.depth = static_cast<float>(pick(rng, 20));
    d.color = translucent();
    d.uv = {0, 0, 1, 1};
    switch (pick(rng, 5)) {
      case 0: d.texture = &a; break;
      case 1: d.texture = &b; break;
      case 2: break;  // plain colour
      default:
        // The records shader colours exactly the quad.
        d.material = pick(rng, 2) == 0 ? &m1 : &m2;
        d.tag = pick(rng, kRecords);
        d.reach =
            WorldRect{d.position.x, d.position.y, d.position.x + d.size.x, d.position.y + d.size.y};
    }
    draws.push(d);
  }
  std::vector<std::uint32_t> by_depth(draws.size());
  std::iota(by_depth.begin(), by_depth.end(), 0u);
  std::stable_sort(by_depth.begin(), by_depth.end(), [&](std::uint32_t x, std::uint32_t y) {
    return draws.items()[x].depth < draws.items()[y].depth;
  });

  Camera aligned = pixel_camera();
  aligned.clear_color = Color{0.1f, 0.2f, 0.3f, 1};
  Camera askew = aligned;
  askew.centre = {30.3f, 23.9f};
  askew.area = Vec2{51.5f, 37.25f};
  for (const Camera& camera : {aligned, askew}) {
    PassPlan merged, plain;
    plan_pass(draws.items(), camera.layers,
              PixelGrid::of(view_projection(camera, kWidth, kHeight, false), kWidth, kHeight),
              merged);
    plan_pass(draws.items(), camera.layers, plain);
    EXPECT_LT(merged.batches.size() * 2, plain.batches.size()) << "the scene merges";

    const Image batched = draw({&camera, 1}, draws);
    // The reference: each drawable alone, in depth order, over the last.
    Camera over = camera;
    for (std::uint32_t i : by_depth) {
      DrawList one;
      one.push(draws.items()[i]);
      ASSERT_TRUE(renderer_->render({&over, 1}, one, kWidth, kHeight).has_value());
      over.clear_color.reset();
    }
    const Image reference = read_window_pixels(kWidth, kHeight);
    EXPECT_EQ(differing_pixels(batched, reference.rgba, 0), 0)
        << "camera at " << camera.centre.x << ", " << camera.centre.y;
  }
}

}  // namespace
