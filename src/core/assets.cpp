/*
 * Reads the shipped JSON files and turns them into typed maps, carrying failures back as LoadError
 * values. Each read function loads the text and passes it to its parse function, which checks the
 * top level, walks the entries and stops at the first bad one, so a caller gets a whole map or an
 * error, not a partial map. Sprite and item descriptions end up behind shared pointers to const,
 * so holders can share one copy without altering it. The inner helpers return bare text, to which
 * the parse functions add the place and the error kind.
 */
#include "core/assets.hpp"

#include "conf/text_file.hpp"
#include "core/json_fields.hpp"

namespace core::assets {

namespace {

using json_fields::Json;
using sprite::SpriteConfigHandle;

// Turns the reader's exceptions into a LoadError here, so the parse functions can pass errors on
// as plain values. The file name serves only the message.
std::expected<Json, LoadError> parse_json(std::string_view text, std::string_view file) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Not only syntax errors throw: a number too large for a double is an
    // out-of-range error of the reader.
    return std::unexpected(
        LoadError{LoadErrorKind::InvalidJson, fmt::format("{}: {}", file, e.what())});
  }
}

// Reads the sprite descriptions of one array into `out`, keyed by `Id`.
template <class Id>
std::expected<void, LoadError> read_sprite_list(const Json& list, std::string_view key,
                                                std::unordered_map<Id, SpriteConfigHandle>& out) {
  for (const auto& entry : list) {
    auto config = sprite::read_sprite_config(entry);
    // The key only labels the error, so that a bad entry can be traced to its list.
    if (!config) {
      return std::unexpected(LoadError{LoadErrorKind::MalformedSprites,
                                       fmt::format("\"{}\": {}", key, config.error())});
    }
    // The id is taken before the next line moves the description into its shared pointer.
    Id id{config->id};
    out.insert_or_assign(id, std::make_shared<const sprite::SpriteConfig>(std::move(*config)));
  }
  return {};
}

// An outfit is drawn facing four ways from one box each, and its patterns and
// layers are walked by size: all must hold before any creature wears it. An
// outfit of no layers would make every record walk its whole pattern for
// nothing.
std::expected<void, std::string> check_outfit_config(const sprite::SpriteConfig& config) {
  if (config.boxes.size() != 4) {
    return std::unexpected(fmt::format("holds {} boxes; an outfit needs exactly 4, one per facing",
                                       config.boxes.size()));
  }
  if (config.pattern_x == 0 || config.pattern_y == 0 || config.pattern_z == 0) {
    return std::unexpected(
        fmt::format("has pattern sizes {} x {} x {}; an outfit's pattern sizes are at least 1",
                    config.pattern_x, config.pattern_y, config.pattern_z));
  }
  if (config.layers == 0) return std::unexpected("has 0 layers; an outfit has at least 1");
  return {};
}

// Reads both descriptions before checking either, so a missing member or an unreadable description
// is reported ahead of a wrong box count. The error names the member at fault; parse_sprites puts
// the outfit's id in front.
std::expected<sprite::OutfitSprite, std::string> read_outfit(const Json& entry) {
  auto still = json_fields::member(entry, "still_sprite");
  if (!still) return std::unexpected(still.error());
  auto moving = json_fields::member(entry, "moving_sprite");
  if (!moving) return std::unexpected(moving.error());
  auto still_config = sprite::read_sprite_config(**still);
  if (!still_config) return std::unexpected("\"still_sprite\": " + still_config.error());
  auto moving_config = sprite::read_sprite_config(**moving);
  if (!moving_config) return std::unexpected("\"moving_sprite\": " + moving_config.error());
  // No colon after the name here, because the check's text continues the sentence, as in
  // "still_sprite" holds 1 boxes.
  if (auto ok = check_outfit_config(*still_config); !ok)
    return std::unexpected("\"still_sprite\" " + ok.error());
  if (auto ok = check_outfit_config(*moving_config); !ok)
    return std::unexpected("\"moving_sprite\" " + ok.error());
  // The descriptions are moved out only now, after both have passed their checks.
  return sprite::OutfitSprite{
      std::make_shared<const sprite::SpriteConfig>(std::move(*still_config)),
      std::make_shared<const sprite::SpriteConfig>(std::move(*moving_config))};
}

LoadError malformed_sprites(std::string detail) {
  return LoadError{LoadErrorKind::MalformedSprites, std::move(detail)};
}

// The file gives one number per size, used for both directions: 64 becomes {64, 64}.
std::array<float, 2> square(std::uint64_t n) {
  const auto f = static_cast<float>(n);
  return {f, f};
}

}  // namespace

// The three CannotRead kinds give a fixed text and leave detail out; the others append it.
std::string LoadError::message() const {
  switch (kind) {
    case LoadErrorKind::CannotReadSprites: return "Could not read sprites file";
    case LoadErrorKind::CannotReadSheets: return "Could not read sheets file";
    case LoadErrorKind::CannotReadItems: return "Could not read items file";
    case LoadErrorKind::InvalidJson: return fmt::format("invalid JSON in {}", detail);
    case LoadErrorKind::MalformedSprites: return fmt::format("malformed sprite.json: {}", detail);
    case LoadErrorKind::MalformedSheets: return fmt::format("malformed sheets.json: {}", detail);
    case LoadErrorKind::MalformedItems: return fmt::format("malformed items.json: {}", detail);
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return detail;
}

std::expected<sprite::SpriteConfigs, LoadError> parse_sprites(std::string_view text) {
  auto json = parse_json(text, "sprite.json");
  if (!json) return std::unexpected(json.error());
  if (!json->is_object())
    return std::unexpected(malformed_sprites("the top level is not an object"));
  // Both required arrays are checked before any entry is read, so the at() calls below find their
  // keys and cannot throw.
  for (const auto* key : {"items", "outfits"}) {
    auto it = json->find(key);
    if (it == json->end() || !it->is_array()) {
      return std::unexpected(malformed_sprites(fmt::format("\"{}\" is not an array", key)));
    }
  }

  sprite::SpriteConfigs out;
  if (auto r = read_sprite_list(json->at("items"), "items", out.items); !r)
    return std::unexpected(r.error());
  // An outfit keeps its id beside two descriptions, so read_sprite_list, which takes the id from
  // the description itself, does not fit here.
  for (const auto& entry : json->at("outfits")) {
    auto id = json_fields::required_u64(entry, "id");
    if (!id) return std::unexpected(malformed_sprites("\"outfits\": " + id.error()));
    auto outfit = read_outfit(entry);
    if (!outfit)
      return std::unexpected(
          malformed_sprites(fmt::format("\"outfits\": outfit {}: {}", *id, outfit.error())));
    out.outfits.insert_or_assign(sprite::OutfitId{static_cast<std::uint16_t>(*id)},
                                 std::move(*outfit));
  }
  // Effects and missiles are optional: any value but an array means none.
  // The empty stand-in is local: this runs on a background task, which may
  // still be running while the process's statics are destroyed.
  const Json none = Json::array();
  // Returns a reference into json or to none, and both outlive the two calls below.
  auto list = [&](const char* key) -> const Json& {
    auto it = json->find(key);
    return it != json->end() && it->is_array() ? *it : none;
  };
  if (auto r = read_sprite_list(list("effects"), "effects", out.effects); !r)
    return std::unexpected(r.error());
  if (auto r = read_sprite_list(list("missiles"), "missiles", out.missiles); !r)
    return std::unexpected(r.error());
  return out;
}

std::expected<sprite::SheetMap, LoadError> parse_sheets(std::string_view text) {
  auto json = parse_json(text, "sheets.json");
  if (!json) return std::unexpected(json.error());
  auto malformed = [](std::string detail) {
    return std::unexpected(LoadError{LoadErrorKind::MalformedSheets, std::move(detail)});
  };
  if (!json->is_array()) return malformed("the top level is not an array");
  sprite::SheetMap out;
  // Walks by index because a bad sheet may lack the very name or group that would identify it;
  // messages count the first sheet as 0.
  for (std::size_t i = 0; i < json->size(); ++i) {
    const auto& entry = (*json)[i];
    // The fields are checked in a fixed order and the first one that fails is reported, so a sheet
    // with several faults shows them one run at a time.
    auto grid = json_fields::required_u64(entry, "grid_size");
    if (!grid) return malformed(fmt::format("sheet {}: {}", i, grid.error()));
    auto cell = json_fields::required_u64(entry, "sprite_size");
    if (!cell) return malformed(fmt::format("sheet {}: {}", i, cell.error()));
    auto name = json_fields::required_string(entry, "sheet_name");
    if (!name) return malformed(fmt::format("sheet {}: {}", i, name.error()));
    auto group = json_fields::required_string(entry, "group");
    if (!group) return malformed(fmt::format("sheet {}: {}", i, group.error()));
    out.insert_or_assign(std::move(*group),
                         sprite::SpriteSheet{std::move(*name), square(*grid), square(*cell)});
  }
  return out;
}

std::expected<items::ItemConfigMap, LoadError> parse_items(std::string_view text) {
  auto json = parse_json(text, "items.json");
  if (!json) return std::unexpected(json.error());
  if (!json->is_array()) {
    return std::unexpected(
        LoadError{LoadErrorKind::MalformedItems, "the top level is not an array"});
  }
  items::ItemConfigMap out;
  for (const auto& entry : *json) {
    auto config = items::read_item_config(entry);
    if (!config) return std::unexpected(LoadError{LoadErrorKind::CannotReadItems, config.error()});
    // Copied beforehand because the arguments of one call may be evaluated in any order, so the
    // move below could come before a read of the id.
    const auto id = config->id;
    out.insert_or_assign(id, std::make_shared<const ::items::item::ItemConfig>(std::move(*config)));
  }
  return out;
}

// A failed read keeps the path as detail; errors in the content come from parse_sprites under
// their own kinds.
std::expected<sprite::SpriteConfigs, LoadError> read_sprites(const std::filesystem::path& path) {
  auto text = conf::text_file::read_utf8(path);
  if (!text) return std::unexpected(LoadError{LoadErrorKind::CannotReadSprites, path.string()});
  return parse_sprites(*text);
}

std::expected<sprite::SheetMap, LoadError> read_sheets(const std::filesystem::path& path) {
  auto text = conf::text_file::read_utf8(path);
  if (!text) return std::unexpected(LoadError{LoadErrorKind::CannotReadSheets, path.string()});
  return parse_sheets(*text);
}

// The error kind used here is shared with bad entries in parse_items; the detail tells them apart,
// a path here and the entry's error there.
std::expected<items::ItemConfigMap, LoadError> read_items(const std::filesystem::path& path) {
  auto text = conf::text_file::read_utf8(path);
  if (!text) return std::unexpected(LoadError{LoadErrorKind::CannotReadItems, path.string()});
  return parse_items(*text);
}

}  // namespace core::assets
