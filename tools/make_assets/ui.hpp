// The interface images of the demo asset set, by their path under the asset
// folder: panel textures, title-bar and HUD button icons, empty equipment
// slot pictures, the bar gloss, the title backdrop and the icon strips whose
// cell layouts the interface relies on (see catalog::ui).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/make_assets/canvas.hpp"

namespace make_assets {

/// Every UI image with its path relative to the asset folder ("ui/...").
std::vector<std::pair<std::string, Canvas>> ui_images();

}  // namespace make_assets
