// How the UI pass keeps its picture between frames. The records of a frame
// split into a kept layer, drawn into an image of the pass's own, and a top
// drawn straight over that image every frame: the top holds the records
// showing images that change without notice (render targets) and every
// record overlapping an earlier top record, so that no two overlapping
// records change order. The kept image is redrawn only inside the region
// where its records differ from those it was drawn from. Plain CPU work,
// tested without a GPU.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <engine/render/ui_pass.hpp>

namespace engine::render {

/// A rectangle of the target in pixels, origin top left: x0 <= x < x1.
struct UiBounds {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;

  bool empty() const { return !(x0 < x1 && y0 < y1); }
  bool overlaps(const UiBounds& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
  friend bool operator==(const UiBounds&, const UiBounds&) = default;
};

/// The pixels record `r` may change: its rectangle within its clip.
UiBounds bounds_of(const UiRecord& r);

/// Splits records into the kept layer and the top (indices, each in the
/// records' order): a record is on top when `live[i]` is not 0 or when it
/// overlaps a top record before it.
struct UiLayerSplit {
  std::vector<std::uint32_t> kept;
  std::vector<std::uint32_t> top;
};
UiLayerSplit split_layers(std::span<const UiRecord> records, std::span<const std::uint8_t> live);

/// One record of the kept layer as it was drawn: its record, the revision of
/// the texture it sampled (0 for none) and its gradient's stops.
struct KeptRecord {
  UiRecord record{};
  std::uint64_t texture = 0;
  std::vector<UiStop> stops;
};

/// The whole pixels whose colour may differ between the kept layer drawn
/// from `before` and from `after` (a record drawn the same in both changes
/// nothing), clamped to `width` x `height`; nothing when they draw alike.
std::optional<UiBounds> changed_region(std::span<const KeptRecord> before,
                                       std::span<const KeptRecord> after, std::uint32_t width,
                                       std::uint32_t height);

}  // namespace engine::render
