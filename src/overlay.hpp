// Keeping the HUD fitted to the game view. Each game frame, after the UI
// layout and before transforms propagate, the HUD image is resized to the
// game-view node's physical size and the `HudScaled` roots are scaled so
// that one unit under them is one logical pixel on screen: HUD texts keep
// their pixel size whatever the node's size. A node of zero size (before the
// first layout) changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

namespace overlay {

/// Marker of a root of HUD texts whose scale follows the game-view node.
struct HudScaled {};

/// Marker of the one entity under which screen messages are spawned.
struct ViewportTextRoot {};

/// The game-view node as the last layout pass left it.
struct ViewportSize {
  /// Physical pixels.
  float width = 0;
  float height = 0;
  /// Logical pixels per physical pixel.
  float inverse_scale_factor = 1;
};

/// The size of the `GameViewport` node; none unless exactly one exists.
std::optional<ViewportSize> game_viewport_size(engine::World& world);

/// A physical length as whole pixels: rounded to the nearest, negative (and
/// not-a-number) lengths give 0, lengths past the range the largest value.
std::uint32_t whole_pixels(float length);

/// The steps of the two systems below for a node of `viewport`'s size
/// (none: no node, nothing changes).
void scale_hud_roots_for(engine::World& world, std::optional<ViewportSize> viewport);
void fit_hud_target_for(engine::World& world, std::optional<ViewportSize> viewport);

/// Scales every `HudScaled` root to 480 / (the node's logical width), leaving
/// roots that already have that scale untouched so no change is signalled.
void scale_hud_roots(engine::World& world);

/// Fits the HUD camera and image to the node: the target's scale factor
/// becomes the window's, the camera moves a quarter of a physical pixel off
/// centre, and the image takes the node's physical size.
void fit_hud_target_to_viewport(engine::World& world);

/// Lays every world-space text out again once the window has changed size.
/// A layout keeps only what the window can show, so a text laid out for a
/// smaller window would otherwise stay cut or wrapped at the old size until
/// it changed.
struct RelayoutTextOnResize {
  /// The window's physical size the texts were last laid out for.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> last;
  void operator()(engine::World& world);
};

/// Adds both systems to PostUpdate, after the UI layout and before transform
/// propagation, running only in the game; and `RelayoutTextOnResize` to
/// PostUpdate before the text layout, in every state.
class OverlayPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace overlay
