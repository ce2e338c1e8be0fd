// Custom materials drawn for real: a program of our own reading a storage
// buffer of records by the draw's tag, a uniform block, the material's
// texture, and the checks made when a material is put together.
#include "support/gl_test.hpp"

#include <cstring>

#include <engine/render/material.hpp>

namespace {

using namespace engine::render;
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

}  // namespace
