#include "map/minimap_ui.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <engine/assets/server.hpp>
#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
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

constexpr std::uint32_t kMaxZoom = 3;
constexpr engine::assets::Rgba8 kBlack{0, 0, 0, 255};

Entity spawn_bar(engine::Commands& commands, float left, float top, float width, float height) {
  Node node;
  node.style.position_type = PositionType::Absolute;
  node.style.left = px(left);
  node.style.top = px(top);
  node.style.width = px(width);
  node.style.height = px(height);
  return commands.spawn(std::move(node), BackgroundColor{Color::white()});
}

template <auto Observer>
Entity spawn_zoom_button(engine::Commands& commands, const game_ui::assets::GameUiAssets& ui,
                         std::string text) {
  Node node;
  node.style.width = px(12);
  node.style.height = px(12);
  node.style.border = Edges::all(px(1));
  const Entity button = commands.spawn(std::move(node), game_ui::style::raised_bevel());
  Node face_node;
  face_node.style.width = pct(100);
  face_node.style.height = pct(100);
  face_node.style.justify_content = JustifyContent::Center;
  face_node.style.align_items = AlignItems::Center;
  const Entity face = commands.spawn(
      std::move(face_node),
      UiImage{.image = ui.background_light, .mode = ImageMode::Tile, .tile_scale = 1});
  const Entity label = commands.spawn(Node{}, UiText{.text = std::move(text),
                                                     .font = ui.font_bold,
                                                     .size = 10,
                                                     .weight = engine::text::FontWeight::Normal,
                                                     .color = game_ui::style::kLabelGrey,
                                                     .antialias = true});
  commands.add_child(face, label);
  commands.add_child(button, face);
  commands.observe<Pointer<Click>>(button, Observer);
  return button;
}

// Writes the cells of chunk (cx, cy) into the image at their place; cells
// that fall outside it are not written.
void draw_chunk(std::span<std::uint8_t> pixels, const std::array<std::uint32_t, 2>& origin,
                std::uint16_t cx, std::uint16_t cy,
                const std::array<minimap::MinimapTile, minimap::kChunkCells>& cells) {
  constexpr auto side = static_cast<std::int64_t>(kImageSide);
  constexpr auto chunk = static_cast<std::int64_t>(minimap::kChunkSide);
  const std::int64_t left = std::int64_t{cx} * chunk - origin[0];
  const std::int64_t top = std::int64_t{cy} * chunk - origin[1];
  if (left < -(chunk - 1) || top < -(chunk - 1) || left > side - 1 || top > side - 1) return;
  for (std::int64_t r = 0; r < chunk; ++r) {
    const std::int64_t py = top + r;
    if (py < 0 || py >= side) continue;
    for (std::int64_t k = 0; k < chunk; ++k) {
      const std::int64_t px = left + k;
      if (px < 0 || px >= side) continue;
      const auto colour = palette(cells[static_cast<std::size_t>(r * chunk + k)].color);
      std::copy(colour.begin(), colour.end(), pixels.begin() + (py * side + px) * 4);
    }
  }
}

}  // namespace

engine::assets::Rgba8 palette(std::uint8_t color) {
  const unsigned q = color % 216u;
  return {static_cast<std::uint8_t>(q / 36 * 51), static_cast<std::uint8_t>(q / 6 % 6 * 51),
          static_cast<std::uint8_t>(q % 6 * 51), 255};
}

std::uint32_t view_size(std::uint32_t level) { return 20u << std::min(level, kMaxZoom); }

std::array<std::uint32_t, 2> wanted_origin(const position::Position& player) {
  const auto half = kImageSide / 2;
  return {player.x > half ? player.x - half : 0u, player.y > half ? player.y - half : 0u};
}

bool keeps_place(const MinimapWindow& window, const position::Position& player) {
  if (window.floor != player.z) return false;
  const auto inside = [](std::uint32_t p, std::uint32_t origin) {
    return p >= origin && p - origin >= kEdgeMargin && p - origin <= kImageSide - kEdgeMargin - 1;
  };
  return (inside(player.x, window.origin[0]) && inside(player.y, window.origin[1])) ||
         window.origin == wanted_origin(player);
}

std::array<std::uint32_t, 2> view_corner(const MinimapWindow& window,
                                         const position::Position& player, std::uint32_t side) {
  const auto corner = [&](std::uint32_t p, std::uint32_t origin) {
    const double wanted = static_cast<double>(p) - origin - side / 2.0;
    return static_cast<std::uint32_t>(
        std::clamp(wanted, 0.0, static_cast<double>(kImageSide - side)));
  };
  return {corner(player.x, window.origin[0]), corner(player.y, window.origin[1])};
}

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
  image.set_keep_cpu_copy(true);
  image.set_sampler(engine::assets::Sampler::Nearest);
  const auto handle = server.bypass().add(std::move(image));
  auto& commands = world.commands();
  commands.insert_resource(MinimapImageHandle{handle});
  commands.insert_resource(MinimapZoom{});
  commands.insert_resource(MinimapWindow{});
  const auto id = game_ui::window::WindowId::next(world);

  Node window_node;
  window_node.style.left = px(-2);
  window_node.style.width = px(180);
  window_node.style.height = px(144);
  window_node.style.min_height = px(144);
  window_node.style.border = Edges::all(px(2));
  window_node.style.overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden};
  window_node.style.flex_direction = FlexDirection::Column;
  window_node.style.z_index = 11;
  const Entity window =
      commands.spawn(std::move(window_node), game_ui::style::raised_bevel(),
                     game_ui::window::UIWindow{id, dock_id}, game_ui::window::Index{0});
  commands.add_child(dock, window);

  Node content_node;
  content_node.style.width = pct(100);
  content_node.style.height = pct(100);
  content_node.style.flex_direction = FlexDirection::Column;
  content_node.style.align_items = AlignItems::Center;
  const Entity content = commands.spawn(std::move(content_node), game_ui::window::UiWindowRef{id});
  commands.add_child(window, content);

  Node frame_node;
  frame_node.style.width = px(143);
  frame_node.style.height = px(143);
  frame_node.style.border = Edges::all(px(1));
  const Entity frame = commands.spawn(std::move(frame_node), game_ui::style::sunken_bevel());
  commands.add_child(content, frame);

  Node image_node;
  image_node.style.width = pct(100);
  image_node.style.height = pct(100);
  const Entity shown = commands.spawn(
      std::move(image_node), MinimapImageNode{},
      UiImage{
          .image = handle, .rect = engine::assets::URect{0, 0, 80, 80}, .tint = Color::white()});
  commands.add_child(frame, shown);
  commands.add_child(shown, spawn_bar(commands, 68.5f, 71.5f, 7, 1));
  commands.add_child(shown, spawn_bar(commands, 71.5f, 68.5f, 1, 7));

  Node row_node;
  row_node.style.position_type = PositionType::Absolute;
  row_node.style.top = px(7);
  row_node.style.right = px(22);
  row_node.style.align_items = AlignItems::Center;
  row_node.style.justify_content = JustifyContent::End;
  const Entity row = commands.spawn(std::move(row_node));
  commands.add_child(content, row);
  commands.add_child(row, spawn_zoom_button<&on_zoom_in>(commands, *ui, "+"));
  commands.add_child(row, spawn_zoom_button<&on_zoom_out>(commands, *ui, "\u2212"));
}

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
      if (image->rect != rect) image.edit().rect = rect;
    }
  }

  std::vector<std::pair<minimap::ChunkKey, std::array<minimap::MinimapTile, minimap::kChunkCells>>>
      changed;
  if (auto data = world.resource_mut<minimap::MinimapData>()) {
    for (auto& [key, chunk] : data.bypass().chunks) {
      if (key.z != player.z || !chunk.redraw) continue;
      chunk.redraw = false;
      changed.emplace_back(key, chunk.cells);
    }
  }
  if (!recentred && changed.empty()) return;

  auto server = world.resource_mut<engine::assets::AssetServer>();
  auto* image = server ? server.bypass().get_mut(handle->handle) : nullptr;
  if (!image || !image->has_cpu_pixels()) return;
  auto pixels = image->pixels_mut();
  if (pixels.size() < std::size_t{kImageSide} * kImageSide * 4) return;
  if (recentred) {
    for (std::size_t i = 0; i < pixels.size(); i += 4)
      std::copy(kBlack.begin(), kBlack.end(), pixels.begin() + i);
  }
  for (const auto& [key, cells] : changed) draw_chunk(pixels, window->origin, key.x, key.y, cells);
}

void on_zoom_in(World& world, engine::On<Pointer<Click>>& event) {
  event.stop_propagation();
  if (auto zoom = world.resource_mut<MinimapZoom>(); zoom && zoom->level > 0) --zoom.edit().level;
}

void on_zoom_out(World& world, engine::On<Pointer<Click>>& event) {
  event.stop_propagation();
  if (auto zoom = world.resource_mut<MinimapZoom>(); zoom && zoom->level < kMaxZoom)
    ++zoom.edit().level;
}

}  // namespace map::minimap_ui
