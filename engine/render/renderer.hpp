// The 2D renderer: draws a frame's draw list through a list of cameras. Each
// camera is one transparent pass over its target: clear (if asked), then
// every drawable sharing its layers in depth order, alpha blended, with runs
// of drawables sharing material or texture drawn as one instanced call (a
// drawable joins an earlier run of its own when it shares no pixel with what
// is drawn in between, which leaves the picture as it is).
// This folder is the only place that calls OpenGL; the window's context must
// be current and must outlive the renderer.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include <engine/render/camera.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/error.hpp>
#include <engine/render/gl_name.hpp>
#include <engine/render/render_target.hpp>
#include <engine/render/shader.hpp>
#include <engine/render/texture.hpp>

namespace engine::render {

/// A rectangle of the window in physical pixels, origin top-left, y down.
struct PixelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class Renderer {
 public:
  /// Checks the context (OpenGL 4.3 core or newer) and loads the built-in
  /// sprite shader from `sprite_shader`.
  static std::expected<Renderer, RenderError> create(
      const std::filesystem::path& sprite_shader = "assets/shaders/sprite.glsl");

  /// Draws `draws` through `cameras` in camera order. `window_width` and
  /// `window_height` are the window's physical size. Debug builds check for
  /// GL errors after each pass and report the first one.
  std::expected<void, RenderError> render(std::span<const Camera> cameras, const DrawList& draws,
                                          std::uint32_t window_width, std::uint32_t window_height);

  /// Copies `source` into `dest` of the window's back buffer (scaled,
  /// nearest), upright. `window_height` is the window's physical height.
  void blit_to_window(const RenderTarget& source, PixelRect dest, std::uint32_t window_height);

  const ShaderProgram& sprite_program() const { return sprite_; }

 private:
  void draw_pass(const Camera& camera, std::span<const Drawable> draws, std::uint32_t width,
                 std::uint32_t height, bool top_row_first);

  ShaderProgram sprite_;
  Texture white_;
  GlName vertex_array_;
  GlName instances_;
  PassPlan plan_;
  std::vector<DrawInstance> records_;
};

/// Reports the first pending GL error, draining the rest; `where` names the
/// step in the message.
std::expected<void, RenderError> check_gl_errors(std::string_view where);

}  // namespace engine::render
