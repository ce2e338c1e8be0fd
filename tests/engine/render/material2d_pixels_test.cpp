// Rectangle meshes with custom materials through the render plugin: a shader
// file of the asset folder reading a storage buffer of records by the mesh's
// tag, a uniform block and the material's texture; edits to the buffer and
// the material reach the screen; draws wait for the texture and shader.
#include "render_app.hpp"
#include "support/gl_test.hpp"

#include <cstring>

#include <engine/render/render_state.hpp>

namespace {

using namespace render_tests;
using test_support::floats;

struct Colour {
  float r, g, b, a;
};

class MaterialMeshes : public RenderApp {
 protected:
  void SetUp() override {
    RenderApp::SetUp();
    folder.put("records.glsl", test_support::record_shader(3));
    records.edit().assign(std::span<const Colour>(std::vector<Colour>{{1, 0, 0, 1}, {0, 1, 0, 1}}));
  }

  MaterialHandle material(assets::Handle<assets::Image> texture = {}) {
    return MaterialHandle(Material2d{"records.glsl",
                                     std::move(texture),
                                     {{"Tint", floats({1, 1, 1, 1})}},
                                     {{"Records", records}}});
  }
  Entity mesh(const MaterialHandle& m, std::uint32_t tag, float x, float y) {
    return t.world().spawn(RectMesh{{4, 4}, Anchor::bottom_left()}, MeshMaterial2d{m}, MeshTag{tag},
                           Transform::from_xyz(x, y, 0));
  }

  StorageBufferHandle records{RecordBuffer{}};
};

TEST_F(MaterialMeshes, RecordsByTagUniformsAndTextureReachTheScreen) {
  const auto target = target_image(32, 16);
  image_camera(target);
  const MaterialHandle plain = material();
  const MaterialHandle grey =
      material(server().add(assets::Image::filled(1, 1, {128, 128, 128, 255})));
  mesh(plain, 0, -12, 0);
  mesh(plain, 1, -6, 0);
  mesh(grey, 1, 0, 0);
  // A material whose texture never loads is never drawn.
  mesh(material(server().load<assets::Image>("absent.png")), 0, 6, 0);

  Image img;
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return at(img, -12, 0, {255, 0, 0, 255});
  })) << "the shader file was never used";
  EXPECT_TRUE(at(img, -6, 0, {0, 255, 0, 255})) << "tag 1 reads the second record";
  EXPECT_TRUE(at(img, 0, 0, {0, 128, 0, 255})) << "the texture multiplies";
  EXPECT_TRUE(at(img, 6, 0, {0, 0, 0, 255})) << "waits for its texture";

  // The whole buffer is replaced; every material sharing it follows.
  records.edit().assign(std::span<const Colour>(std::vector<Colour>{{0, 0, 1, 1}, {1, 1, 1, 1}}));
  img = shot(target);
  EXPECT_TRUE(at(img, -12, 0, {0, 0, 255, 255}));
  EXPECT_TRUE(at(img, -6, 0, {255, 255, 255, 255}));
  EXPECT_TRUE(at(img, 0, 0, {128, 128, 128, 255}));

  // An edited uniform block rebuilds the one material.
  MaterialHandle edited = plain;
  edited.edit().uniforms[0].bytes = floats({0.5f, 0.5f, 0.5f, 1});
  img = shot(target);
  EXPECT_TRUE(at(img, -12, 0, {0, 0, 128, 255}));
  EXPECT_TRUE(at(img, 0, 0, {128, 128, 128, 255}));
}

TEST_F(MaterialMeshes, BrokenShadersOrBlocksSkipOnlyTheirOwnDraws) {
  folder.put("broken.glsl", "#version 430 core\nthis is not glsl\n");
  const auto target = target_image(32, 16);
  image_camera(target);
  const MaterialHandle good = material();
  MaterialHandle bad_shader(Material2d{"broken.glsl", {}, {}, {}});
  MaterialHandle missing_file(Material2d{"nothing-here.glsl", {}, {}, {}});
  MaterialHandle bad_block(Material2d{"records.glsl", {}, {{"NoSuchBlock", floats({1})}}, {}});
  mesh(good, 0, -12, 0);
  mesh(bad_shader, 0, -6, 0);
  mesh(missing_file, 0, 0, 0);
  mesh(bad_block, 0, 6, 0);

  Image img;
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return at(img, -12, 0, {255, 0, 0, 255});
  }));
  for (int x : {-6, 0, 6}) EXPECT_TRUE(at(img, x, 0, {0, 0, 0, 255})) << x;

  // Mended, the material is built anew.
  bad_block.edit().uniforms.clear();
  bad_block.edit().uniforms.push_back({"Tint", floats({1, 1, 1, 1})});
  bad_block.edit().storage.push_back({"Records", records});
  img = shot(target);
  EXPECT_TRUE(at(img, 6, 0, {255, 0, 0, 255}));
}

TEST_F(MaterialMeshes, GpuCopiesGoWithTheirLastHandle) {
  const auto target = target_image(8, 8);
  image_camera(target);
  const Entity e = mesh(material(), 0, 0, 0);
  ASSERT_TRUE(
      step_until([&] { return t.world().res<RenderState>().materials.material_count() == 1; }));
  t.world().despawn(e);
  t.step();
  EXPECT_EQ(t.world().res<RenderState>().materials.material_count(), 0u);
}

}  // namespace
