// The generated asset set must satisfy the rules the client's readers apply
// to the three configuration files, and the images must match what the
// configurations and the interface say about their sizes and cells.
#include "tools/make_assets/asset_set.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>
#include <nlohmann/json.hpp>

#include "tools/make_assets/catalog.hpp"
#include "tools/make_assets/creatures.hpp"

namespace {

using make_assets::AssetSet;
using nlohmann::json;
namespace catalog = make_assets::catalog;

// Builds the set on the first call and keeps it until the program ends. The tests share this one
// copy, and the helpers below may hand out references and pointers into it.
const AssetSet& asset_set() {
  static const AssetSet set = make_assets::build_asset_set();
  return set;
}

// A path that is not in the set gives an empty vector, so a missing image shows up as one that
// does not decode. The empty vector is static because a reference to it is returned.
const std::vector<std::uint8_t>& file(const std::string& path) {
  static const std::vector<std::uint8_t> none;
  auto found = asset_set().files.find(path);
  return found == asset_set().files.end() ? none : found->second;
}

// The parsed document together with the keys that occurred more than once within one object.
struct Parsed {
  json value;
  std::vector<std::string> duplicate_keys;
};

// Parses like a strict reader: duplicate keys are collected (nlohmann would
// silently keep the last one).
Parsed parse_strict(const std::vector<std::uint8_t>& bytes) {
  Parsed out;
  // One set of keys for each object still open, the innermost last. {"a":1,"b":{"a":2}} has no
  // duplicate, since the two "a" belong to different objects; {"a":1,"a":2} reports "a".
  std::vector<std::set<std::string>> open_objects;
  auto callback = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      open_objects.pop_back();
    } else if (event == json::parse_event_t::key) {
      auto key = parsed.get<std::string>();
      // The insertion fails when the innermost object already had this key. A key event only comes
      // between the start and the end of an object, so back() has a set to return.
      if (!open_objects.back().insert(key).second) {
        out.duplicate_keys.push_back(key);
      }
    }
    // Returning true keeps the element; false would make the parser drop it from the result.
    return true;
  };
  // Duplicates do not stop the parsing, but text that is not JSON throws, which fails the calling
  // test.
  out.value = json::parse(bytes.begin(), bytes.end(), callback);
  return out;
}

// Numbers the readers accept: written without sign, fraction or exponent.
void collect_non_integers(const json& value, const std::string& where,
                          std::vector<std::string>& found) {
  // The parser stores a plain 5 as unsigned, -5 as a signed integer, and 5.0 or 5e0 as floating
  // point, so this one test tells the accepted spelling from the others.
  if (value.is_number() && !value.is_number_unsigned()) {
    found.push_back(where + " = " + value.dump());
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      // The path grows on the way down, so a finding reads like "sprite.json.items[3].id = -1".
      collect_non_integers(value[i], where + "[" + std::to_string(i) + "]", found);
    }
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      collect_non_integers(member, where + "." + key, found);
    }
  }
}

// Parses each configuration once and keeps it. A map does not move its elements when others are
// added, so the references returned here, and pointers into them, stay valid for the whole run.
const json& config(const std::string& name) {
  static std::map<std::string, json> cache;
  auto [it, inserted] = cache.try_emplace(name);
  if (inserted) {
    // Only the value is kept. The list of duplicate keys is dropped here, which is why
    // AreStrictJsonWithIntegerNumbersOnly parses the bytes again itself.
    it->second = parse_strict(file("configs/" + name)).value;
  }
  return it->second;
}

// A decoded picture, stored row by row from the top with four bytes per pixel whatever the file
// held. The channels field gives the file's own number; an empty rgba means that decoding failed.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> rgba;

  // Does not check the range, so x and y must lie inside the picture. In a picture 64 wide, the
  // pixel at x 3, y 2 starts at byte (2 * 64 + 3) * 4 = 524.
  std::array<std::uint8_t, 4> at(int x, int y) const {
    auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)) *
             4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

Image decode(const std::vector<std::uint8_t>& png) {
  Image out;
  unsigned char* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()),
                                                &out.width, &out.height, &out.channels, 4);
  if (pixels != nullptr) {
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(out.width) *
                                         static_cast<std::size_t>(out.height) * 4);
    // The pixels belong to stb_image until they are freed here, so they have to be copied into the
    // vector first.
    stbi_image_free(pixels);
  }
  return out;
}

// A square picture of grid by grid cells, each cell by cell pixels, numbered row by row from 0 at
// the top left.
struct Sheet {
  std::uint32_t grid = 0;
  std::uint32_t cell = 0;
  Image image;

  // Looks at alpha alone; the colour of a transparent pixel does not matter. The index must be
  // below grid * grid and the image must have the size its grid gives, since the pixels are read
  // without a range check.
  bool cell_blank(std::uint32_t index) const {
    // The column comes from the remainder and the row from the quotient. With 8 cells of 32 pixels
    // a side, index 10 is column 2 of row 1, so its corner is at x 64, y 32.
    const auto x0 = static_cast<int>(index % grid * cell);
    const auto y0 = static_cast<int>(index / grid * cell);
    for (int y = y0; y < y0 + static_cast<int>(cell); ++y) {
      for (int x = x0; x < x0 + static_cast<int>(cell); ++x) {
        if (image.at(x, y)[3] != 0) {
          return false;
        }
      }
    }
    return true;
  }
};

// Sheets by the group name the sprite descriptions refer to, decoded once for all the tests.
const std::map<std::string, Sheet>& sheets() {
  static const std::map<std::string, Sheet> by_group = [] {
    std::map<std::string, Sheet> out;
    for (const auto& entry : config("sheets.json")) {
      Sheet sheet{entry["grid_size"].get<std::uint32_t>(),
                  entry["sprite_size"].get<std::uint32_t>(),
                  decode(file("sheets/" + entry["sheet_name"].get<std::string>()))};
      // A second sheet with the same group is not added, which leaves the map smaller than the
      // list in "sheets.json"; DecodeAtTheSizeTheirGridGives compares the two sizes for that
      // reason.
      out.emplace(entry["group"].get<std::string>(), std::move(sheet));
    }
    return out;
  }();
  return by_group;
}

// Every sprite description of "sprite.json" with where it sits.
std::vector<std::pair<std::string, const json*>> all_descriptions() {
  // The pointers lead into the cached configuration rather than to copies, so they stay good after
  // this function returns.
  std::vector<std::pair<std::string, const json*>> out;
  const json& sprites = config("sprite.json");
  for (const char* list : {"items", "effects", "missiles"}) {
    for (const auto& d : sprites[list]) {
      out.emplace_back(std::string(list) + " " + d["id"].dump(), &d);
    }
  }
  for (const auto& outfit : sprites["outfits"]) {
    for (const char* kind : {"still_sprite", "moving_sprite"}) {
      // An outfit has two descriptions, standing and walking, so it adds two entries that differ
      // in the last word of their label.
      out.emplace_back("outfit " + outfit["id"].dump() + " " + kind, &outfit[kind]);
    }
  }
  return out;
}

// The number of phases, or 0 for an animation the readers would reject.
std::uint32_t phase_count(const json& description) {
  if (!description.contains("animation")) {
    // A description without an animation counts as one phase, so that the product that gives the
    // expected number of sprites still holds for still pictures.
    return 1;
  }
  const json& animation = description["animation"];
  if (!animation.contains("phases")) {
    return 0;
  }
  // Phases come in two forms: a list with one entry per phase, whose length is the count, or
  // another value with the count beside it in "phase_count".
  if (animation["phases"].is_array()) {
    return static_cast<std::uint32_t>(animation["phases"].size());
  }
  return animation.contains("phase_count") ? animation["phase_count"].get<std::uint32_t>() : 0;
}

// Returns the first entry with the id, or null when there is none. The pointer leads into the list
// passed in, so that list must outlive it; the cached configurations do.
const json* find_by_id(const json& list, std::uint16_t id) {
  for (const auto& entry : list) {
    if (entry["id"] == id) {
      return &entry;
    }
  }
  return nullptr;
}

TEST(ConfigFiles, AreStrictJsonWithIntegerNumbersOnly) {
  for (const char* name : {"sprite.json", "sheets.json", "items.json"}) {
    SCOPED_TRACE(name);
    const auto& bytes = file(std::string("configs/") + name);
    // Must come before the byte-order check, which reads the first three bytes. A missing file
    // arrives here as an empty vector and stops the test before the parser sees it.
    ASSERT_GE(bytes.size(), 3u);
    // The bytes are looked at directly because the parser skips a UTF-8 byte-order mark silently.
    EXPECT_FALSE(bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        << "starts with a byte-order mark";
    Parsed parsed = parse_strict(bytes);
    EXPECT_TRUE(parsed.duplicate_keys.empty()) << "duplicate key " << parsed.duplicate_keys.front();
    std::vector<std::string> bad;
    collect_non_integers(parsed.value, name, bad);
    // The message is only put together when the check fails, and then the list has a first element
    // to show.
    EXPECT_TRUE(bad.empty()) << bad.front();
  }
  EXPECT_TRUE(config("sprite.json").is_object());
  EXPECT_TRUE(config("sheets.json").is_array());
  EXPECT_TRUE(config("items.json").is_array());
}

TEST(ItemsFile, EveryEntryHasTheRequiredKeysOfTheRightKinds) {
  static constexpr std::array flag_keys{
      "is_ground",    "is_border", "can_walk",     "fullbank",         "top",
      "is_container", "can_move",  "cumulative",   "can_take",         "bottom",
      "usable",       "avoid",     "lying_object", "block_sight",      "dont_hide",
      "multiuse",     "forceuse",  "liquid_pool",  "liquid_container", "rune"};
  std::set<std::uint64_t> ids;
  for (const auto& item : config("items.json")) {
    SCOPED_TRACE(item.dump());
    ASSERT_TRUE(item.contains("id"));
    EXPECT_TRUE(ids.insert(item["id"].get<std::uint64_t>()).second) << "the id appears twice";
    // Ids are 16 bits wide: find_by_id takes one as std::uint16_t, so a larger id could not be
    // looked up.
    EXPECT_LE(item["id"].get<std::uint64_t>(), 65535u);
    for (const char* key : flag_keys) {
      // The test stops at an absent flag, because reading a missing key from a constant JSON
      // object is not allowed and "is_ground" is read right after the loop.
      ASSERT_TRUE(item.contains(key) && item[key].is_boolean()) << key;
    }
    // This works in both directions: a ground without a speed fails, and so does a speed on an
    // item that is not a ground.
    EXPECT_EQ(item.contains("ground_speed"), item["is_ground"].get<bool>());
    if (item.contains("slot")) {
      // Only the upper end is checked here; a negative number is already refused by the test that
      // allows unsigned integers only.
      EXPECT_LE(item["slot"].get<int>(), 10);
    }
    if (item.contains("minimap_color")) {
      EXPECT_LE(item["minimap_color"].get<int>(), 255);
    }
    EXPECT_TRUE(item["name"].is_string());
  }
}

TEST(SpriteFile, EveryItemHasExactlyOneSprite) {
  const json& sprite_items = config("sprite.json")["items"];
  std::set<std::uint64_t> with_sprite;
  for (const auto& d : sprite_items) {
    // Repeats have to be noticed while inserting, since a set swallows them and the comparison at
    // the end would not show them.
    EXPECT_TRUE(with_sprite.insert(d["id"].get<std::uint64_t>()).second)
        << "sprite " << d["id"] << " twice";
  }
  std::set<std::uint64_t> items;
  for (const auto& item : config("items.json")) {
    items.insert(item["id"].get<std::uint64_t>());
  }
  // Equal sets rule out both an item without a sprite and a sprite without an item.
  EXPECT_EQ(with_sprite, items);
}

TEST(SpriteFile, EveryDescriptionIsCompleteAndFitsItsSheet) {
  for (const auto& [where, d] : all_descriptions()) {
    SCOPED_TRACE(where);
    const json& desc = *d;
    for (const char* key :
         {"id", "group", "pattern_x", "pattern_y", "pattern_z", "layers", "sprite_ids", "boxes"}) {
      // The lines below read these keys without asking again, so a missing one has to end the test
      // here.
      ASSERT_TRUE(desc.contains(key)) << key;
    }
    auto sheet = sheets().find(desc["group"].get<std::string>());
    ASSERT_NE(sheet, sheets().end()) << "group missing from sheets.json";
    if (desc.contains("animation")) {
      const json& animation = desc["animation"];
      ASSERT_TRUE(animation.contains("loop_type") && animation.contains("phases"));
      if (animation["loop_type"] == "COUNTED") {
        EXPECT_TRUE(animation.contains("loop_count"));
      }
      if (animation["phases"].is_array()) {
        for (const auto& range : animation["phases"]) {
          ASSERT_EQ(range.size(), 2u);
          // Each phase is a pair of a lower and an upper bound; equal values give a fixed length.
          EXPECT_LE(range[0].get<std::uint32_t>(), range[1].get<std::uint32_t>());
        }
      } else {
        EXPECT_TRUE(animation.contains("phase_count") && animation.contains("phase_duration"));
      }
      // Without this check a rejected animation, counted as 0 phases, would make the expected
      // number 0 and an empty sprite list would pass.
      EXPECT_GE(phase_count(desc), 1u);
    }
    const std::uint32_t cells = sheet->second.grid * sheet->second.grid;
    const auto expected = desc["pattern_x"].get<std::uint32_t>() *
                          desc["pattern_y"].get<std::uint32_t>() *
                          desc["pattern_z"].get<std::uint32_t>() *
                          desc["layers"].get<std::uint32_t>() * phase_count(desc);
    // For example, patterns of 4 by 1 by 1 with 2 layers and 3 phases need 4 * 1 * 1 * 2 * 3 = 24
    // ids.
    EXPECT_EQ(desc["sprite_ids"].size(), expected) << "one sprite per phase, pattern and layer";
    for (const auto& id : desc["sprite_ids"]) {
      // Indices start at 0, so a grid of 8 by 8 has 64 cells and 63 is the last one allowed.
      ASSERT_LT(id.get<std::uint32_t>(), cells) << "sprite index outside the sheet's grid";
    }
    for (const auto& box : desc["boxes"]) {
      EXPECT_GE(box.size(), 4u);
    }
  }
}

// The four columns of pattern_x are the four facings, and each has its own box.
TEST(SpriteFile, OutfitsHaveOneBoxPerFacingAndFourFacings) {
  const json& outfits = config("sprite.json")["outfits"];
  ASSERT_FALSE(outfits.empty());
  for (const auto& outfit : outfits) {
    for (const char* kind : {"still_sprite", "moving_sprite"}) {
      SCOPED_TRACE(outfit["id"].dump() + " " + kind);
      EXPECT_EQ(outfit[kind]["boxes"].size(), 4u);
      EXPECT_EQ(outfit[kind]["pattern_x"], 4);
    }
    EXPECT_GE(phase_count(outfit["moving_sprite"]), 2u) << "walking needs more than one frame";
  }
}

TEST(SheetImages, DecodeAtTheSizeTheirGridGives) {
  ASSERT_EQ(sheets().size(), config("sheets.json").size()) << "two sheets share a group";
  for (const auto& [group, sheet] : sheets()) {
    SCOPED_TRACE(group);
    ASSERT_FALSE(sheet.image.rgba.empty()) << "the PNG does not decode";
    // The decoder always delivers four channels, so only this number shows whether the file itself
    // has the alpha that the blank cells rely on.
    EXPECT_EQ(sheet.image.channels, 4);
    EXPECT_EQ(sheet.image.width, static_cast<int>(sheet.grid * sheet.cell));
    EXPECT_EQ(sheet.image.height, static_cast<int>(sheet.grid * sheet.cell));
    EXPECT_TRUE(sheet.cell_blank(0)) << "index 0, the readers' fallback, must draw nothing";
  }
}

TEST(SheetImages, EveryReferencedCellHasAPicture) {
  for (const auto& [where, d] : all_descriptions()) {
    const Sheet& sheet = sheets().at((*d)["group"].get<std::string>());
    for (const auto& id : (*d)["sprite_ids"]) {
      auto index = id.get<std::uint32_t>();
      // Index 0 is the cell that is blank on purpose, so a description may refer to it; any other
      // cell it names must have at least one visible pixel.
      if (index != 0) {
        EXPECT_FALSE(sheet.cell_blank(index)) << where << " cell " << index;
      }
    }
  }
}

// The picture an item shows as an icon or alone on a tile is never empty;
// only the empty fluid pictures (a pool without fluid) may be.
TEST(SheetImages, ItemsShowSomethingInTheirFirstPicture) {
  for (const auto& item : config("items.json")) {
    const json* sprite =
        find_by_id(config("sprite.json")["items"], item["id"].get<std::uint16_t>());
    ASSERT_NE(sprite, nullptr);
    const bool fluid = item["liquid_pool"].get<bool>() || item["liquid_container"].get<bool>();
    // The first entry of a fluid item is its picture without fluid and may be cell 0, so entry 1
    // is looked at instead.
    const std::size_t icon = fluid ? 1 : 0;  // a fluid's icon shows the first fluid
    EXPECT_NE((*sprite)["sprite_ids"][icon].get<std::uint32_t>(), 0u) << item["name"];
  }
}

// Layer 1 of an outfit picture only marks pixels of layer 0, in key colours.
TEST(SheetImages, OutfitColourKeysLieOnThePicture) {
  const std::set<std::array<std::uint8_t, 4>> keys{
      {make_assets::key_head.r, make_assets::key_head.g, make_assets::key_head.b, 255},
      {make_assets::key_body.r, make_assets::key_body.g, make_assets::key_body.b, 255},
      {make_assets::key_legs.r, make_assets::key_legs.g, make_assets::key_legs.b, 255},
      {make_assets::key_feet.r, make_assets::key_feet.g, make_assets::key_feet.b, 255}};
  for (const auto& outfit : config("sprite.json")["outfits"]) {
    for (const char* kind : {"still_sprite", "moving_sprite"}) {
      const json& desc = outfit[kind];
      // The loop below takes the ids in pairs, which is only right with exactly two layers.
      ASSERT_EQ(desc["layers"], 2);
      const Sheet& sheet = sheets().at(desc["group"].get<std::string>());
      const auto& ids = desc["sprite_ids"];
      // The layers of one picture lie side by side in the list: ids[6] is a picture and ids[7] its
      // colour key, reported as pair 3 in a failure.
      for (std::size_t i = 0; i + 1 < ids.size(); i += 2) {
        auto picture = ids[i].get<std::uint32_t>();
        auto key = ids[i + 1].get<std::uint32_t>();
        const auto s = static_cast<int>(sheet.cell);
        const int px = static_cast<int>(picture % sheet.grid) * s,
                  py = static_cast<int>(picture / sheet.grid) * s;
        const int kx = static_cast<int>(key % sheet.grid) * s,
                  ky = static_cast<int>(key / sheet.grid) * s;
        int marked = 0;
        for (int y = 0; y < s; ++y) {
          for (int x = 0; x < s; ++x) {
            // The same offset is read in both cells, so a key pixel is compared with the picture
            // pixel it will colour.
            auto k = sheet.image.at(kx + x, ky + y);
            if (k[3] == 0) {
              continue;
            }
            ++marked;
            // Alpha is part of the comparison, so a half transparent pixel in the right colour is
            // refused too.
            ASSERT_TRUE(keys.contains(k))
                << "outfit " << outfit["id"] << " " << kind << " pair " << i / 2;
            ASSERT_EQ(sheet.image.at(px + x, py + y)[3], 255) << "a key pixel off the picture";
          }
        }
        // At least one pixel must be marked; a blank key layer would pass the checks inside the
        // loops without being looked at.
        EXPECT_GT(marked, 0);
      }
    }
  }
}

// The ids the development server and the tests use, with what they rely on.
TEST(Catalog, ItemsHaveTheBehaviourTheirNamesPromise) {
  // One expectation: the item with this id has this value under this key of "items.json".
  struct Row {
    std::uint16_t id;
    const char* key;
    bool value;
  };
  const std::array rows{
      Row{catalog::items::grass, "is_ground", true},
      Row{catalog::items::grass, "can_walk", true},
      Row{catalog::items::stone_floor, "is_ground", true},
      Row{catalog::items::roof, "is_ground", true},
      Row{catalog::items::water, "is_ground", true},
      Row{catalog::items::water, "can_walk", false},
      Row{catalog::items::grass_border_east, "is_border", true},
      Row{catalog::items::wall_horizontal, "can_walk", false},
      Row{catalog::items::wall_corner, "block_sight", true},
      Row{catalog::items::tree, "lying_object", true},
      Row{catalog::items::gold_coin, "cumulative", true},
      Row{catalog::items::arrow, "cumulative", true},
      Row{catalog::items::flask, "liquid_container", true},
      Row{catalog::items::puddle, "liquid_pool", true},
      Row{catalog::items::backpack, "is_container", true},
      // The server opens the worn backpack on its use, and only a usable
      // container is used by a click.
      Row{catalog::items::backpack, "usable", true},
      Row{catalog::items::chest, "is_container", true},
      Row{catalog::items::chest, "can_move", false},
      // The chest in the house is opened where it stands, by the same click.
      Row{catalog::items::chest, "usable", true},
      Row{catalog::items::sword, "can_take", true},
      Row{catalog::items::fallen_log, "lying_object", true},
      Row{catalog::items::crate, "can_walk", true},
      Row{catalog::items::bread, "usable", true},
      Row{catalog::items::bread, "multiuse", false},
      Row{catalog::items::fire_rune, "multiuse", true},
      Row{catalog::items::fire_rune, "rune", true},
      Row{catalog::items::fire_rune, "can_take", true},
      Row{catalog::items::healing_rune, "multiuse", true},
      Row{catalog::items::healing_rune, "rune", true},
      // Things are put down on the floors, never on water or under walls.
      Row{catalog::items::grass, "fullbank", true},
      Row{catalog::items::dirt, "fullbank", true},
      Row{catalog::items::sand, "fullbank", true},
      Row{catalog::items::stone_floor, "fullbank", true},
      Row{catalog::items::water, "fullbank", false},
      Row{catalog::items::wall_vertical, "bottom", true},
      Row{catalog::items::grass, "can_move", false},
      Row{catalog::items::crate, "can_move", true},
  };
  for (const Row& row : rows) {
    const json* item = find_by_id(config("items.json"), row.id);
    // Stops the test at an id that is missing, since the next line reads through the pointer.
    ASSERT_NE(item, nullptr) << row.id;
    EXPECT_EQ((*item)[row.key], row.value) << row.id << " " << row.key;
  }
}

TEST(Catalog, VariantPatternsMatchHowTheCountPicksAPicture) {
  // Ties the pattern sizes in "sprite.json" to the way a count, a fluid or a position chooses
  // among the pictures. Changing a pattern in the generator alone would make that choice land on
  // another picture.
  struct Row {
    std::uint16_t id;
    int pattern_x;
    int pattern_y;
    const char* group;
  };
  // Piles pick from 4 x 2 pictures; fluids from pictures 0 to 10 of a
  // 4-column grid; grounds vary by position; the tree is a 64-pixel sprite.
  const std::array rows{
      Row{catalog::items::gold_coin, 4, 2, "items"}, Row{catalog::items::arrow, 4, 2, "items"},
      Row{catalog::items::flask, 4, 3, "items"},     Row{catalog::items::puddle, 4, 3, "items"},
      Row{catalog::items::grass, 2, 2, "items"},     Row{catalog::items::tree, 1, 1, "large_items"},
  };
  for (const Row& row : rows) {
    const json* sprite = find_by_id(config("sprite.json")["items"], row.id);
    ASSERT_NE(sprite, nullptr) << row.id;
    EXPECT_EQ((*sprite)["pattern_x"], row.pattern_x) << row.id;
    EXPECT_EQ((*sprite)["pattern_y"], row.pattern_y) << row.id;
    EXPECT_EQ((*sprite)["group"], row.group) << row.id;
  }
  const json* tree = find_by_id(config("sprite.json")["items"], catalog::items::tree);
  // One box covers the full 64 by 64 pixels. The loop above has already made sure that the tree
  // has a sprite, so the pointer is not null.
  EXPECT_EQ((*tree)["boxes"], json::parse("[[0, 0, 64, 64]]"));
  // The fallen log lies in the lower half of its cell: two pieces, not four.
  const json* log = find_by_id(config("sprite.json")["items"], catalog::items::fallen_log);
  ASSERT_NE(log, nullptr);
  EXPECT_EQ((*log)["group"], "large_items");
  // The numbers are left, top, width and height: the box starts 32 pixels down and is 32 high,
  // which is two squares of 32 side by side.
  EXPECT_EQ((*log)["boxes"], json::parse("[[0, 32, 64, 32]]"));
  // Crates lift what lies on them, up to three deep.
  const json* crate = find_by_id(config("items.json"), catalog::items::crate);
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ((*crate)["elevation"], 8);
}

TEST(Catalog, EverySlotHasAnItemAndEveryOtherIdExists) {
  std::set<int> slots;
  for (const auto& item : config("items.json")) {
    if (item.contains("slot")) {
      slots.insert(item["slot"].get<int>());
    }
  }
  // The set must match exactly: each slot from 0 to 10 needs at least one item, and several items
  // may share a slot.
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  const json& sprites = config("sprite.json");
  for (std::uint16_t id :
       {catalog::outfits::human, catalog::outfits::wolf, catalog::outfits::merchant}) {
    EXPECT_NE(find_by_id(sprites["outfits"], id), nullptr) << "outfit " << id;
  }
  for (std::uint16_t id : {catalog::effects::hit_burst, catalog::effects::spark,
                           catalog::effects::smoke_puff, catalog::effects::heal_glow}) {
    EXPECT_NE(find_by_id(sprites["effects"], id), nullptr) << "effect " << id;
  }
  for (std::uint16_t id : {catalog::missiles::arrow, catalog::missiles::fire_ball}) {
    const json* missile = find_by_id(sprites["missiles"], id);
    ASSERT_NE(missile, nullptr) << "missile " << id;
    // Missiles are laid out as 3 by 3 patterns, so each phase and layer needs nine pictures.
    EXPECT_EQ((*missile)["pattern_x"], 3);
    EXPECT_EQ((*missile)["pattern_y"], 3);
  }
}

TEST(UiImages, ExistAtTheSizesTheInterfaceLaysOut) {
  struct Row {
    const char* path;
    int width;
    int height;
  };
  using namespace catalog::ui;
  // The strips' sizes follow from the catalog's constants: the spells are 12 * 30 = 360 wide and
  // 11 * 30 = 330 high, with 132 cells, the highest icon number the spell list test accepts.
  const std::array rows{
      Row{"ui/background_dark.png", 32, 32},
      Row{"ui/background_light.png", 32, 32},
      Row{"ui/bar_overlay.png", 4, 13},
      Row{"ui/title_background.png", 640, 360},
      Row{"ui/window_close.png", 8, 8},
      Row{"ui/window_parent.png", 8, 8},
      Row{"ui/window_minimize.png", 8, 8},
      Row{"ui/inventory/no_helmet.png", 34, 34},
      Row{"ui/inventory/no_amulet.png", 34, 34},
      Row{"ui/inventory/no_armor.png", 34, 34},
      Row{"ui/inventory/no_bag.png", 34, 34},
      Row{"ui/inventory/no_weapon_left.png", 34, 34},
      Row{"ui/inventory/no_weapon_right.png", 34, 34},
      Row{"ui/inventory/no_ring.png", 34, 34},
      Row{"ui/inventory/no_legs.png", 34, 34},
      Row{"ui/inventory/no_boots.png", 34, 34},
      Row{"ui/logout.png", 42, 16},
      Row{"ui/skills.png", 42, 16},
      Row{"ui/options.png", 42, 16},
      Row{"ui/spells.png", spell_columns * spell_icon_size, spell_rows * spell_icon_size},
      Row{"ui/cooldowns.png", cooldown_columns * cooldown_cell_size,
          cooldown_rows * cooldown_cell_size},
      Row{"ui/statuses.png", status_icons * status_icon_size, status_icon_size},
  };
  // The strips' cell layouts are fixed by the interface.
  static_assert(spell_icon_size == 30 && spell_columns == 12 && spell_rows == 11);
  // These give a strip of 4 * 20 = 80 by 2 * 20 = 40 pixels. A changed constant stops the build
  // here, where the table above would simply follow it.
  static_assert(cooldown_cell_size == 20 && cooldown_columns == 4 && cooldown_rows == 2);
  // Eight icons in one row make the status strip 72 by 9 pixels.
  static_assert(status_icon_size == 9 && status_icons == 8);
  std::size_t ui_files = 0;
  for (const auto& [path, bytes] : asset_set().files) {
    ui_files += path.starts_with("ui/") ? 1 : 0;
  }
  // Covers the direction the loop below cannot: a row without a file fails to decode there, while
  // a file without a row only shows in this count. A new interface image therefore needs a row
  // above.
  EXPECT_EQ(ui_files, rows.size()) << "an image without a row here";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    Image image = decode(file(row.path));
    ASSERT_FALSE(image.rgba.empty()) << "missing or not a PNG";
    EXPECT_EQ(image.width, row.width);
    EXPECT_EQ(image.height, row.height);
  }
}

}  // namespace
