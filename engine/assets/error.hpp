// Why an asset could not be loaded. Each reason has one fixed message; the
// asset server logs it with the asset's path, and the handle stays without
// data, so a bad or missing file never stops the program.
#pragma once

#include <string_view>

namespace engine::assets {

/// The reason a load failed.
enum class LoadError {
  EmptyPath,
  PathOutsideFolder,
  NotFound,
  Unreadable,
  NotPng,
  UndecodableImage,
  ImageTooLarge,
  LoaderFailed,
};

/// The fixed message of `error`.
constexpr std::string_view message(LoadError error) {
  switch (error) {
    case LoadError::EmptyPath: return "the path is empty or holds a NUL character";
    case LoadError::PathOutsideFolder: return "the path is absolute or leaves the asset folder";
    case LoadError::NotFound: return "no such file";
    case LoadError::Unreadable: return "the file cannot be read";
    case LoadError::NotPng: return "not a PNG image";
    case LoadError::UndecodableImage: return "the PNG image cannot be decoded";
    case LoadError::ImageTooLarge: return "the image is larger than 16384 pixels on a side";
    case LoadError::LoaderFailed: return "the loader failed unexpectedly";
  }
  return "unknown load error";
}

}  // namespace engine::assets
