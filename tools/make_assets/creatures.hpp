// The demo creature outfits: figures drawn on 64 x 64 cells, standing on the
// cell's bottom-right quarter (the creature's own tile), in the four facings
// north, east, south, west. Every picture has a second layer that marks its
// head, body, legs and feet pixels in key colours for outfit colouring; the
// key covers exactly the pixels of those parts that show in the picture.
#pragma once

#include "tools/make_assets/sheet.hpp"

namespace make_assets {

/// Key colours of the colouring layer.
inline constexpr Rgba key_head{255, 255, 0};
inline constexpr Rgba key_body{255, 0, 0};
inline constexpr Rgba key_legs{0, 255, 0};
inline constexpr Rgba key_feet{0, 0, 255};

/// The "outfits" entries of "sprite.json", drawing their pictures into
/// `sheet` (64-pixel cells).
Json outfit_entries(SheetBuilder& sheet);

}  // namespace make_assets
