// How each kind of asset is read from the asset folder: the raw asset types,
// the per-type loader (kind, log name, settings, decoding), and the path rule
// that keeps every load inside the folder. Loaders run on the I/O task pool,
// so they touch nothing but their own arguments.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <engine/assets/error.hpp>
#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>

namespace engine::assets {

/// The bytes of a font file (TrueType or OpenType), as read.
struct FontData {
  std::vector<std::uint8_t> bytes;
};

/// The text of a shader file, as read.
struct ShaderSource {
  std::string text;
};

/// Settings of asset types that have none.
struct NoSettings {};

/// The loader of each asset type; only these types can be loaded.
template <class T>
struct AssetLoader;

template <>
struct AssetLoader<Image> {
  using Settings = ImageSettings;
  static constexpr AssetKind kind = AssetKind::Image;
  static constexpr std::string_view name = "image";
  static std::expected<Image, LoadError> decode(std::vector<std::uint8_t> bytes,
                                                const Settings& settings);
};

template <>
struct AssetLoader<FontData> {
  using Settings = NoSettings;
  static constexpr AssetKind kind = AssetKind::Font;
  static constexpr std::string_view name = "font";
  static std::expected<FontData, LoadError> decode(std::vector<std::uint8_t> bytes,
                                                   const Settings& settings);
};

template <>
struct AssetLoader<ShaderSource> {
  using Settings = NoSettings;
  static constexpr AssetKind kind = AssetKind::Shader;
  static constexpr std::string_view name = "shader";
  static std::expected<ShaderSource, LoadError> decode(std::vector<std::uint8_t> bytes,
                                                       const Settings& settings);
};

/// A type the asset server can load.
template <class T>
concept Asset = requires {
  typename AssetLoader<T>::Settings;
};

/// The normal form of an asset path ("ui/./a.png" and "ui/b/../a.png" are
/// "ui/a.png"), the key under which one asset is shared. Refuses empty paths,
/// paths holding a NUL character, absolute paths and paths that climb out of
/// the asset folder with "..".
std::expected<std::string, LoadError> normalise_asset_path(std::string_view path);

/// Reads a whole regular file (symbolic links followed). Devices, pipes and
/// folders are refused, since reading them could block a worker for ever.
std::expected<std::vector<std::uint8_t>, LoadError> read_asset_file(
    const std::filesystem::path& file);

}  // namespace engine::assets
