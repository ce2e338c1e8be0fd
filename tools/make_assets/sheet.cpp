/*
 * Collects equal-sized pictures into a sheet and describes the result as JSON. Sprites are built
 * by drawing their frames one at a time and adding each to a sheet, which hands back the cell
 * number that the description stores. Cell numbers never change once given, but the grid grows
 * with the number of cells, so the composed image and the sheet's configuration agree only when
 * both are taken after the last picture was added.
 */
#include "tools/make_assets/sheet.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace make_assets {

SheetBuilder::SheetBuilder(std::string group, std::string file_name, int cell_size)
    : group_(std::move(group)), file_name_(std::move(file_name)), cell_size_(cell_size) {
  // Has to be the first picture added, as this is what gives the blank cell index 0. Later
  // pictures equal to it also get 0.
  add(Canvas(cell_size_, cell_size_));
}

std::uint32_t SheetBuilder::add(const Canvas& picture) {
  if (picture.width() != cell_size_ || picture.height() != cell_size_) {
    throw std::logic_error("a picture does not fit the cells of sheet " + group_);
  }
  // FNV-1a over the pixels finds the candidates; equal pixels decide.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::uint8_t byte : picture.pixels()) {
    hash = (hash ^ byte) * 0x100000001b3u;
  }
  // Different pictures can share a hash, so the index may hold several cells under one key and
  // each is compared in full.
  auto [first, last] = index_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (pictures_[it->second] == picture) {
      return it->second;
    }
  }
  // Taken before the push, so it is the index that the new picture is about to get.
  auto cell = static_cast<std::uint32_t>(pictures_.size());
  pictures_.push_back(picture);
  index_.emplace(hash, cell);
  return cell;
}

std::uint32_t SheetBuilder::grid_size() const {
  std::uint32_t n = 1;
  // Counts up to the rounded-up square root: 5 cells need n = 3, since 2 * 2 = 4 is too few.
  while (n * n < cells()) {
    ++n;
  }
  return n;
}

Canvas SheetBuilder::compose() const {
  const auto n = static_cast<int>(grid_size());
  Canvas sheet(n * cell_size_, n * cell_size_);
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    // With n = 3, cell 5 lands in column 2 of row 1. Readers must use the same numbering to find
    // it.
    int column = static_cast<int>(i) % n;
    int row = static_cast<int>(i) / n;
    sheet.draw(pictures_[i], column * cell_size_, row * cell_size_);
  }
  return sheet;
}

Json SheetBuilder::config() const {
  Json entry;
  entry["grid_size"] = grid_size();
  entry["sprite_size"] = static_cast<std::uint32_t>(cell_size_);
  entry["sheet_name"] = file_name_;
  entry["group"] = group_;
  return entry;
}

std::uint32_t Animation::phase_count() const {
  if (const auto* uniform = std::get_if<UniformPhases>(&phases)) {
    return uniform->count;
  }
  return static_cast<std::uint32_t>(std::get<PhaseRanges>(phases).size());
}

Json Animation::to_json() const {
  Json out;
  switch (loop) {
    case Loop::Infinite: out["loop_type"] = "INFINITE"; break;
    case Loop::PingPong: out["loop_type"] = "PINGPONG"; break;
    case Loop::Counted:
      out["loop_type"] = "COUNTED";
      out["loop_count"] = loop_count;
      break;
  }
  if (const auto* uniform = std::get_if<UniformPhases>(&phases)) {
    // The reader requires "phases" to be present; null selects the uniform form.
    out["phases"] = nullptr;
    out["phase_count"] = uniform->count;
    out["phase_duration"] = uniform->duration_ms;
  } else {
    // Starts as an explicit array so that an empty list of ranges is written as [] and not as
    // null, which would select the uniform form.
    Json list = Json::array();
    for (const auto& [low, high] : std::get<PhaseRanges>(phases)) {
      list.push_back(Json::array({low, high}));
    }
    out["phases"] = std::move(list);
  }
  return out;
}

Json SpriteDescription::to_json() const {
  Json out;
  out["id"] = id;
  out["group"] = group;
  out["pattern_x"] = pattern.x;
  out["pattern_y"] = pattern.y;
  out["pattern_z"] = pattern.z;
  out["layers"] = pattern.layers;
  out["sprite_ids"] = sprite_ids;
  // The key is left out altogether for a still sprite.
  if (animation) {
    out["animation"] = animation->to_json();
  }
  // An explicit array here too, so a sprite without boxes gets [] rather than null.
  Json box_list = Json::array();
  for (const auto& box : boxes) {
    box_list.push_back(Json::array({box[0], box[1], box[2], box[3]}));
  }
  out["boxes"] = std::move(box_list);
  return out;
}

SpriteDescription make_sprite(SheetBuilder& sheet, std::uint16_t id, Pattern pattern,
                              std::optional<Animation> animation,
                              const std::function<Canvas(const Frame&)>& draw) {
  SpriteDescription sprite;
  sprite.id = id;
  sprite.group = sheet.group();
  sprite.pattern = pattern;
  sprite.animation = animation;
  // An animation with no phases still gets one round of pictures, drawn as phase 0.
  const std::uint32_t phases = animation ? std::max(animation->phase_count(), 1u) : 1u;
  for (std::uint32_t p = 0; p < phases; ++p) {
    for (std::uint32_t z = 0; z < pattern.z; ++z) {
      for (std::uint32_t y = 0; y < pattern.y; ++y) {
        for (std::uint32_t x = 0; x < pattern.x; ++x) {
          for (std::uint32_t l = 0; l < pattern.layers; ++l) {
            // The loop nesting fixes each picture's position. With x = 2 and layers = 2, phase 1,
            // x 1, layer 0 is entry (1 * 2 + 1) * 2 + 0 = 6. Frames that look the same repeat a
            // cell number, so the list keeps its full length.
            sprite.sprite_ids.push_back(sheet.add(draw(Frame{p, x, y, z, l})));
          }
        }
      }
    }
  }
  return sprite;
}

}  // namespace make_assets
