// Scenes drawn through the render plugin into an image: sprites by image
// size, atlas cell, anchor, scale and mirroring; visibility and layers;
// depth order across sprites, material meshes and text; world-space text;
// images changed, resized and freed at run time.
#include <cmath>
#include <limits>

#include "render_app.hpp"

#include <engine/ecs/query.hpp>
#include <engine/render/render_state.hpp>

namespace {

using namespace test_support::colours;
using namespace render_tests;

// Builds small worlds of sprites, material meshes and text, runs frames of the whole app into a
// render-target image and checks single pixels of it. World units map one to one to pixels, with
// the origin at the image's middle, so expected places follow from transform, anchor and size. A
// camera on the target has to exist before a shot, and each shot runs a frame, so edits made
// between two shots show in the second. Files load in the background, so tests that use them wait
// first, either for the load or for a telling pixel.
Entity spawn_sprite(World& w, Sprite sprite, Transform at) {
  return w.spawn(std::move(sprite), at);
}

// The bottom-left default puts the quad's lower-left pixel on the transform's position: 4 x 4 at
// (-12, -12) covers -12 to -9 both ways. No image is set, so nothing has to load before it can be
// drawn.
Sprite plain(Color c, float w, float h, Anchor anchor = Anchor::bottom_left()) {
  Sprite s;
  s.color = c;
  s.custom_size = Vec2{w, h};
  s.anchor = anchor;
  return s;
}

using RenderScene = RenderApp;

TEST_F(RenderScene, SpritesBySizeAnchorAtlasCellAndMirroring) {
  // Texels: red green / blue white.
  folder.put("quad.png", png(2, 2, {kRed, kGreen, kBlue, kWhite}));
  folder.put("strip.png", png(4, 1, {kRed, kGreen, kYellow, kBlue}));
  // Both files are waited for here, since the test takes a single shot and an image still loading
  // would be missing from it.
  const auto quad = loaded<assets::Image>("quad.png");
  const auto strip = loaded<assets::Image>("strip.png");
  const auto target = target_image(32, 32);
  image_camera(target);
  World& w = t.world();

  // Centred, the 4 x 4 quad reaches two units each way from (-10, 10): x from -12 to -9 and y from
  // 8 to 11.
  spawn_sprite(w, plain(Color::rgba8(255, 0, 0), 4, 4, Anchor::center()),
               Transform::from_xyz(-10, 10, 0));
  Sprite image;
  image.image = quad;
  image.anchor = Anchor::bottom_left();
  // With no custom size the sprite is as large as its image, 2 x 2, and the scale makes it 4 x 4.
  // Each texel then covers 2 x 2 pixels, red being x 0 to 1 and y 2 to 3.
  Transform twice = Transform::from_xyz(0, 0, 0);
  twice.scale_x = twice.scale_y = 2;
  spawn_sprite(w, image, twice);
  Transform mirrored = Transform::from_xyz(10, 0, 0);
  // A negative scale flips the quad about its anchor, so it covers x 8 and 9 instead of 10 and 11.
  // The right-hand texels, green over white, land at 8.
  mirrored.scale_x = -1;
  spawn_sprite(w, image, mirrored);
  Sprite cell;
  cell.image = strip;
  // Cells count from 0, so index 2 of the 4 x 1 grid is the third texel, yellow. The custom size
  // stretches that one cell over 3 x 3 units, -10 to -8.
  cell.atlas = TextureAtlas{assets::TextureAtlasLayout::from_grid({1, 1}, 4, 1), 2};
  cell.custom_size = Vec2{3, 3};
  cell.anchor = Anchor::bottom_left();
  spawn_sprite(w, cell, Transform::from_xyz(-10, -10, 0));

  const Image img = shot(target);
  struct Case {
    const char* what;
    int x, y;
    Rgba want;
  };
  const Case cases[] = {
      {"plain quad around its centre", -12, 8, kRed},
      {"plain quad, far corner", -9, 11, kRed},
      {"left of the plain quad", -13, 8, kBlack},
      {"right of the plain quad", -8, 8, kBlack},
      {"image top-left texel, scaled", 0, 3, kRed},
      {"image top-left texel covers 2x2", 1, 2, kRed},
      {"image top-right texel", 3, 3, kGreen},
      {"image bottom-left texel", 0, 0, kBlue},
      {"image bottom-right texel", 3, 0, kWhite},
      {"above the scaled image", 0, 4, kBlack},
      {"mirrored: right texel now left", 8, 1, kGreen},
      {"mirrored: left texel now right", 9, 1, kRed},
      {"mirrored: bottom row", 8, 0, kWhite},
      {"mirrored: extends left of its anchor", 10, 0, kBlack},
      {"atlas cell 2", -10, -10, kYellow},
      {"atlas cell 2 at custom size", -8, -8, kYellow},
      {"past the atlas sprite", -7, -10, kBlack},
  };
  for (const Case& c : cases) EXPECT_TRUE(at(img, c.x, c.y, c.want)) << c.what;
}

TEST_F(RenderScene, HiddenOrOtherLayerOrUnloadedSpritesAreNotDrawn) {
  const auto target = target_image(16, 16);
  image_camera(target);
  World& w = t.world();
  const Entity hidden = spawn_sprite(w, plain(Color::white(), 2, 2), Transform::from_xyz(-8, 0, 0));
  w.insert(hidden, Visibility::Hidden);
  // The child below has no visibility of its own set to hidden; only its parent's keeps it off the
  // screen.
  const Entity parent = w.spawn(Transform{}, Visibility::Hidden);
  const Entity child = spawn_sprite(w, plain(Color::white(), 2, 2), Transform::from_xyz(-4, 0, 0));
  w.add_child(parent, child);
  const Entity other_layer =
      spawn_sprite(w, plain(Color::white(), 2, 2), Transform::from_xyz(0, 0, 0));
  w.insert(other_layer, RenderLayers::layer(1));
  Sprite missing;
  missing.image = server().load<assets::Image>("nowhere.png");
  // The size is given, so it does not depend on the image and only the missing picture keeps this
  // sprite from being drawn.
  missing.custom_size = Vec2{2, 2};
  missing.anchor = Anchor::bottom_left();
  spawn_sprite(w, missing, Transform::from_xyz(4, 0, 0));
  // Proves that the frame was drawn at all; without it, an empty picture would pass all the black
  // checks.
  const Entity shown = spawn_sprite(w, plain(Color::white(), 2, 2), Transform::from_xyz(-8, -6, 0));

  Image img = shot(target);
  for (int x : {-8, -4, 0, 4}) EXPECT_TRUE(at(img, x, 0, kBlack)) << "x " << x;
  EXPECT_TRUE(at(img, -8, -6, kWhite)) << "the control sprite";

  // Shown again once the parent is, and on a layer the camera draws.
  w.insert(parent, Visibility::Inherited);
  // The sprite is now on layers 1 and 0. The camera draws layer 0, and sharing one layer with it
  // is enough.
  w.insert(other_layer, RenderLayers::layer(1).with(0));
  w.insert(shown, Visibility::Hidden);
  img = shot(target);
  EXPECT_TRUE(at(img, -4, 0, kWhite));
  EXPECT_TRUE(at(img, 0, 0, kWhite));
  EXPECT_TRUE(at(img, -8, -6, kBlack));
}

TEST_F(RenderScene, SpritesWhoseSizeIsNoFiniteNumberAreNotDrawn) {
  const auto target = target_image(16, 16);
  image_camera(target);
  World& w = t.world();
  const float inf = std::numeric_limits<float>::infinity();
  // Width not a number, width infinite and height negatively infinite, each on a sprite of its
  // own, with an ordinary one last.
  spawn_sprite(w, plain(Color::white(), std::nanf(""), 2), Transform::from_xyz(-8, 0, 0));
  spawn_sprite(w, plain(Color::white(), inf, 2), Transform::from_xyz(-4, 0, 0));
  spawn_sprite(w, plain(Color::white(), 2, -inf), Transform::from_xyz(0, 0, 0));
  spawn_sprite(w, plain(Color::white(), 2, 2), Transform::from_xyz(4, 0, 0));
  const Image img = shot(target);
  // The control sprite covers x 4 and 5, so x 7 lies beyond it and would turn white if the
  // infinitely wide quad from -4 were drawn.
  for (int x : {-8, -7, -4, 0, 7}) EXPECT_TRUE(at(img, x, 0, kBlack)) << "x " << x;
  EXPECT_TRUE(at(img, 4, 0, kWhite)) << "the control sprite";
}

TEST_F(RenderScene, DepthOrdersEveryKindTogetherAndTiesKeepSpawnOrder) {
  // A material drawing its quads in one colour from a uniform block.
  folder.put("flat.glsl", R"(#version 430 core
#ifdef VERTEX
struct DrawInstance { vec4 rect; vec4 uv; vec4 color; uvec4 tag; };
layout(std430, binding = 0) readonly buffer DrawInstances { DrawInstance instances[]; };
uniform mat4 u_view_proj;
uniform uint u_instance_base;
const vec2 CORNERS[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
    DrawInstance d = instances[u_instance_base + uint(gl_InstanceID)];
    gl_Position = u_view_proj * vec4(d.rect.xy + CORNERS[gl_VertexID] * d.rect.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
layout(std140, binding = 1) uniform Flat { vec4 colour; };
out vec4 o_color;
void main() { o_color = colour; }
#endif
)");
  const auto target = target_image(48, 48);
  image_camera(target);
  World& w = t.world();
  spawn_sprite(w, plain(Color::rgba8(255, 0, 0), 8, 8), Transform::from_xyz(0, 0, 1));
  const float blue[4] = {0, 0, 1, 1};
  // The uniform block is passed as raw bytes: four floats, 16 bytes, which is the std140 layout of
  // the shader's single vec4.
  const auto* raw = reinterpret_cast<const std::byte*>(blue);
  MaterialHandle flat(Material2d{"flat.glsl", {}, {{"Flat", {raw, raw + sizeof blue}}}, {}});
  // The pieces are nested so that each leaves part of the one below uncovered: the sprite covers 0
  // to 7, this mesh 2 to 7, and the text starts at 4. Hence (1, 1) shows the sprite and (3, 3) the
  // mesh.
  w.spawn(RectMesh{{6, 6}, Anchor::bottom_left()}, MeshMaterial2d{flat},
          Transform::from_xyz(2, 2, 2));
  Text2d block;
  block.text = "\u2588";  // a full block: solid ink over the glyph's whole cell
  block.size = 16;
  block.color = Color::rgba8(0, 255, 0);
  block.anchor = Anchor::bottom_left();
  w.spawn(std::move(block), Transform::from_xyz(4, 4, 3));
  spawn_sprite(w, plain(Color::white(), 1, 1), Transform::from_xyz(6, 7, 4));
  // Spawned last but deepest: under everything.
  spawn_sprite(w, plain(Color::rgba8(255, 255, 0), 40, 40, Anchor::center()),
               Transform::from_xyz(0, 0, 0.5f));
  // Equal depths: the later spawn draws over the earlier.
  spawn_sprite(w, plain(Color::rgba8(255, 0, 0), 4, 4), Transform::from_xyz(-12, -12, 9));
  // The red quad covers -12 to -9 and this one -10 to -7, so they overlap at -10 and -9, where
  // (-9, -9) has to be blue.
  spawn_sprite(w, plain(Color::rgba8(0, 0, 255), 4, 4), Transform::from_xyz(-10, -10, 9));

  Image img;
  // Until the shader is in, the red sprite shows at (3, 3). The cases below read the image of the
  // last poll, so they see the very frame that passed.
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return at(img, 3, 3, kBlue);  // once the material's shader is in
  }));
  struct Case {
    const char* what;
    int x, y;
    Rgba want;
  };
  const Case cases[] = {
      {"sprite at depth 1 over the depth 0.5 backdrop", 1, 1, kRed},
      {"mesh at depth 2 over the sprite", 3, 3, kBlue},
      {"text at depth 3 over the mesh", 5, 6, kGreen},
      {"sprite at depth 4 over the text", 6, 7, kWhite},
      {"backdrop alone", -19, 19, kYellow},
      {"equal depth: earlier spawn where alone", -12, -12, kRed},
      {"equal depth: later spawn on top", -9, -9, kBlue},
  };
  for (const Case& c : cases) EXPECT_TRUE(at(img, c.x, c.y, c.want)) << c.what;
}

TEST_F(RenderScene, TextDrawsItsGlyphsInItsColourWithOutlineUnderneath) {
  const auto target = target_image(64, 32);
  image_camera(target);
  Text2d text;
  text.text = "HH";
  text.size = 20;
  text.color = Color::white();
  text.anchor = Anchor::center_left();
  // Without antialiasing a pixel is either full ink or background, which is what lets the counts
  // below compare colours exactly.
  text.antialias = false;
  const Entity e = t.world().spawn(text, Transform::from_xyz(-20, 0, 0));

  // Counts pixels that are exactly `c`, and pixels that are neither `c` nor black.
  auto count = [](const Image& img, Rgba c) {
    // First counts the matches, second everything else that is not the black background.
    std::pair<int, int> n{0, 0};
    for (std::uint32_t y = 0; y < img.height; ++y) {
      for (std::uint32_t x = 0; x < img.width; ++x) {
        const auto p = img.pixel(x, y);
        const Rgba got{p[0], p[1], p[2], p[3]};
        if (got == c) {
          ++n.first;
        } else if (got != kBlack) {
          ++n.second;
        }
      }
    }
    return n;
  };
  Image img = shot(target);
  const auto [white, other] = count(img, kWhite);
  EXPECT_GT(white, 60) << "two H stems and bars";
  EXPECT_EQ(other, 0) << "hard-edged glyphs have no partly covered pixels";
  // Only inside the text's box: nothing to the left of its anchor.
  for (int y = -16; y < 16; ++y) EXPECT_TRUE(at(img, -21, y, kBlack)) << y;

  auto with_outline = text;
  with_outline.outline = TextOutline{1, Color::rgba8(255, 0, 0)};
  // Inserting on the same entity replaces its text component, so position and glyphs stay as they
  // were and the two white counts can be compared.
  t.world().insert(e, std::move(with_outline));
  img = shot(target);
  // The second number takes in any colour but white and black. It was 0 without the outline, so
  // what it counts now comes from the outline.
  const auto [white_after, red] = count(img, kWhite);
  EXPECT_EQ(white_after, white) << "the outline never covers the glyphs";
  EXPECT_GT(red, 40) << "a one-unit ring around the strokes";
}

TEST_F(RenderScene, ImagesChangedResizedOrKeptOnlyOnTheGpuAreRedrawn) {
  const auto target = target_image(16, 16);
  image_camera(target);
  auto source = assets::Image::filled(2, 2, {255, 0, 0, 255});
  source.set_keep_cpu_copy(false);
  const auto gpu_only = server().add(std::move(source));
  const auto mutable_image = server().add(assets::Image::filled(1, 1, {0, 255, 0, 255}));
  Sprite a;
  // Neither sprite has a custom size, so each follows its image: this one covers 2 x 2 units, x -6
  // and -5.
  a.image = gpu_only;
  a.anchor = Anchor::bottom_left();
  Sprite b;
  b.image = mutable_image;
  b.anchor = Anchor::bottom_left();
  t.world().spawn(a, Transform::from_xyz(-6, 0, 0));
  t.world().spawn(b, Transform::from_xyz(2, 0, 0));

  Image img = shot(target);
  EXPECT_TRUE(at(img, -5, 1, kRed));
  EXPECT_TRUE(at(img, 2, 0, kGreen));
  EXPECT_FALSE(server().get(gpu_only)->has_cpu_pixels()) << "released once uploaded";
  EXPECT_TRUE(server().get(mutable_image)->has_cpu_pixels());

  // Written in place: uploaded again. Resized: drawn at its new size.
  auto* image = server().get_mut(mutable_image);
  auto px = image->pixels_mut();
  // Only red, green and blue are written; alpha keeps the 255 of the fill, so the pixel turns
  // solid blue.
  px[0] = 0, px[1] = 0, px[2] = 255;
  img = shot(target);
  EXPECT_TRUE(at(img, 2, 0, kBlue));
  // The resize goes through the pointer fetched before the last frame, with no new get_mut call,
  // and must still be noticed.
  image->resize(3, 1);
  img = shot(target);
  EXPECT_TRUE(at(img, 2, 0, kBlue));
  // The sprite now covers x 2 to 4. Were the old single texel stretched over the new size, x 4
  // would be blue.
  EXPECT_TRUE(at(img, 4, 0, {0, 0, 0, 255})) << "new pixels are transparent black";
  EXPECT_TRUE(at(img, -5, 1, kRed)) << "the GPU-only image is still drawn";

  // A target image resized: the camera draws at the new size.
  server().get_mut(target)->resize(8, 4);
  img = shot(target);
  EXPECT_EQ(img.width, 8u);
  EXPECT_EQ(img.height, 4u);
}

TEST_F(RenderScene, FreedImagesLeaveTheGpu) {
  const auto target = target_image(8, 8);
  image_camera(target);
  Sprite s;
  s.image = server().add(assets::Image::filled(1, 1, {255, 255, 255, 255}));
  const Entity e = t.world().spawn(s, Transform{});
  // The entity got a copy of the sprite, so this local still holds a handle. Clearing it leaves
  // the entity's as the last one, and the despawn below can free the image.
  s = {};
  t.step();
  const std::size_t with_sprite = t.world().res<RenderState>().images.size();
  EXPECT_EQ(with_sprite, 2u) << "the target and the sprite's image";
  t.world().despawn(e);
  t.step();  // the last handle goes; the next poll reports it
  t.step();
  // The one left is the target, kept alive by the local handle and the camera.
  EXPECT_EQ(t.world().res<RenderState>().images.size(), 1u);
}

}  // namespace
