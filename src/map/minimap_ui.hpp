// The minimap window: the tiles around the player on his floor, one pixel
// per tile, drawn from the minimap cells into one 2048 x 2048 image that
// covers a 2048 x 2048-tile area. The image is redrawn only where chunks
// changed, and cleared and redrawn whole only when the player changes floor
// or comes within 256 tiles of its edge; the window shows a square of it
// around the player, 20, 40, 80 or 160 tiles wide by the zoom level.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/ecs/observer.hpp>
#include <engine/ui/pointer.hpp>

#include "map/position.hpp"

namespace engine {
class World;
}

namespace map::minimap_ui {

/// The image's side in pixels, and so in tiles.
inline constexpr std::uint32_t kImageSide = 2048;
/// How near the image's edge the player may come before it is recentred.
inline constexpr std::uint32_t kEdgeMargin = 256;

/// The minimap image (a resource).
struct MinimapImageHandle {
  engine::assets::Handle<engine::assets::Image> handle;
};

/// Where the image lies in the world (a resource): pixel (px, py) shows
/// tile (origin x + px, origin y + py) of `floor`.
struct MinimapWindow {
  std::array<std::uint32_t, 2> origin{0, 0};
  /// None until the image was first drawn.
  std::optional<std::uint8_t> floor;
};

/// The zoom level, 0 to 3 (a resource).
struct MinimapZoom {
  std::uint32_t level = 2;
};

/// Marks the UI image node that shows the minimap image.
struct MinimapImageNode {};

/// The pixel colour of a minimap colour byte: a 6 x 6 x 6 colour cube, the
/// bytes past 215 repeating its first entries.
engine::assets::Rgba8 palette(std::uint8_t color);

/// The side of the shown square at `level` (20, 40, 80, 160), in tiles.
std::uint32_t view_size(std::uint32_t level);

/// The origin that centres the image on `player`, held at 0 near the low edges.
std::array<std::uint32_t, 2> wanted_origin(const position::Position& player);

/// Whether the image keeps its place for `player`.
bool keeps_place(const MinimapWindow& window, const position::Position& player);

/// The top-left corner of the shown square of side `side` around `player`,
/// held inside the image.
std::array<std::uint32_t, 2> view_corner(const MinimapWindow& window,
                                         const position::Position& player, std::uint32_t side);

/// OnEnter(InGame): the image, the window's resources and the window in the
/// right-hand dock; nothing without exactly one such dock.
void setup_minimap(engine::World& world);

/// Update, in game: follows the player, recentres, and draws the changed
/// chunks of his floor.
void update_minimap_image(engine::World& world);

/// The "+" button: one level nearer, down to 0.
void on_zoom_in(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Click>>& event);
/// The "−" button: one level farther, up to 3.
void on_zoom_out(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Click>>& event);

}  // namespace map::minimap_ui
