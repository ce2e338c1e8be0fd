#include <engine/render/ui_layers.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine::render {
namespace {

// Kept records match bit for bit, as the GPU would be sent them.
bool same(const KeptRecord& a, const KeptRecord& b) {
  using Bits = std::array<std::uint32_t, sizeof(UiRecord) / sizeof(std::uint32_t)>;
  return std::bit_cast<Bits>(a.record) == std::bit_cast<Bits>(b.record) && a.texture == b.texture &&
         a.stops.size() == b.stops.size() &&
         (a.stops.empty() ||
          std::memcmp(a.stops.data(), b.stops.data(), a.stops.size() * sizeof(UiStop)) == 0);
}

void grow(std::optional<UiBounds>& region, const UiBounds& b) {
  if (b.empty()) return;
  if (!region) {
    region = b;
    return;
  }
  region->x0 = std::min(region->x0, b.x0);
  region->y0 = std::min(region->y0, b.y0);
  region->x1 = std::max(region->x1, b.x1);
  region->y1 = std::max(region->y1, b.y1);
}

}  // namespace

UiBounds bounds_of(const UiRecord& r) {
  return {std::max(r.rect[0], r.clip[0]), std::max(r.rect[1], r.clip[1]),
          std::min(r.rect[2], r.clip[2]), std::min(r.rect[3], r.clip[3])};
}

UiLayerSplit split_layers(std::span<const UiRecord> records, std::span<const std::uint8_t> live) {
  UiLayerSplit out;
  std::vector<UiBounds> top;
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    const UiBounds b = bounds_of(records[i]);
    const bool on_top = (i < live.size() && live[i] != 0) ||
                        std::ranges::any_of(top, [&](const UiBounds& t) { return t.overlaps(b); });
    if (on_top) {
      out.top.push_back(i);
      top.push_back(b);
    } else {
      out.kept.push_back(i);
    }
  }
  return out;
}

std::optional<UiBounds> changed_region(std::span<const KeptRecord> before,
                                       std::span<const KeptRecord> after, std::uint32_t width,
                                       std::uint32_t height) {
  // A pixel outside every record that differs is covered by the same
  // records in the same order either way. The records matching at both ends
  // are set aside first, so that one record put in or taken out leaves the
  // rest alike.
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && same(before[head], after[head])) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
    ++tail;
  const auto old_middle = before.subspan(head, before.size() - head - tail);
  const auto new_middle = after.subspan(head, after.size() - head - tail);

  std::optional<UiBounds> region;
  if (old_middle.size() == new_middle.size()) {
    for (std::size_t i = 0; i < old_middle.size(); ++i) {
      if (same(old_middle[i], new_middle[i])) continue;
      grow(region, bounds_of(old_middle[i].record));
      grow(region, bounds_of(new_middle[i].record));
    }
  } else {
    for (const KeptRecord& r : old_middle) grow(region, bounds_of(r.record));
    for (const KeptRecord& r : new_middle) grow(region, bounds_of(r.record));
  }
  if (!region) return std::nullopt;
  // Whole pixels: every pixel whose centre a quad covers lies inside.
  UiBounds whole{std::clamp(std::floor(region->x0), 0.0f, static_cast<float>(width)),
                 std::clamp(std::floor(region->y0), 0.0f, static_cast<float>(height)),
                 std::clamp(std::ceil(region->x1), 0.0f, static_cast<float>(width)),
                 std::clamp(std::ceil(region->y1), 0.0f, static_cast<float>(height))};
  if (whole.empty()) return std::nullopt;
  return whole;
}

}  // namespace engine::render
