// Which UI records the pass keeps in its picture and which it draws over it
// every frame, and where the kept picture must be redrawn when the records
// change: without a GPU.
#include <engine/render/ui_layers.hpp>

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace engine::render;

// The clip is set so wide that it cuts nothing off, so the rectangle alone decides which pixels
// the record covers.
UiRecord at(float x0, float y0, float x1, float y1) {
  UiRecord r{};
  r.rect[0] = x0;
  r.rect[1] = y0;
  r.rect[2] = x1;
  r.rect[3] = y1;
  r.clip[0] = r.clip[1] = -1e30f;
  r.clip[2] = r.clip[3] = 1e30f;
  return r;
}

// Takes the record by value, so the one passed in keeps its own clip.
UiRecord clipped(UiRecord r, float x0, float y0, float x1, float y1) {
  r.clip[0] = x0;
  r.clip[1] = y0;
  r.clip[2] = x1;
  r.clip[3] = y1;
  return r;
}

// A record goes on top when it is live or overlaps an earlier record that is already on top;
// otherwise it would be drawn beneath something it should cover. In the chain case the live record
// ends at 20 and the third starts at 28, but the second spans 18 to 30 and is on top, so the third
// follows it. Overlap is judged on the clipped area and needs more than a shared edge: a box from
// 0 to 40 clipped to start at x 20 only touches the live one.
TEST(UiLayers, RecordsOverlappingAnEarlierTopRecordGoOnTop) {
  const UiRecord live = at(10, 10, 20, 20);
  const struct Case {
    const char* what;
    std::vector<UiRecord> records;
    std::vector<std::uint8_t> live;
    std::vector<std::uint32_t> top;
  } cases[] = {
      {"nothing live: all kept", {at(0, 0, 5, 5), at(2, 2, 8, 8)}, {0, 0}, {}},
      {"a live record and one over it", {live, at(15, 15, 25, 25)}, {1, 0}, {0, 1}},
      {"one under a live record stays kept", {at(15, 15, 25, 25), live}, {0, 1}, {1}},
      {"one beside it stays kept", {live, at(30, 0, 40, 10)}, {1, 0}, {0}},
      {"edges touching only: kept", {live, at(20, 10, 30, 20)}, {1, 0}, {0}},
      {"over a record that is on top, though not over the live one",
       {live, at(18, 18, 30, 30), at(28, 28, 40, 40)},
       {1, 0, 0},
       {0, 1, 2}},
      {"cut off by its clip where the live one is",
       {live, clipped(at(0, 0, 40, 40), 20, 0, 40, 40)},
       {1, 0},
       {0}},
  };
  for (const Case& c : cases) {
    const UiLayerSplit split = split_layers(c.records, c.live);
    EXPECT_EQ(split.top, c.top) << c.what;
    // Kept is checked by count: a record dropped or put in both lists would make the sum wrong.
    EXPECT_EQ(split.kept.size() + split.top.size(), c.records.size()) << c.what;
  }
}

KeptRecord kept(UiRecord r, std::uint64_t texture = 0, std::vector<UiStop> stops = {}) {
  return {r, texture, std::move(stops)};
}

// Changes what is drawn but not where, so the expected region is the record's own rectangle.
UiRecord coloured(UiRecord r, float red) {
  r.color[0] = red;
  return r;
}

// The region is the union of the old and new bounds of the records that differ, rounded outwards
// and cut to the target; no pixels left means nullopt. A move from 20..30 to 25..35 gives 20..35.
// Putting b between a and c shifts c from index 1 to 2, yet c must not count as changed, or the
// region would reach x 50.
TEST(UiLayers, TheRegionToRedrawCoversWhatChangedBeforeAndAfter) {
  const KeptRecord a = kept(at(0, 0, 10, 10));
  const KeptRecord b = kept(at(20, 20, 30, 30));
  const KeptRecord c = kept(at(40, 0, 50, 10));
  UiStop stop{};
  stop.color[0] = 1;
  const struct Case {
    const char* what;
    std::vector<KeptRecord> before, after;
    std::optional<UiBounds> region;
  } cases[] = {
      {"nothing changed", {a, b, c}, {a, b, c}, std::nullopt},
      {"one record's colour", {a, b, c}, {a, kept(coloured(b.record, 1)), c}, {{20, 20, 30, 30}}},
      {"one record moved: both places",
       {a, b, c},
       {a, kept(at(25, 25, 35, 35)), c},
       {{20, 20, 35, 35}}},
      {"one record put in: its place alone", {a, c}, {a, b, c}, {{20, 20, 30, 30}}},
      {"one record taken out: its place alone", {a, b, c}, {a, c}, {{20, 20, 30, 30}}},
      {"the texture it samples changed",
       {a, kept(b.record, 4), c},
       {a, kept(b.record, 5), c},
       {{20, 20, 30, 30}}},
      {"its gradient's stops changed",
       {a, kept(b.record, 0, {UiStop{}}), c},
       {a, kept(b.record, 0, {stop}), c},
       {{20, 20, 30, 30}}},
      {"the first drawing", {}, {a, b}, {{0, 0, 30, 30}}},
      {"parts of pixels round outwards", {}, {kept(at(1.5f, 2.25f, 3.5f, 4.75f))}, {{1, 2, 4, 5}}},
      {"held inside the target", {}, {kept(at(-5, -5, 70, 70))}, {{0, 0, 64, 48}}},
      {"wholly outside the target", {}, {kept(at(100, 100, 110, 110))}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changed_region(c.before, c.after, 64, 48), c.region) << c.what;
  }
}

}  // namespace
