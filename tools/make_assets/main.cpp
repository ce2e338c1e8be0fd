// make_assets [output-folder]: writes the demo asset set (configurations,
// sprite sheets, UI images) into the folder, by default the repository's
// assets/. Exits 0 on success, 1 when a file cannot be written, 2 on misuse.
#include <cstdio>
#include <exception>
#include <filesystem>

#include <fmt/format.h>

#include "tools/make_assets/asset_set.hpp"

int main(int argc, char** argv) {
  if (argc > 2) {
    fmt::print(stderr, "usage: make_assets [output-folder]\n");
    return 2;
  }
  const std::filesystem::path root =
      argc == 2 ? std::filesystem::path(argv[1]) : MAKE_ASSETS_DEFAULT_OUT;
  try {
    auto result = make_assets::generate(root);
    if (!result) {
      fmt::print(stderr, "make_assets: {}\n", result.error().message());
      return 1;
    }
    fmt::print("make_assets: {} files written, {} unchanged in {}\n", result->written,
               result->unchanged, root.string());
  } catch (const std::exception& e) {
    fmt::print(stderr, "make_assets: {}\n", e.what());
    return 1;
  }
  return 0;
}
