// Status lines on screen: over a grey view 240 x 176 pixels, a look is drawn
// in green hanging down from the centre and a refusal in white hanging down
// from 20 pixels above the bottom edge, both with a black rim, and nothing
// is drawn elsewhere.
#include "engine/render/render_app.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <engine/ui/node.hpp>
#include <text_outline/plugin.hpp>

#include "camera.hpp"
#include "core/text_messages.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/game_overlay.hpp"
#include "network/events.hpp"
#include "overlay.hpp"

namespace {

using namespace render_tests;
using core::text::TextMessageType;

constexpr std::uint32_t kWidth = 240;
constexpr std::uint32_t kHeight = 176;

class ScreenMessagePixels : public RenderApp {
 protected:
  void SetUp() override {
    t.app().add_plugins(text_outline::TextOutlinePlugin{});
    RenderApp::SetUp();
    // The program's own UI font (tests run from the source tree).
    std::ifstream in("assets/fonts/ui-bold.ttf", std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(font.empty());
    std::filesystem::create_directories(folder.root / "fonts");
    folder.put("fonts/ui-bold.ttf", font);

    World& w = t.world();
    game_ui::assets::GameUiAssets ui;
    ui.font_bold = loaded<assets::FontData>("fonts/ui-bold.ttf");
    w.insert_resource(std::move(ui));

    // A camera of one unit per pixel stands in for the HUD camera and its
    // scaled root: one local unit under the root is one pixel here too.
    target = target_image(kWidth, kHeight);
    const Entity cam = image_camera(target);
    w.get_mut<Camera2d>(cam).edit().clear = ClearColorConfig::custom(Color::rgba8(128, 128, 128));
    w.insert(cam, RenderLayers::layer(camera::kHudLayer));
    w.spawn(Transform::from_xyz(0, 0, 1), Visibility::Inherited,
            RenderLayers::layer(camera::kHudLayer), overlay::ViewportTextRoot{});
    engine::ui::ComputedNode view;
    view.size = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    w.spawn(view, game_ui::game_overlay::GameViewport{});

    t.app().add_observer<network::events::ShowTextMessage>(core::text::on_text_message);
    t.app().add_systems(PostUpdate, system<&core::text::place_text_messages>()
                                        .before(EngineSet::TextLayout)
                                        .before(EngineSet::TransformPropagate));
  }

  void show(std::string text, TextMessageType type) {
    network::events::ShowTextMessage event;
    event.text = std::move(text);
    event.message_type = type;
    t.world().trigger(std::move(event));
  }

  assets::Handle<assets::Image> target;
};

// Pixels of each colour in rows [top, bottom) of `img`.
struct Band {
  int green = 0;  // the look's colour
  int white = 0;
  int black = 0;  // the rim
};

Band count(const Image& img, std::uint32_t top, std::uint32_t bottom) {
  Band band;
  for (std::uint32_t y = top; y < bottom; ++y) {
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const auto p = img.pixel(x, y);
      const auto near = [&](int r, int g, int b) {
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
      };
      if (near(0, 188, 0)) ++band.green;
      if (near(255, 255, 255)) ++band.white;
      if (near(0, 0, 0)) ++band.black;
    }
  }
  return band;
}

TEST_F(ScreenMessagePixels, ALookAtTheCentreAndARefusalNearTheBottom) {
  show("Hello there", TextMessageType::Look);
  show("No way", TextMessageType::ActionDenied);
  ASSERT_TRUE(step_until([&] {
    for (auto [layout] : t.world().query<const Text2dLayout>())
      if (layout.glyphs.empty()) return false;
    return true;
  }));
  const Image img = shot(target);

  // The centre is row 88; the refusal's top is 68 units below it.
  const Band above = count(img, 0, 86);
  const Band look = count(img, 86, 104);
  const Band between = count(img, 104, 154);
  const Band refusal = count(img, 154, 172);
  const Band below = count(img, 172, kHeight);

  EXPECT_GT(look.green, 10);
  EXPECT_EQ(look.white, 0);
  EXPECT_GT(look.black, 10);
  EXPECT_GT(refusal.white, 10);
  EXPECT_EQ(refusal.green, 0);
  EXPECT_GT(refusal.black, 10);
  for (const Band* empty : {&above, &between, &below}) {
    EXPECT_EQ(empty->green + empty->white + empty->black, 0)
        << "nothing is drawn off the two lines";
  }
}

}  // namespace
