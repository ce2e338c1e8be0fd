/*
 * Draws sorted cameras one after another, each into its own target or the window. For each pass
 * the plan picks and orders the visible drawables, their records go into one storage buffer in
 * that order, and each batch draws a range of it. The plan and record vectors are members, reused
 * from pass to pass. Passes set the GL state they need themselves, as other code may have changed
 * it.
 */
#include <engine/render/renderer.hpp>

#include <algorithm>
#include <numeric>
#include <string>

#include <epoxy/gl.h>

#include <engine/render/log.hpp>

namespace engine::render {

// GL can hold several error flags at once, and the first one read is returned. The draining loop
// is bounded, so a context that keeps reporting errors cannot hang it.
std::expected<void, RenderError> check_gl_errors(std::string_view where) {
  const GLenum first = glGetError();
  if (first == GL_NO_ERROR) return {};
  // Drain the rest so the next check starts clean.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
  return std::unexpected(errors::gl_error(first, where));
}

std::expected<Renderer, RenderError> Renderer::create(const std::filesystem::path& sprite_shader) {
  // This comes before any other GL work, because storage buffers and the program queries used on
  // shaders need 4.3.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 43) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::unexpected(errors::context_too_old(version ? version : "no OpenGL"));
  }
  Renderer r;
  auto sprite = ShaderProgram::from_file(sprite_shader);
  if (!sprite) return std::unexpected(sprite.error());
  r.sprite_ = std::move(*sprite);

  // One opaque white pixel, bound in `draw_pass` for batches that have no texture of their own.
  const std::uint8_t white[4] = {255, 255, 255, 255};
  auto tex = Texture::create(1, 1, TextureFormat::Rgba8, TextureFilter::Nearest, white);
  if (!tex) return std::unexpected(tex.error());
  r.white_ = std::move(*tex);

  // Core profiles draw nothing without a bound vertex array, even when the
  // shaders read no attributes.
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  r.vertex_array_ = GlName(GlKind::VertexArray, vao);
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  r.instances_ = GlName(GlKind::Buffer, buffer);

  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  render_log()->info("renderer: OpenGL {} on {}", version ? version : "?",
                     renderer ? renderer : "?");
  if (auto ok = check_gl_errors("renderer set-up"); !ok) return std::unexpected(ok.error());
  return r;
}

std::expected<void, RenderError> Renderer::render(std::span<const Camera> cameras,
                                                  const DrawList& draws, std::uint32_t window_width,
                                                  std::uint32_t window_height) {
  // Indices are sorted instead of the cameras, which belong to the caller. The sort is stable, so
  // equal orders keep their list order: orders 2, 0, 0 draw as cameras 1, 2, 0.
  std::vector<std::size_t> order(cameras.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return cameras[a].order < cameras[b].order;
  });

  for (std::size_t i : order) {
    const Camera& camera = cameras[i];
    // The pointer must be valid for the whole call. The last argument asks for the top row first
    // in targets, and for GL's own bottom-up rows in the window.
    if (auto* const* target = std::get_if<RenderTarget*>(&camera.target)) {
      RenderTarget& rt = **target;
      glBindFramebuffer(GL_FRAMEBUFFER, rt.framebuffer());
      draw_pass(camera, draws.items(), rt.width(), rt.height(), true);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      draw_pass(camera, draws.items(), window_width, window_height, false);
    }
#ifndef NDEBUG
    if (auto ok = check_gl_errors("a camera pass"); !ok) return ok;
#endif
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return {};
}

void Renderer::draw_pass(const Camera& camera, std::span<const Drawable> draws, std::uint32_t width,
                         std::uint32_t height, bool top_row_first) {
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // The scissor test also limits `glClear`, so one left on would clear just part of the target.
  glDisable(GL_SCISSOR_TEST);
  if (camera.clear_color) {
    const Color& c = *camera.clear_color;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  const auto view_proj = view_projection(camera, width, height, top_row_first);
  plan_pass(draws, camera.layers, PixelGrid::of(view_proj, width, height), plan_);
  // Returning after the clear means a camera that sees nothing still wipes its target.
  if (plan_.order.empty()) return;

  records_.clear();
  records_.reserve(plan_.order.size());
  // Records follow plan order, not draw-list order, so `batch.first` and `batch.count` index this
  // vector: first 3 and count 2 mean records 3 and 4.
  for (std::uint32_t i : plan_.order) records_.push_back(make_instance(draws[i]));
  // Fresh storage for every pass, which an earlier pass of the frame does
  // not still read.
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, instances_.get());
  upload_to_fresh_storage(GL_SHADER_STORAGE_BUFFER, std::as_bytes(std::span(records_)),
                          GL_STREAM_DRAW);

  // Straight alpha for colour; alpha accumulates towards opaque, so images
  // drawn over an opaque background stay opaque when read back.
  glEnable(GL_BLEND);
  // Half-opaque over opaque gives alpha 0.5 + 1 * 0.5 = 1; using the colour factors for alpha too
  // would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vertex_array_.get());
  glActiveTexture(GL_TEXTURE0);

  const ShaderProgram* current = nullptr;
  for (const Batch& batch : plan_.batches) {
    const ShaderProgram* program = batch.material ? batch.material->program() : &sprite_;
    // Uniforms belong to a program, so the matrix is set again whenever the program changes, and
    // for the first batch of each pass, whose camera may differ. The storage binding is also
    // looked up per program.
    if (program != current) {
      current = program;
      glUseProgram(program->id());
      glUniformMatrix4fv(program->view_proj_location(), 1, GL_FALSE, view_proj.data());
      if (auto binding = program->draw_instances_binding()) {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, *binding, instances_.get());
      }
    }
    const Texture* texture = batch.material ? batch.material->texture() : batch.texture;
    if (!texture || texture->id() == 0) texture = &white_;
    glBindTexture(GL_TEXTURE_2D, texture->id());
    if (batch.material) batch.material->bind();
    // `gl_InstanceID` starts at 0 in every draw call, so the shader needs the batch's first record
    // passed separately.
    glUniform1ui(program->instance_base_location(), batch.first);
    // Six vertices make two triangles, one quad per instance.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(batch.count));
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

void Renderer::blit_to_window(const RenderTarget& source, PixelRect dest,
                              std::uint32_t window_height) {
  // Signed, so a rectangle reaching below the window gives negative rows instead of wrapping. With
  // height 600, `dest.y` 10 and `dest.height` 100, the rows run from 590 down to 490.
  const auto h = static_cast<GLint>(window_height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The target holds its top row first; the window wants it last, so the
  // destination rows run downwards.
  glBlitFramebuffer(0, 0, static_cast<GLint>(source.width()), static_cast<GLint>(source.height()),
                    dest.x, h - dest.y, dest.x + dest.width, h - dest.y - dest.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::render
