/*
 * Builds the minimap window and keeps its picture in step with the player. The picture is a square
 * image of `kImageSide` tiles, one pixel per tile, whose top left tile is `MinimapWindow::origin`;
 * the window shows a smaller square of it, chosen by the zoom level. `setup_minimap` must have
 * inserted the image handle, zoom and window resources before `update_minimap_image` does
 * anything. Each update first recentres the image if the player has come too near its edge, then
 * moves the shown square, then redraws the chunks marked `redraw`. The zoom buttons change only
 * the level, which the next update reads.
 */
#include "map/minimap_ui.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <engine/assets/server.hpp>
#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/components.hpp"
#include "map/minimap.hpp"
#include "player/components.hpp"

namespace map::minimap_ui {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

// The widest zoom level; its 160 tiles are also the largest square `view_corner` must fit into the
// image.
constexpr std::uint32_t kMaxZoom = 3;
// The image's tiles not yet seen.
constexpr engine::assets::Rgba8 kBlack{0, 0, 0, 255};

// The crosshair over the player's tile, two thin bars across the image.
UiTree crosshair_bar(float left, float top, float width, float height) {
  return node({.position_type = PositionType::Absolute,
               .left = px(left),
               .top = px(top),
               .width = px(width),
               .height = px(height)},
              BackgroundColor{game_ui::style::kMinimapCrosshair});
}

// The click handler is a template argument, so each button gets its own at compile time. It is
// attached to the outer node, the one with the bevel.
template <auto Observer>
UiTree zoom_button(const game_ui::assets::GameUiAssets& ui, std::string text) {
  return node({.width = px(12), .height = px(12), .border = Edges::all(px(1))},
              game_ui::style::raised_bevel())
      .children(
          node({.width = pct(100),
                .height = pct(100),
                .justify_content = JustifyContent::Center,
                .align_items = AlignItems::Center},
               UiImage{.image = ui.background_light, .mode = ImageMode::Tile, .tile_scale = 1})
              .children(node({}, UiText{.text = std::move(text),
                                        .font = ui.font_bold,
                                        .size = 10,
                                        .weight = engine::text::FontWeight::Normal,
                                        .color = game_ui::style::kLabelGrey,
                                        .antialias = true})))
      .observe<Pointer<Click>>(Observer);
}

// The image rows chunk (cx, cy) covers, held inside the image; empty when
// no cell of it falls in the image.
engine::assets::RowSpan chunk_rows(const std::array<std::uint32_t, 2>& origin, std::uint16_t cx,
                                   std::uint16_t cy) {
  // Signed 64-bit arithmetic, because a chunk may begin left of or above the image. With origin
  // (100, 200), chunk (2, 3) starts at column 128 - 100 = 28 and row 192 - 200 = -8, so it covers
  // rows 0 up to but not including 56.
  constexpr auto side = static_cast<std::int64_t>(kImageSide);
  constexpr auto chunk = static_cast<std::int64_t>(minimap::kChunkSide);
  const std::int64_t left = std::int64_t{cx} * chunk - origin[0];
  const std::int64_t top = std::int64_t{cy} * chunk - origin[1];
  if (left + chunk <= 0 || left >= side) return {};
  // A chunk wholly above the image clamps to 0 and 0, one wholly below to `kImageSide` twice; the
  // caller sees both as empty because first equals end.
  const auto first = std::clamp<std::int64_t>(top, 0, side);
  const auto end = std::clamp<std::int64_t>(top + chunk, 0, side);
  return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end)};
}

// Writes the cells of chunk (cx, cy) into the image rows from `first_row`
// on, which `rows` holds; cells that fall outside them are not written.
void draw_chunk(std::span<std::uint8_t> rows, std::uint32_t first_row,
                const std::array<std::uint32_t, 2>& origin, std::uint16_t cx, std::uint16_t cy,
                const std::array<minimap::MinimapTile, minimap::kChunkCells>& cells) {
  constexpr auto side = static_cast<std::int64_t>(kImageSide);
  constexpr auto chunk = static_cast<std::int64_t>(minimap::kChunkSide);
  const std::int64_t left = std::int64_t{cx} * chunk - origin[0];
  const std::int64_t top = std::int64_t{cy} * chunk - origin[1];
  // Four bytes per pixel and full-width rows, so the span's size gives its number of rows.
  const std::int64_t row_count = static_cast<std::int64_t>(rows.size()) / (side * 4);
  for (std::int64_t r = 0; r < chunk; ++r) {
    // The row within the span, not within the image: if the span begins at image row 120, image
    // row 130 is its row 10.
    const std::int64_t py = top + r - first_row;
    if (py < 0 || py >= row_count) continue;
    for (std::int64_t k = 0; k < chunk; ++k) {
      const std::int64_t px = left + k;
      if (px < 0 || px >= side) continue;
      // Cells lie row by row in the order of `MinimapChunk::cell_index`. A cell never stored has
      // colour 0, which the palette turns into black, the same as the cleared image.
      const auto colour = palette(cells[static_cast<std::size_t>(r * chunk + k)].color);
      std::copy(colour.begin(), colour.end(), rows.begin() + (py * side + px) * 4);
    }
  }
}

}  // namespace

// Reads the colour as three base-6 digits for red, green and blue, each step worth 51, so that 5
// gives 255. Colour 100 has the digits 2, 4, 4 and becomes (102, 204, 204). Values from 216 up
// start over: 220 gives the same as 4.
engine::assets::Rgba8 palette(std::uint8_t color) {
  const unsigned q = color % 216u;
  return {static_cast<std::uint8_t>(q / 36 * 51), static_cast<std::uint8_t>(q / 6 % 6 * 51),
          static_cast<std::uint8_t>(q % 6 * 51), 255};
}

// The side of the shown square in tiles: 20, 40, 80 or 160 for levels 0 to 3. Higher levels count
// as 3.
std::uint32_t view_size(std::uint32_t level) { return 20u << std::min(level, kMaxZoom); }

// The origin that puts the player in the middle of the image. Near the map's west or north edge it
// stops at 0, as the unsigned subtraction would wrap otherwise.
std::array<std::uint32_t, 2> wanted_origin(const position::Position& player) {
  const auto half = kImageSide / 2;
  return {player.x > half ? player.x - half : 0u, player.y > half ? player.y - half : 0u};
}

// Whether the image can stay where it is: same floor, and the player at least `kEdgeMargin` tiles
// from each side. A full redraw is thus needed only now and then, not at every step.
bool keeps_place(const MinimapWindow& window, const position::Position& player) {
  if (window.floor != player.z) return false;
  const auto inside = [](std::uint32_t p, std::uint32_t origin) {
    // The first test must come first: with `p` below `origin` the unsigned difference would wrap
    // to a huge number.
    return p >= origin && p - origin >= kEdgeMargin && p - origin <= kImageSide - kEdgeMargin - 1;
  };
  // By the map's west or north edge the player can stand inside the margin although the origin is
  // already the wanted one. Without this second test the image would be recentred and redrawn on
  // every update there.
  return (inside(player.x, window.origin[0]) && inside(player.y, window.origin[1])) ||
         window.origin == wanted_origin(player);
}

// The top left pixel of the shown square, centred on the player and held inside the image. With
// side 80 and the player at image column 100, the square starts at column 60; at column 30 it
// would start at -10 and is held at 0.
std::array<std::uint32_t, 2> view_corner(const MinimapWindow& window,
                                         const position::Position& player, std::uint32_t side) {
  const auto corner = [&](std::uint32_t p, std::uint32_t origin) {
    // Computed in floating point so that it can go below zero before the clamp; the cast then
    // drops any fraction.
    const double wanted = static_cast<double>(p) - origin - side / 2.0;
    return static_cast<std::uint32_t>(
        std::clamp(wanted, 0.0, static_cast<double>(kImageSide - side)));
  };
  return {corner(player.x, window.origin[0]), corner(player.y, window.origin[1])};
}

// Builds the window in the right panel's dock, and does nothing unless there is exactly one such
// dock and both the interface assets and the asset server exist.
void setup_minimap(World& world) {
  const auto docks = world
                         .query<Entity, const game_ui::window::UIWindowDock>(
                             engine::With<game_ui::rightpanel::RightPanelDock>{})
                         .entities();
  if (docks.size() != 1) return;
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  auto server = world.resource_mut<engine::assets::AssetServer>();
  if (!ui || !server) return;
  const Entity dock = docks.front();
  const auto dock_id = world.get<game_ui::window::UIWindowDock>(dock)->id;

  auto image = engine::assets::Image::filled(kImageSide, kImageSide, kBlack);
  // The updates write single rows into the pixels in main memory, and `update_minimap_image` gives
  // up on an image without them.
  image.set_keep_cpu_copy(true);
  // Nearest sampling keeps each tile a hard-edged block when a few dozen pixels are stretched over
  // the window.
  image.set_sampler(engine::assets::Sampler::Nearest);
  const auto handle = server.bypass().add(std::move(image));
  auto& commands = world.commands();
  // Each entry into the game starts with a new black image, so the zoom and the window position
  // are replaced along with the handle.
  commands.insert_resource(MinimapImageHandle{handle});
  commands.insert_resource(MinimapZoom{});
  commands.insert_resource(MinimapWindow{});
  // Taken before the tree: its children's arguments evaluate in no set order.
  const auto id = game_ui::window::WindowId::next(world);
  // The two crosshair bars are children of the image node at fixed places, both centred on (72,
  // 72), so they stay still while the picture moves beneath them. The 80 by 80 rectangle is only a
  // first value: the update sets it from the zoom level and the player's position.
  const Entity window = spawn(
      commands,
      game_ui::rightpanel::own_window_frame(id, dock_id, 144)
          .children(
              node({.width = pct(100),
                    .height = pct(100),
                    .flex_direction = FlexDirection::Column,
                    .align_items = AlignItems::Center},
                   game_ui::window::UiWindowRef{id})
                  .children(node({.width = px(143), .height = px(143), .border = Edges::all(px(1))},
                                 game_ui::style::sunken_bevel())
                                .children(node({.width = pct(100), .height = pct(100)},
                                               MinimapImageNode{},
                                               UiImage{.image = handle,
                                                       .rect = engine::assets::URect{0, 0, 80, 80},
                                                       .tint = game_ui::style::kMinimapTint})
                                              .children(crosshair_bar(68.5f, 71.5f, 7, 1),
                                                        crosshair_bar(71.5f, 68.5f, 1, 7))),
                            node({.position_type = PositionType::Absolute,
                                  .right = px(22),
                                  .top = px(7),
                                  .justify_content = JustifyContent::End,
                                  .align_items = AlignItems::Center})
                                .children(zoom_button<&on_zoom_in>(*ui, "+"),
                                          zoom_button<&on_zoom_out>(*ui, "\u2212")))));
  commands.add_child(dock, window);
}

// Runs every frame of the game. Moving the shown square is cheap and happens whenever it differs;
// pixels are touched only after a recentring or when a chunk on the player's floor has changed.
void update_minimap_image(World& world) {
  const auto* handle = world.resource<MinimapImageHandle>();
  const auto* zoom = world.resource<MinimapZoom>();
  auto window = world.resource_mut<MinimapWindow>();
  if (!handle || !zoom || !window) return;
  const auto players =
      world.query<const position::Position>(engine::With<player::components::Player>{}).entities();
  if (players.size() != 1) return;
  const position::Position player = *world.get<position::Position>(players.front());

  bool recentred = false;
  // After a move of the origin every pixel stands for another tile, so all chunks of the floor are
  // marked for drawing, not just the changed ones.
  if (!keeps_place(*window, player)) {
    window.edit().origin = wanted_origin(player);
    window.edit().floor = player.z;
    if (auto data = world.resource_mut<minimap::MinimapData>()) {
      for (auto& [key, chunk] : data.bypass().chunks)
        if (key.z == player.z) chunk.redraw = true;
    }
    recentred = true;
  }

  const auto nodes = world.query<Entity>(engine::With<MinimapImageNode>{}).entities();
  if (nodes.size() == 1) {
    if (auto image = world.get_mut<UiImage>(nodes.front())) {
      const std::uint32_t side = view_size(zoom->level);
      const auto [x, y] = view_corner(*window, player, side);
      const engine::assets::URect rect{x, y, side, side};
      // Compared first, so the node is edited only when the square has really moved or changed
      // size.
      if (image->rect != rect) image.edit().rect = rect;
    }
  }

  std::vector<std::pair<minimap::ChunkKey, std::array<minimap::MinimapTile, minimap::kChunkCells>>>
      changed;
  if (auto data = world.resource_mut<minimap::MinimapData>()) {
    for (auto& [key, chunk] : data.bypass().chunks) {
      // Chunks of other floors keep their mark and are not drawn while the player is on this
      // floor.
      if (key.z != player.z || !chunk.redraw) continue;
      chunk.redraw = false;
      // The cells are copied, so the drawing below works without touching the map data again.
      changed.emplace_back(key, chunk.cells);
    }
  }
  if (!recentred && changed.empty()) return;

  auto server = world.resource_mut<engine::assets::AssetServer>();
  auto* image = server ? server.bypass().get_mut(handle->handle) : nullptr;
  if (!image || !image->has_cpu_pixels()) return;
  if (image->width() != kImageSide || image->height() != kImageSide) return;
  // A recentred image is cleared and redrawn whole; otherwise only the band
  // of rows the changed chunks cover is written, so only it goes to the GPU.
  engine::assets::RowSpan band{kImageSide, 0};
  for (const auto& [key, cells] : changed) {
    const auto rows = chunk_rows(window->origin, key.x, key.y);
    if (rows.first == rows.end) continue;
    // One band spans all changed chunks: rows 0 to 56 and 120 to 184 give 0 to 184. The rows
    // between are not written, since `draw_chunk` sets only its own cells.
    band = {std::min(band.first, rows.first), std::max(band.end, rows.end)};
  }
  std::span<std::uint8_t> pixels;
  if (recentred) {
    band = {0, kImageSide};
    pixels = image->pixels_mut();
    // Clears the old picture, as tiles without a chunk are not drawn over and would still show the
    // previous place.
    engine::assets::fill_pixels(pixels, kBlack);
  } else if (band.first < band.end) {
    pixels = image->rows_mut(band.first, band.end - band.first);
  }
  if (pixels.empty()) return;
  for (const auto& [key, cells] : changed)
    draw_chunk(pixels, band.first, window->origin, key.x, key.y, cells);
}

void on_zoom_in(World& world, engine::On<Pointer<Click>>& event) {
  event.stop_propagation();
  // A lower level shows fewer tiles and so a closer view: from 2 to 1 the side goes from 80 to 40.
  // At 0 the click has no effect, which keeps the level from passing below its range.
  if (auto zoom = world.resource_mut<MinimapZoom>(); zoom && zoom->level > 0) --zoom.edit().level;
}

void on_zoom_out(World& world, engine::On<Pointer<Click>>& event) {
  event.stop_propagation();
  // Stops at `kMaxZoom`, so the stored level stays in step with what `view_size` shows and the
  // next click on "+" takes effect at once.
  if (auto zoom = world.resource_mut<MinimapZoom>(); zoom && zoom->level < kMaxZoom)
    ++zoom.edit().level;
}

}  // namespace map::minimap_ui
