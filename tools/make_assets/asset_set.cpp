/*
 * Builds the asset files in memory and brings the disk in line with them. The sprite functions
 * receive the sheet builders and return descriptions; the builders are then asked for their
 * configuration and picture, and everything lands in one map from path to bytes. The writer walks
 * that map in path order, skips files that already match and replaces the others through a
 * temporary file.
 */
#include "tools/make_assets/asset_set.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "tools/make_assets/creatures.hpp"
#include "tools/make_assets/effects.hpp"
#include "tools/make_assets/items.hpp"
#include "tools/make_assets/sheet.hpp"
#include "tools/make_assets/ui.hpp"

namespace make_assets {

namespace {

std::vector<std::uint8_t> json_bytes(const Json& value) {
  // Two-space indentation, plain UTF-8 without a byte-order mark.
  std::string text = value.dump(2) + "\n";
  return {text.begin(), text.end()};
}

Json sprite_list(const std::vector<SpriteDescription>& sprites) {
  // Starting from an explicit array makes an empty list come out as [] rather than null.
  Json list = Json::array();
  for (const auto& sprite : sprites) {
    list.push_back(sprite.to_json());
  }
  return list;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

}  // namespace

AssetSet build_asset_set() {
  SheetBuilder items("items", "items.png", 32);
  SheetBuilder large_items("large_items", "large_items.png", 64);
  SheetBuilder outfits("outfits", "outfits.png", 64);
  SheetBuilder effects("effects", "effects.png", 32);
  SheetBuilder missiles("missiles", "missiles.png", 32);

  // The sprite functions must run before config() and compose() are called below, since they
  // receive the builders those calls read.
  Json sprite_config;
  sprite_config["items"] = sprite_list(item_sprites(items, large_items));
  sprite_config["outfits"] = outfit_entries(outfits);
  sprite_config["effects"] = sprite_list(effect_sprites(effects));
  sprite_config["missiles"] = sprite_list(missile_sprites(missiles));

  AssetSet set;
  set.files["configs/sprite.json"] = json_bytes(sprite_config);
  set.files["configs/items.json"] = json_bytes(item_configs());
  Json sheets = Json::array();
  for (const SheetBuilder* sheet : {&items, &large_items, &outfits, &effects, &missiles}) {
    sheets.push_back(sheet->config());
    set.files["sheets/" + sheet->file_name()] = encode_png(sheet->compose());
  }
  set.files["configs/sheets.json"] = json_bytes(sheets);
  for (const auto& [path, image] : ui_images()) {
    set.files[path] = encode_png(image);
  }
  return set;
}

std::string WriteError::message() const {
  switch (failure) {
    case WriteFailure::CreateFolder:
      return fmt::format("cannot create the folder {}", path.string());
    case WriteFailure::WriteFile: return fmt::format("cannot write {}", path.string());
    case WriteFailure::ReplaceFile: return fmt::format("cannot replace {}", path.string());
  }
  return fmt::format("cannot write {}", path.string());
}

std::expected<WriteSummary, WriteError> write_asset_set(const std::filesystem::path& root,
                                                        const AssetSet& set) {
  WriteSummary summary;
  // Paths come in sorted order, so configs/ is written before sheets/; after a failure the files
  // already replaced stay in place.
  for (const auto& [relative, bytes] : set.files) {
    const std::filesystem::path target = root / relative;
    // A file that cannot be opened yields nullopt, which equals no byte vector, so even an entry
    // without bytes gets written.
    if (read_file(target) == bytes) {
      ++summary.unchanged;
      continue;
    }
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec || !std::filesystem::is_directory(target.parent_path())) {
      return std::unexpected(WriteError{WriteFailure::CreateFolder, target.parent_path()});
    }
    std::filesystem::path temporary = target;
    // Appending turns items.png into items.png.tmp beside the target, so the rename need not cross
    // file systems.
    temporary += ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      // Closing flushes the buffered bytes, so a failed flush is seen by the test below, as is a
      // failed open or write.
      out.close();
      if (!out) {
        std::filesystem::remove(temporary, ec);
        return std::unexpected(WriteError{WriteFailure::WriteFile, target});
      }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
      // The cleanup may reuse ec because the returned error carries just the failure kind and the
      // target.
      std::filesystem::remove(temporary, ec);
      return std::unexpected(WriteError{WriteFailure::ReplaceFile, target});
    }
    ++summary.written;
  }
  return summary;
}

std::expected<WriteSummary, WriteError> generate(const std::filesystem::path& root) {
  return write_asset_set(root, build_asset_set());
}

}  // namespace make_assets
