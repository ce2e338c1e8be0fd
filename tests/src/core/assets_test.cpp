/*
 * Checks the JSON readers for sprites, sheets and items at three levels: files on disk, whole
 * texts, and single entries. Many cases start from a small valid entry built by a helper and
 * change or remove one key, so a refusal can be traced to that key. Tables pair such inputs with
 * the expected value or error, and the case name is printed on failure. Together they fix which
 * faults refuse a file, which are ignored and which numbers are cut to their low bits.
 */
#include "core/assets.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <nlohmann/json.hpp>

#include "logging.hpp"
#include "src/core/config_folder.hpp"
#include "support/temp_dir.hpp"

namespace {

using core::assets::LoadErrorKind;
using core::sprite::LoopType;
using core::sprite::PhasedAnimation;
using core::sprite::UniformAnimation;
using items::item::InventorySlot;
using items::item::ItemFlag;
using items::item::ItemId;
using Json = nlohmann::json;
using std::chrono::milliseconds;

using core_tests::kFixtures;

TEST(AssetFiles, FixturesLoad) {
  auto sprites = core::assets::read_sprites(kFixtures / "sprite.json");
  // The streamed message is evaluated only when the assertion fails, so error() is not called on a
  // successful result. The same holds for the similar checks below.
  ASSERT_TRUE(sprites) << sprites.error().message();
  EXPECT_EQ(sprites->items.size(), 3U);
  const auto& ground = *sprites->items.at(ItemId{100});
  EXPECT_EQ(ground.group, "ground");
  // The outer parentheses keep the commas inside the braces from being taken as further macro
  // arguments.
  EXPECT_EQ(ground.sprite_ids, (std::vector<std::uint32_t>{10, 11, 12, 13}));
  // A default SpriteAnimation stands for a sprite that is not animated.
  EXPECT_EQ(ground.animation, core::sprite::SpriteAnimation{});
  const auto& animated = *sprites->items.at(ItemId{101});
  // Checks only which alternative the variant holds, not its contents.
  EXPECT_EQ(animated.animation.form.index(), 2U);
  EXPECT_EQ((animated.shift), (std::array<float, 2>{8, 8}));
  const auto& outfit = sprites->outfits.at(core::sprite::OutfitId{1});
  EXPECT_EQ(outfit.still->layers, 2U);
  // Two phases of 150 ms each; a default LoopType means an infinite loop.
  EXPECT_EQ(outfit.moving->animation,
            (core::sprite::SpriteAnimation{UniformAnimation{2, milliseconds{150}, LoopType{}}}));
  const auto& effect = *sprites->effects.at(core::sprite::EffectId{7});
  EXPECT_EQ(effect.animation, (core::sprite::SpriteAnimation{UniformAnimation{
                                  3, milliseconds{100}, {LoopType::Kind::Counted, 1}}}));
  EXPECT_EQ(effect.boxes, (std::vector<std::array<float, 4>>{{0, 0, 32, 32}}));
  EXPECT_TRUE(sprites->missiles.empty());

  auto sheets = core::assets::read_sheets(kFixtures / "sheets.json");
  ASSERT_TRUE(sheets) << sheets.error().message();
  ASSERT_EQ(sheets->size(), 3U);
  // Sheets are keyed by their group, not by file name. An entry gives one number per size, and the
  // accessors return it for both axes.
  const auto& creatures = sheets->at("creatures");
  EXPECT_EQ(creatures.sheet_name(), "creatures.png");
  EXPECT_EQ(creatures.grid_size(), (std::array<float, 2>{16, 16}));
  EXPECT_EQ(creatures.sprite_size(), (std::array<float, 2>{64, 64}));

  auto items = core::assets::read_items(kFixtures / "items.json");
  ASSERT_TRUE(items) << items.error().message();
  const auto& grass = *items->at(ItemId{100});
  EXPECT_EQ(grass.name, "grass");
  EXPECT_EQ(grass.minimap_color, 24);
  EXPECT_EQ(grass.ground_speed, 150);
  // Flags are compared as an ordered list. NotMovable has no key of its own: it is added when
  // "can_move" is false.
  EXPECT_EQ(grass.flags, (std::vector<ItemFlag>{ItemFlag::IsGround, ItemFlag::NotMovable}));
  EXPECT_EQ(items->at(ItemId{101})->slot, InventorySlot::Head);
  EXPECT_EQ(items->at(ItemId{101})->elevation, std::nullopt);
  const auto& chest = *items->at(ItemId{102});
  EXPECT_EQ(chest.name, std::nullopt);
  EXPECT_EQ(chest.elevation, 8);
  EXPECT_EQ(chest.flags, (std::vector<ItemFlag>{ItemFlag::NotWalkable, ItemFlag::IsContainer,
                                                ItemFlag::NotMovable, ItemFlag::Bottom,
                                                ItemFlag::Usable, ItemFlag::BlockSight}));
}

TEST(AssetFiles, UnreadableFilesHaveTheirOwnMessages) {
  support::TempDir dir;
  // A lone 0xE9 is a letter in Latin-1 but is not valid UTF-8. The reader reports that as an
  // unreadable file, not as invalid JSON.
  support::write_file(dir / "latin1.json", "[\"caf\xE9\"]");
  EXPECT_EQ(core::assets::read_sprites(dir / "none.json").error().message(),
            "Could not read sprites file");
  EXPECT_EQ(core::assets::read_sheets(dir / "none.json").error().message(),
            "Could not read sheets file");
  EXPECT_EQ(core::assets::read_items(dir / "none.json").error().message(),
            "Could not read items file");
  EXPECT_EQ(core::assets::read_items(dir / "latin1.json").error().message(),
            "Could not read items file");
}

// `base` with the keys of `changes` set to their values (null included). The
// result goes through its text, as the readers only ever see parsed files
// (where 1 is an unsigned number, unlike the C++ literal).
Json with(Json base, const Json& changes) {
  // Plain assignment rather than a merge patch, which would delete keys set to null. Nested
  // objects are replaced whole. A null `changes`, as from sprite_with({}), has no items and leaves
  // the base as it is.
  for (const auto& [key, value] : changes.items()) base[key] = value;
  return Json::parse(base.dump());
}

// Works on its own copy, so the caller's value keeps the key; erasing an absent key does nothing.
Json without(Json base, const char* key) {
  base.erase(key);
  return base;
}

// A plain sprite description, with changes.
Json sprite_with(const Json& changes) {
  // Json::array() is spelt out because empty braces would give null, which is refused for "boxes".
  // The empty list suits a single sprite, but an outfit needs four boxes and must override it.
  const Json base = {{"id", 1},           {"group", "g"},          {"pattern_x", 1},
                     {"pattern_y", 1},    {"pattern_z", 1},        {"layers", 1},
                     {"sprite_ids", {1}}, {"boxes", Json::array()}};
  return with(base, changes);
}

TEST(SpriteDescription, ReadsOptionalPartsAndLowBits) {
  const auto counted = [](std::uint32_t n) { return LoopType{LoopType::Kind::Counted, n}; };
  struct Case {
    const char* name;
    // Laid over the plain sprite by sprite_with, so a case lists only the keys it is about.
    Json patch;
    core::sprite::SpriteAnimation animation;
    std::array<float, 2> shift{0, 0};
  };
  // A "phases" list gives a PhasedAnimation even when empty, while null switches to
  // UniformAnimation, built from "phase_count" and "phase_duration". Loop types match by exact
  // case, and unknown ones loop for ever. A counted loop runs at least once: 0 and 2.5 both become
  // 1, and 0x100000003 keeps its low 32 bits, 3.
  const Case cases[] = {
      {"no animation", Json::object(), {}},
      {"null animation", {{"animation", nullptr}}, {}},
      {"animation not an object", {{"animation", 3}}, {}},
      {"lower-case loop type is infinite",
       {{"animation", {{"loop_type", "counted"}, {"phases", {{10, 20}}}}}},
       {PhasedAnimation{LoopType{}, {{10, 20}}}}},
      {"ping-pong",
       {{"animation", {{"loop_type", "PINGPONG"}, {"phases", {{5, 5, "extra"}}}}}},
       {PhasedAnimation{{LoopType::Kind::PingPong, 0}, {{5, 5}}}}},
      {"null loop type is infinite",
       {{"animation", {{"loop_type", nullptr}, {"phases", Json::array()}}}},
       {PhasedAnimation{LoopType{}, {}}}},
      {"counted with zero loops counts one",
       {{"animation", {{"loop_type", "COUNTED"}, {"loop_count", 0}, {"phases", Json::array()}}}},
       {PhasedAnimation{counted(1), {}}}},
      {"counted with a non-integer count counts one",
       {{"animation", {{"loop_type", "COUNTED"}, {"loop_count", 2.5}, {"phases", Json::array()}}}},
       {PhasedAnimation{counted(1), {}}}},
      {"counted keeps the low 32 bits",
       {{"animation",
         {{"loop_type", "COUNTED"}, {"loop_count", 0x100000003ULL}, {"phases", Json::array()}}}},
       {PhasedAnimation{counted(3), {}}}},
      {"phases null with count and duration",
       {{"animation",
         {{"loop_type", "X"}, {"phases", nullptr}, {"phase_count", 4}, {"phase_duration", 150}}}},
       {UniformAnimation{4, milliseconds{150}, LoopType{}}}},
      {"shift with extra elements", {{"shift", {1, 2, 3}}}, {}, {1, 2}},
      {"shift not an array", {{"shift", "left"}}, {}, {0, 0}},
  };
  for (const auto& c : cases) {
    auto config = core::sprite::read_sprite_config(sprite_with(c.patch));
    ASSERT_TRUE(config) << c.name << ": " << config.error();
    EXPECT_EQ(config->animation, c.animation) << c.name;
    EXPECT_EQ(config->shift, c.shift) << c.name;
  }
  // Large numbers are cut, not refused: the id keeps 16 bits, so 65541 becomes 5, and layers keeps
  // 32 bits, so 0x100000002 becomes 2.
  auto wrapped = core::sprite::read_sprite_config(
      sprite_with({{"id", 65536 + 5}, {"layers", 0x100000002ULL}}));
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->id, 5);
  EXPECT_EQ(wrapped->layers, 2U);
}

TEST(SpriteDescription, RefusesMalformedDescriptions) {
  struct Case {
    const char* name;
    Json value;
  };
  // An animation may be absent, but once it is an object it needs both "loop_type" and "phases".
  // Negative and fractional numbers are refused rather than cut. So is 1e0: it is whole in value,
  // but the exponent makes the parser store it as floating point. A shift that is an array needs
  // two numbers, although a shift of another type is ignored.
  const Case cases[] = {
      {"not an object", Json::array()},
      {"no group", without(sprite_with({}), "group")},
      {"null group", sprite_with({{"group", nullptr}})},
      {"group not a string", sprite_with({{"group", 3}})},
      {"negative pattern", sprite_with({{"pattern_x", -1}})},
      {"fractional layers", sprite_with({{"layers", 1.5}})},
      {"exponent layers",
       Json::parse(R"({"id":1,"group":"g","pattern_x":1,"pattern_y":1,"pattern_z":1,)"
                   R"("layers":1e0,"sprite_ids":[],"boxes":[]})")},
      {"no sprite ids", without(sprite_with({}), "sprite_ids")},
      {"sprite id not a number", sprite_with({{"sprite_ids", {1, "two"}}})},
      {"no boxes", without(sprite_with({}), "boxes")},
      {"null boxes", sprite_with({{"boxes", nullptr}})},
      {"box with three numbers", sprite_with({{"boxes", {{1, 2, 3}}}})},
      {"shift with one number", sprite_with({{"shift", {3}}})},
      {"animation without phases", sprite_with({{"animation", {{"loop_type", "PINGPONG"}}}})},
      {"animation without loop type", sprite_with({{"animation", {{"phases", Json::array()}}}})},
      {"counted without a count",
       sprite_with({{"animation", {{"loop_type", "COUNTED"}, {"phases", Json::array()}}}})},
      {"phase with one number",
       sprite_with({{"animation", {{"loop_type", "X"}, {"phases", {{100}}}}}})},
      {"uniform without a duration",
       sprite_with({{"animation", {{"loop_type", "X"}, {"phases", nullptr}, {"phase_count", 2}}}})},
  };
  for (const auto& c : cases) EXPECT_FALSE(core::sprite::read_sprite_config(c.value)) << c.name;
}

TEST(SpriteFile, ListsAndTheirRequirements) {
  const auto sprite = sprite_with(Json::object()).dump();
  // Outfit sprites need exactly four boxes, so the plain sprite would be refused here for a reason
  // these cases are not about.
  const Json four_boxes = {
      {"boxes", {{0, 0, 32, 32}, {0, 0, 32, 32}, {0, 0, 32, 32}, {0, 0, 32, 32}}}};
  const auto outfit_sprite = sprite_with(four_boxes).dump();
  const auto outfit = R"({"id": 3, "still_sprite": )" + outfit_sprite + R"(, "moving_sprite": )" +
                      outfit_sprite + "}";
  struct Case {
    const char* name;
    std::string text;
    // Empty when the text must load.
    std::optional<LoadErrorKind> error;
  };
  // "items" and "outfits" must be present as lists. "effects" and "missiles" may be absent or of
  // another type and are then ignored, but a bad entry inside such a list still refuses the whole
  // file. The 1e999 sits under a key that means nothing to the reader: the JSON parser itself
  // rejects it as out of range.
  const Case cases[] = {
      {"items and outfits only", R"({"items": [], "outfits": [)" + outfit + "]}", std::nullopt},
      {"effects not a list", R"({"items": [], "outfits": [], "effects": {}, "missiles": 5})",
       std::nullopt},
      {"no outfits", R"({"items": []})", LoadErrorKind::MalformedSprites},
      {"items not a list", R"({"items": {}, "outfits": []})", LoadErrorKind::MalformedSprites},
      {"top level a list", "[]", LoadErrorKind::MalformedSprites},
      {"outfit without id", R"({"items": [], "outfits": [{"still_sprite": {}}]})",
       LoadErrorKind::MalformedSprites},
      {"outfit without moving sprite",
       R"({"items": [], "outfits": [{"id": 1, "still_sprite": )" + outfit_sprite + "}]}",
       LoadErrorKind::MalformedSprites},
      {"bad missile", R"({"items": [], "outfits": [], "missiles": [{}]})",
       LoadErrorKind::MalformedSprites},
      {"not JSON", R"({"items": [], )", LoadErrorKind::InvalidJson},
      {"number beyond a double", R"({"items": [], "outfits": [], "x": 1e999})",
       LoadErrorKind::InvalidJson},
  };
  for (const auto& c : cases) {
    auto parsed = core::assets::parse_sprites(c.text);
    if (c.error) {
      ASSERT_FALSE(parsed) << c.name;
      EXPECT_EQ(parsed.error().kind, *c.error) << c.name << ": " << parsed.error().message();
    } else {
      EXPECT_TRUE(parsed) << c.name << ": " << parsed.error().message();
    }
  }
}

// An outfit is drawn from one box per facing and walks its patterns and
// layers by size: a file breaking any is refused when it loads, naming the
// outfit.
TEST(SpriteFile, RefusesOutfitsWithoutFourBoxesOrWithEmptyPatternsOrLayers) {
  const Json box = {0, 0, 32, 32};
  // Valid as either half of an outfit, so each case can spoil one half and leave the other
  // correct.
  const Json good = sprite_with({{"boxes", {box, box, box, box}}});
  struct Case {
    const char* name;
    Json still;
    Json moving;
    const char* says;
  };
  // Both halves are checked, and the message names the one at fault or gives its sizes. In the
  // last case 4000000000 still fits in 32 bits and is not zero, so the missing layers are the only
  // fault left to report.
  const Case cases[] = {
      {"no boxes", sprite_with(Json::object()), good, "\"still_sprite\" holds 0 boxes"},
      {"three boxes", good, sprite_with({{"boxes", {box, box, box}}}),
       "\"moving_sprite\" holds 3 boxes"},
      {"five boxes", sprite_with({{"boxes", {box, box, box, box, box}}}), good, "holds 5 boxes"},
      {"pattern x of 0", with(good, {{"pattern_x", 0}}), good, "pattern sizes 0 x 1 x 1"},
      {"pattern y of 0", good, with(good, {{"pattern_y", 0}}), "pattern sizes 1 x 0 x 1"},
      {"pattern z of 0", with(good, {{"pattern_z", 0}}), good, "pattern sizes 1 x 1 x 0"},
      {"no layers under a large pattern", good,
       with(good, {{"layers", 0}, {"pattern_y", 4000000000U}}), "\"moving_sprite\" has 0 layers"},
  };
  for (const auto& c : cases) {
    // The outer braces around the outfit make "outfits" a list with one entry.
    const Json file = {
        {"items", Json::array()},
        {"outfits", {{{"id", 7}, {"still_sprite", c.still}, {"moving_sprite", c.moving}}}}};
    auto parsed = core::assets::parse_sprites(file.dump());
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error().kind, LoadErrorKind::MalformedSprites) << c.name;
    EXPECT_NE(parsed.error().message().find("outfit 7"), std::string::npos)
        << parsed.error().message();
    EXPECT_NE(parsed.error().message().find(c.says), std::string::npos) << parsed.error().message();
  }
}

TEST(SpriteFile, LaterEntryWithTheSameIdWins) {
  auto first = sprite_with({{"id", 4}, {"group", "first"}});
  auto second = sprite_with({{"id", 4}, {"group", "second"}});
  // Ids clash only within one list: "second" replaces "first" among the items, while the effect
  // with the same id 4 keeps "first".
  const Json file = {{"items", {first, second}}, {"outfits", Json::array()}, {"effects", {first}}};
  auto parsed = core::assets::parse_sprites(file.dump());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->items.at(ItemId{4})->group, "second");
  EXPECT_EQ(parsed->effects.at(core::sprite::EffectId{4})->group, "first");
}

TEST(SheetFile, RefusesMalformedSheets) {
  // In order: a top level that is not a list, a missing size, a negative size, a name that is not
  // text, a missing group, and an entry that is not an object.
  const char* const cases[] = {
      R"({"grid_size": 1})",
      R"([{"sprite_size": 32, "sheet_name": "a.png", "group": "a"}])",
      R"([{"grid_size": -1, "sprite_size": 32, "sheet_name": "a.png", "group": "a"}])",
      R"([{"grid_size": 8, "sprite_size": 32, "sheet_name": 5, "group": "a"}])",
      R"([{"grid_size": 8, "sprite_size": 32, "sheet_name": "a.png"}])",
      R"(["a.png"])",
  };
  for (const auto* text : cases) {
    auto parsed = core::assets::parse_sheets(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error().kind, LoadErrorKind::MalformedSheets) << text;
  }
  // Both entries share the group "g", which is the key, so the second replaces the first although
  // their file names differ.
  auto later = core::assets::parse_sheets(
      R"([{"grid_size": 8, "sprite_size": 32, "sheet_name": "a.png", "group": "g"},
                                              {"grid_size": 4, "sprite_size": 16, "sheet_name": "b.png", "group": "g"}])");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at("g").sheet_name(), "b.png");
}

// An item entry with every flag false and "can_walk"/"can_move" true, with changes.
Json item_with(const Json& changes) {
  // Every flag key has to be present, because the reader refuses an entry that lacks one.
  Json base = {{"id", 1}};
  for (const auto* key :
       {"is_ground", "is_border", "fullbank", "top", "is_container", "cumulative", "can_take",
        "bottom", "usable", "avoid", "lying_object", "block_sight", "dont_hide", "multiuse",
        "forceuse", "liquid_pool", "liquid_container", "rune"}) {
    base[key] = false;
  }
  // These two are read the other way round: false adds NotWalkable or NotMovable. Setting them
  // true keeps the flag list of the plain entry empty.
  base["can_walk"] = true;
  base["can_move"] = true;
  return with(base, changes);
}

// Collects the item reader's log lines for one test.
struct CapturedItemsLog {
  // Holds the last eight lines, more than one refused entry is expected to log.
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  std::shared_ptr<spdlog::logger> log = logging::logger("core::items");
  CapturedItemsLog() {
    // Level and text only, so that lines compare without a time or logger name: "info 11".
    sink->set_pattern("%l %v");
    log->sinks().push_back(sink);
  }
  // Removes the last sink in the list, so anything added after this one must be gone before the
  // capture ends.
  ~CapturedItemsLog() { log->sinks().pop_back(); }
  std::vector<std::string> lines() const {
    auto out = sink->last_formatted();
    // Cuts the line ending the formatter adds. For a line made up of newlines only, the search
    // gives npos, and npos + 1 is 0, so the whole text goes.
    for (auto& l : out) l.erase(l.find_last_not_of('\n') + 1);
    return out;
  }
};

TEST(ItemEntry, ReadsOptionalFieldsAndFlags) {
  const auto read = [](const Json& patch) {
    auto config = core::items::read_item_config(item_with(patch));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // lambda that returns one. After a failure, the default config below lets the remaining checks
    // run.
    EXPECT_TRUE(config) << patch.dump() << ": " << config.error();
    return config.value_or(items::item::ItemConfig{});
  };
  EXPECT_EQ(read({{"slot", 10}}).slot, InventorySlot::Trinket);
  // Slot 0 is a real slot and differs from null, which means none.
  EXPECT_EQ(read({{"slot", 0}}).slot, InventorySlot::BothHands);
  EXPECT_EQ(read({{"slot", nullptr}}).slot, std::nullopt);
  EXPECT_EQ(read({{"minimap_color", "red"}}).minimap_color, std::nullopt);
  // Optional numbers lose their high bits: 0x1FF keeps 8 bits and gives 0xFF, and the elevation
  // 0x108 below gives 8. The ground speed keeps 16 bits, so 0x10064 becomes 0x64, which is 100.
  EXPECT_EQ(read({{"minimap_color", 0x1FF}}).minimap_color, 0xFF);
  // The speed is taken only for ground items and is dropped here although it is present.
  EXPECT_EQ(read({{"is_ground", false}, {"ground_speed", 100}}).ground_speed, std::nullopt);
  EXPECT_EQ(read({{"is_ground", true}, {"ground_speed", 0x10064}}).ground_speed, 100);
  EXPECT_EQ(read({{"elevation", 0x108}}).elevation, 8);
  EXPECT_EQ(read({{"name", 5}}).name, std::nullopt);
  EXPECT_EQ(read({{"id", 65537}}).id, ItemId{1});
  EXPECT_TRUE(read(Json::object()).flags.empty());
  EXPECT_EQ(read({{"can_walk", false}, {"can_move", false}}).flags,
            (std::vector<ItemFlag>{ItemFlag::NotWalkable, ItemFlag::NotMovable}));
  // The JSON object sorts its keys, which puts "fullbank" before "is_border". The expected list
  // has IsBorder first, so the order of flags comes from the reader, not from the entry.
  EXPECT_EQ(
      read({{"rune", true}, {"is_border", true}, {"fullbank", true}, {"lying_object", true}}).flags,
      (std::vector<ItemFlag>{ItemFlag::IsBorder, ItemFlag::Fullbank, ItemFlag::LyingObject,
                             ItemFlag::Rune}));
}

TEST(ItemEntry, BadEntriesMakeTheFileUnreadable) {
  struct Case {
    const char* name;
    Json value;
  };
  // Slots run from 0 to 10, and the range must be checked before the number is narrowed: 256 cut
  // to 8 bits would be 0 and pass as BothHands. Flags must be real booleans, so null and 1 are
  // refused.
  const Case cases[] = {
      {"not an object", Json::array()},
      {"no id", without(item_with({}), "id")},
      {"negative id", item_with({{"id", -1}})},
      {"ground without speed", item_with({{"is_ground", true}})},
      {"ground speed as text", item_with({{"is_ground", true}, {"ground_speed", "fast"}})},
      {"slot as text", item_with({{"slot", "head"}})},
      {"slot 11", item_with({{"slot", 11}})},
      {"slot that would wrap to 0", item_with({{"slot", 256}})},
      {"elevation as text", item_with({{"elevation", "high"}})},
      {"flag missing", without(item_with({}), "rune")},
      {"flag null", item_with({{"rune", nullptr}})},
      {"flag as number", item_with({{"top", 1}})},
  };
  for (const auto& c : cases) {
    // Wraps the entry in a list, so the fault lies in the entry and not in the top level, which
    // has its own error kind below.
    const Json file = Json::array({c.value});
    auto parsed = core::assets::parse_items(file.dump());
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error().message(), "Could not read items file") << c.name;
  }
  EXPECT_EQ(core::assets::parse_items("{}").error().kind, LoadErrorKind::MalformedItems);
  EXPECT_EQ(core::assets::parse_items("[").error().kind, LoadErrorKind::InvalidJson);
  EXPECT_EQ(core::assets::parse_items("[1e999]").error().kind, LoadErrorKind::InvalidJson);
}

TEST(ItemEntry, SlotAboveTenIsLoggedOnce) {
  struct Case {
    Json slot;
    std::vector<std::string> lines;
  };
  // Only a number out of range is logged, with its value; a slot given as text is refused
  // silently.
  const Case cases[] = {
      {11, {"info 11"}},
      {"head", {}},
  };
  for (const auto& c : cases) {
    // Created anew for each case and before the read, so no line carries over from the case
    // before.
    CapturedItemsLog captured;
    EXPECT_FALSE(core::items::read_item_config(item_with({{"slot", c.slot}})));
    EXPECT_EQ(captured.lines(), c.lines) << c.slot.dump();
  }
}

TEST(ItemFile, LaterEntryWithTheSameIdWins) {
  const Json file = Json::array(
      {item_with({{"id", 3}, {"name", "old"}}), item_with({{"id", 3}, {"name", "new"}})});
  auto parsed = core::assets::parse_items(file.dump());
  ASSERT_TRUE(parsed);
  // The later entry replaces the earlier one instead of standing beside it.
  ASSERT_EQ(parsed->size(), 1U);
  EXPECT_EQ(parsed->at(ItemId{3})->name, "new");
}

}  // namespace
