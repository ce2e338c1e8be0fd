// The looks of the window frame: the interface's shared bevels, the scrollbar
// thumb's grey, and the shared UI fonts and images a window is built from.
#pragma once

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/assets/loader.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/look.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"

namespace game_ui::window {

using game_ui::style::raised_bevel;
using game_ui::style::sunken_bevel;

using game_ui::style::kScrollbarThumb;

/// The shared UI fonts and images, or empty handles (which draw nothing)
/// when the world has none, so a window built without them still works.
const game_ui::assets::GameUiAssets& window_assets(const engine::World& world);

/// A `background_*` image filling its node, repeated at its natural size.
engine::ui::UiImage tiled(const engine::assets::Handle<engine::assets::Image>& image);

}  // namespace game_ui::window
