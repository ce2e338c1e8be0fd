// Text with the real fonts: font ids and faces, the measuring cache, and a
// text laid out again when its own font arrives after the default face
// stood in for it.
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/testing/wait.hpp>
#include <engine/text/measurer.hpp>
#include <engine/ui/text.hpp>

#include "engine/ui/ui_app_fixture.hpp"

namespace {

using namespace ui_fixture;
using namespace std::chrono_literals;

// Checks real font faces where the other UI tests use fixed-width text. It covers the table that
// gives fonts ids and faces, the measurer that caches sizes on top of that table, and finally an
// app whose label is laid out before and after its font has loaded. The bold DejaVu face must be
// installed in this directory.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened gives an empty vector, not an error, so a missing font shows up
  // only later, when no face can be made of it.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(UiFonts, IdsFacesAndBrokenFonts) {
  engine::assets::AssetServer server(kFontDir);
  const auto bold = server.add(
      engine::assets::FontData{read_file(std::string(kFontDir) + "/DejaVuSans-Bold.ttf")});
  // Four bytes that are no font. It still gets an id of its own, but its face stays null, and
  // measuring falls back to the default face.
  const auto broken = server.add(engine::assets::FontData{{1, 2, 3, 4}});
  UiFonts fonts;
  EXPECT_EQ(fonts.id({}), 0u);
  const FontId bold_id = fonts.id(bold);
  const FontId broken_id = fonts.id(broken);
  EXPECT_EQ(fonts.id(bold), bold_id);
  EXPECT_NE(bold_id, broken_id);
  EXPECT_EQ(fonts.face(0), engine::text::default_font());
  EXPECT_EQ(fonts.face(bold_id), nullptr);  // not turned into a face yet

  EXPECT_TRUE(fonts.load_arrived(&server, nullptr));
  ASSERT_NE(fonts.face(bold_id), nullptr);
  EXPECT_NE(fonts.face(bold_id), engine::text::default_font());
  EXPECT_EQ(fonts.face(broken_id), nullptr);
  EXPECT_EQ(fonts.measuring_face(broken_id), engine::text::default_font());
  // The broken font must not count as news again, or each call would report a change.
  EXPECT_FALSE(fonts.load_arrived(&server, nullptr));  // nothing new
}

TEST(FontMeasurer, AnswersLikeTheTextEngineAndCaches) {
  UiFonts fonts;
  FontMeasurer m(fonts);
  const TextStyle style{0, 12, 400, TextWrap::Word};
  const Size wide = m.measure("two words", style, std::numeric_limits<float>::infinity(), 2);
  const auto expected = engine::text::TextMeasurer{}.measure(
      "two words",
      engine_text_style(engine::text::default_font(), 12, engine::text::FontWeight::Normal,
                        TextWrap::Word, engine::text::Justify::Left, true, 2),
      std::nullopt);
  EXPECT_EQ(wide, (Size{expected.width, expected.height}));
  // Half the unwrapped width forces a break between the words: narrower but taller. The other
  // width makes a second cache entry.
  const Size narrow = m.measure("two words", style, wide.width / 2, 2);
  EXPECT_LT(narrow.width, wide.width);
  EXPECT_GT(narrow.height, wide.height);
  EXPECT_EQ(m.cached(), 2u);

  // Without wrapping the width does not matter: one entry serves all.
  const TextStyle one_line{0, 12, 400, TextWrap::None};
  m.measure("two words", one_line, 10, 2);
  m.measure("two words", one_line, 20, 2);
  EXPECT_EQ(m.cached(), 3u);
}

TEST(FontMeasurer, ForgetsWhatWasNotAskedForSinceTheLastSweep) {
  UiFonts fonts;
  // The limit of 2 is small enough to cause sweeps. The third text passes it, but all three are
  // recent and stay, so the next sweep waits until there are more than 2 * 3 = 6 entries.
  FontMeasurer m(fonts, 2);
  const TextStyle style{0, 10, 400, TextWrap::None};
  const float inf = std::numeric_limits<float>::infinity();
  for (const char* t : {"a", "b", "c"})
    m.measure(t, style, inf, 1);  // over the limit: a sweep keeps all three
  EXPECT_EQ(m.cached(), 3u);
  // Three new texts bring the count to 6. Asking for "a" again adds nothing but marks it as used,
  // so the next sweep keeps a, d, e, f and g.
  for (const char* t : {"d", "e", "f", "a"}) m.measure(t, style, inf, 1);
  EXPECT_EQ(m.cached(), 6u);
  m.measure("g", style, inf, 1);  // past twice the kept size: b and c were not asked for since
  EXPECT_EQ(m.cached(), 5u);
}

TEST(UiTextLayout, TextIsMeasuredAgainWhenItsFontArrives) {
  UiApp app;
  engine::assets::AssetServer server(kFontDir);
  app.world().insert_resource(server);
  // Replaces the fixture's fixed-width measurer, under which both faces would give the same width.
  // It shares the app's own UiFonts, so it sees the face once that arrives.
  app.world().insert_resource(
      UiTextMeasurer{std::make_shared<FontMeasurer>(app.world().res<UiFonts>())});
  const auto bold = server.load<engine::assets::FontData>("DejaVuSans-Bold.ttf");
  const Entity label =
      app.node({}, S().abs(0, 0), UiText{.text = "Waiting for the bold face", .font = bold});
  app.step();
  const float regular_width = app.computed(label).size.width;
  EXPECT_GT(regular_width, 0);

  ASSERT_TRUE(engine::testing::wait_until([&] {
    server.poll();
    return server.load_state(bold) != engine::assets::LoadState::Loading;
  }));
  // The wait also ends when loading fails; this tells the two apart.
  ASSERT_EQ(server.load_state(bold), engine::assets::LoadState::Loaded);
  // The label itself has not changed. One frame after the font's arrival it must be measured anew,
  // and bold letters make it wider.
  app.step();
  EXPECT_GT(app.computed(label).size.width, regular_width);
}

}  // namespace
