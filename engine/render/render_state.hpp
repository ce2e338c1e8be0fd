// Everything the render step keeps between frames: the window whose GL
// context it draws with, the renderer, the GPU copies of images, materials
// and glyph pages, the registered extra passes and extract steps, and the
// frame's draw list.
// One resource, made at the first render step. Its members are destroyed in
// reverse order, so every GL object goes while the window (declared first,
// and shared with the window plugin) still holds the context.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <engine/assets/plugin.hpp>
#include <engine/ecs/message.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/extensions.hpp>
#include <engine/render/gpu_images.hpp>
#include <engine/render/gpu_materials.hpp>
#include <engine/render/renderer.hpp>
#include <engine/render/screenshot.hpp>
#include <engine/render/texture.hpp>
#include <engine/text/atlas.hpp>
#include <engine/window/window.hpp>

namespace engine::render {

class RenderState {
 public:
  RenderState(std::shared_ptr<Window> window, bool presents, Renderer renderer)
      : window(std::move(window)), presents(presents), renderer(std::move(renderer)) {}

  /// Brings the GPU pages up to date with `atlas` (new pages made, written
  /// parts uploaded).
  void sync_glyph_pages(text::GlyphAtlas& atlas);

  std::shared_ptr<Window> window;
  /// The window is the app's primary window (shown and presented), not a
  /// hidden one made only for its context.
  bool presents;
  Renderer renderer;
  GpuImages images;
  GpuMaterials materials;
  /// A deque: pages are only appended, and textures must not move while
  /// draws point at them.
  std::deque<Texture> glyph_pages;
  std::vector<std::pair<std::string, CameraPass>> passes;
  std::vector<std::pair<std::string, ExtractStep>> extract_steps;
  DrawList draws;

  MessageReader<ScreenshotRequest> screenshot_requests;
  MessageReader<assets::AssetFreed> freed_assets;
  /// Where the window is saved about once a second, when asked for by the
  /// environment; and when it was saved last.
  std::optional<std::filesystem::path> periodic_screenshot;
  std::optional<std::chrono::steady_clock::time_point> last_periodic_screenshot;
  bool render_error_logged = false;
  bool window_target_skip_logged = false;
};

}  // namespace engine::render
