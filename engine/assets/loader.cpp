/*
 * Supplies the steps that take an asset from a path to a value. A path is first reduced to a key,
 * the file behind it is read whole, and the decoder for the type turns those bytes into the asset.
 * The functions share no state, and each reports refusals as a LoadError.
 */
#include <engine/assets/loader.hpp>

#include <fstream>
#include <system_error>
#include <utility>

namespace engine::assets {

std::expected<Image, LoadError> AssetLoader<Image>::decode(std::vector<std::uint8_t> bytes,
                                                           const Settings& settings) {
  auto image = decode_png(bytes);
  // Set after decoding because decode_png is not given the settings; this does not raise the
  // image's generation.
  if (image) image->set_keep_cpu_copy(settings.keep_cpu_copy);
  return image;
}

std::expected<FontData, LoadError> AssetLoader<FontData>::decode(std::vector<std::uint8_t> bytes,
                                                                 const Settings&) {
  // The bytes are moved in without being parsed, so an empty or malformed file still counts as a
  // successful load.
  return FontData{std::move(bytes)};
}

std::expected<ShaderSource, LoadError> AssetLoader<ShaderSource>::decode(
    std::vector<std::uint8_t> bytes, const Settings&) {
  return ShaderSource{std::string(bytes.begin(), bytes.end())};
}

std::expected<std::string, LoadError> normalise_asset_path(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos)
    return std::unexpected(LoadError::EmptyPath);
  const std::filesystem::path given(path);
  // Joining a rooted path to the asset folder could replace the folder instead of extending it.
  if (given.has_root_path()) return std::unexpected(LoadError::PathOutsideFolder);
  // After normalisation any ".." left can only stand at the front, where it
  // climbs above the folder.
  const std::filesystem::path normal = given.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..")
    return std::unexpected(LoadError::PathOutsideFolder);
  std::string key = normal.generic_string();
  // A path such as "ui/.." normalises to ".", the folder itself, which names no asset.
  if (key.empty() || key == ".") return std::unexpected(LoadError::EmptyPath);
  return key;
}

std::expected<std::vector<std::uint8_t>, LoadError> read_asset_file(
    const std::filesystem::path& file) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  // Tested before `error`, which may also be set for a missing file; the other order could report
  // it as Unreadable.
  if (status.type() == std::filesystem::file_type::not_found)
    return std::unexpected(LoadError::NotFound);
  if (error || status.type() != std::filesystem::file_type::regular)
    return std::unexpected(LoadError::Unreadable);

  const auto size = std::filesystem::file_size(file, error);
  if (error) return std::unexpected(LoadError::Unreadable);
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(LoadError::Unreadable);
  std::vector<std::uint8_t> bytes(size);
  // Reads at most `size` bytes, so anything appended since the size was taken is left out.
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that shrank since its size was taken would leave zero bytes at the
  // end; refuse it rather than decode what is not in the file.
  if (static_cast<std::uintmax_t>(in.gcount()) != size)
    return std::unexpected(LoadError::Unreadable);
  return bytes;
}

}  // namespace engine::assets
