// Reading the three asset configuration files of the installation:
// "sprite.json" into sprite descriptions, "sheets.json" into sheet groups and
// "items.json" into item configurations. These files ship with the client,
// so every error here is meant to stop the program at start-up; the readers
// only report it, with one fixed message per kind.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/items.hpp"
#include "core/sprite.hpp"

namespace core::assets {

inline constexpr std::string_view kSpritesPath = "assets/configs/sprite.json";
inline constexpr std::string_view kSheetsPath = "assets/configs/sheets.json";
inline constexpr std::string_view kItemsPath = "assets/configs/items.json";

enum class LoadErrorKind {
  CannotReadSprites,
  CannotReadSheets,
  /// Also every bad entry of the item file.
  CannotReadItems,
  InvalidJson,
  MalformedSprites,
  MalformedSheets,
  MalformedItems,
};

/// Why an asset configuration file is unusable; `detail` fills the messages
/// that carry one (the JSON reader's text, or what is wrong where).
struct LoadError {
  LoadErrorKind kind;
  std::string detail;

  std::string message() const;
};

/// "sprite.json": an object with arrays "items" and "outfits" and optional
/// arrays "effects" and "missiles" (any other value counts as empty). Later
/// entries with an id already seen replace the earlier ones.
std::expected<sprite::SpriteConfigs, LoadError> parse_sprites(std::string_view text);

/// "sheets.json": an array of sheets keyed by their "group"; a later group
/// replaces an earlier one. No texture is loaded.
std::expected<sprite::SheetMap, LoadError> parse_sheets(std::string_view text);

/// "items.json": an array of item entries; a later id replaces an earlier one.
std::expected<items::ItemConfigMap, LoadError> parse_items(std::string_view text);

/// The same three, read from a file as UTF-8 text first.
std::expected<sprite::SpriteConfigs, LoadError> read_sprites(const std::filesystem::path& path);
std::expected<sprite::SheetMap, LoadError> read_sheets(const std::filesystem::path& path);
std::expected<items::ItemConfigMap, LoadError> read_items(const std::filesystem::path& path);

}  // namespace core::assets

template <>
struct fmt::formatter<core::assets::LoadError> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const core::assets::LoadError& e, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
