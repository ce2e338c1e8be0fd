// The colours and images of the window frame. The bevel greys are the ones
// the whole interface uses (light 117/255, dark 37/255); they live here until
// the toolkit's shared style holds them. `WindowAssets` names the images and
// the font a window is built from, loaded by path through the asset server.
#pragma once

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/assets/loader.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/look.hpp>

namespace game_ui::window {

inline constexpr engine::ui::Color kLightBevel{117.0f / 255.0f, 117.0f / 255.0f, 117.0f / 255.0f, 1.0f};
inline constexpr engine::ui::Color kDarkBevel{37.0f / 255.0f, 37.0f / 255.0f, 37.0f / 255.0f, 1.0f};
inline constexpr engine::ui::Color kScrollbarThumb{0.486f, 0.486f, 0.529f, 1.0f};

/// Light on the top and left edges, dark on the right and bottom.
constexpr engine::ui::BorderColor raised_bevel() { return {kLightBevel, kDarkBevel, kDarkBevel, kLightBevel}; }
/// Dark on the top and left edges, light on the right and bottom.
constexpr engine::ui::BorderColor sunken_bevel() { return {kDarkBevel, kLightBevel, kLightBevel, kDarkBevel}; }

/// The images of a window's title-bar buttons.
struct WindowIcons {
  engine::assets::Handle<engine::assets::Image> close{};
  engine::assets::Handle<engine::assets::Image> minimize{};
};

/// What a window is drawn with. Empty handles draw nothing, so a window
/// built without them still works.
struct WindowAssets {
  engine::assets::Handle<engine::assets::FontData> font_bold{};
  engine::assets::Handle<engine::assets::Image> background_dark{};
  engine::assets::Handle<engine::assets::Image> background_light{};
  WindowIcons window_icons{};
};

/// Startup: requests the window's font and images from the asset server
/// and inserts `WindowAssets`, unless the resource is already there. Without
/// an asset server the handles stay empty. A file that cannot be read is
/// logged by the server and leaves its handle without data.
void load_window_assets(engine::World& world);

/// The world's `WindowAssets`, or empty handles when it has none.
const WindowAssets& window_assets(const engine::World& world);

/// A `background_*` image filling its node, repeated at its natural size.
engine::ui::UiImage tiled(const engine::assets::Handle<engine::assets::Image>& image);

}  // namespace game_ui::window
