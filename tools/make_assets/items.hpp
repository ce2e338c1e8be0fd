// The demo item set: one table row per item kind holds its configuration
// (flags, ground speed, minimap colour, slot, elevation) and its look (shape,
// colours, pattern variety), from which both items.json and the item sprites
// are made, so the two files always list the same ids.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/make_assets/canvas.hpp"
#include "tools/make_assets/sheet.hpp"

namespace make_assets {

/// The entries of "items.json", in table order.
Json item_configs();

/// Draws every item into `small` (32-pixel cells) or `large` (64-pixel
/// cells) and gives the item sprite descriptions, in table order.
std::vector<SpriteDescription> item_sprites(SheetBuilder& small, SheetBuilder& large);

/// A flat grey picture of the item's shape, `size` pixels square, centred
/// on `background`: the placeholder of an empty equipment slot. The item
/// must be one of the 32-pixel items.
Canvas item_silhouette(std::uint16_t id, int size, Rgba ink, Rgba background);

}  // namespace make_assets
