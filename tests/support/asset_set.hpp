// The repository's generated UI images and fonts, for tests that run the
// game UI against the real asset set in a folder of their own.
#pragma once

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

namespace test_support {

/// Copies assets/ui and assets/fonts (run from the repository root) into
/// `folder`; fails naming the error when the asset set was not built.
inline ::testing::AssertionResult copy_ui_asset_set(const std::filesystem::path& folder) {
  for (const char* sub : {"ui", "fonts"}) {
    std::error_code error;
    std::filesystem::copy(std::filesystem::path("assets") / sub, folder / sub,
                          std::filesystem::copy_options::recursive, error);
    if (error)
      return ::testing::AssertionFailure()
             << "the asset set (built into assets/) is needed: " << sub << ": " << error.message();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
