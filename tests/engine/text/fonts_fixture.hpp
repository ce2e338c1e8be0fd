// The client's two UI faces, loaded once per test program from the asset
// folder (scripts/setup copies them there from fonts-dejavu-core).
#pragma once

#include <engine/text/font.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace text_test {

inline std::shared_ptr<const engine::text::Font> load_asset_font(const std::string& name) {
  auto font = engine::text::Font::load_file("assets/fonts/" + name);
  if (!font) {
    ADD_FAILURE() << "assets/fonts/" << name << ": " << engine::text::message(font.error())
                  << " (run scripts/setup)";
    return nullptr;
  }
  return std::make_shared<const engine::text::Font>(std::move(*font));
}

inline std::shared_ptr<const engine::text::Font> bold_face() {
  static const auto font = load_asset_font("ui-bold.ttf");
  return font;
}

inline std::shared_ptr<const engine::text::Font> regular_face() {
  static const auto font = load_asset_font("ui-regular.ttf");
  return font;
}

}  // namespace text_test
