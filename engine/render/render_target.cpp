/*
 * Builds a framebuffer around one colour texture and checks that GL can draw into it, both at
 * creation and after each successful resize. The texture is made first, since the framebuffer
 * attaches it by name.
 */
#include <engine/render/render_target.hpp>

#include <epoxy/gl.h>

namespace engine::render {
namespace {

// Leaves framebuffer 0 bound on success and failure alike, so a caller's own binding is lost.
std::expected<void, RenderError> check_complete(GLuint framebuffer) {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    return std::unexpected(errors::framebuffer_incomplete(status));
  }
  return {};
}

}  // namespace

std::expected<RenderTarget, RenderError> RenderTarget::create(std::uint32_t width,
                                                              std::uint32_t height,
                                                              TextureFilter filter) {
  auto texture = Texture::create(width, height, TextureFormat::Rgba8, filter);
  if (!texture) return std::unexpected(texture.error());
  RenderTarget rt;
  rt.texture_ = std::move(*texture);
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  rt.framebuffer_ = GlName(GlKind::Framebuffer, fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt.texture_.id(), 0);
  if (auto ok = check_complete(fb); !ok) return std::unexpected(ok.error());
  return rt;
}

// The texture keeps its GL name, so the attachment made in `create` still holds and completeness
// alone is tested again.
std::expected<void, RenderError> RenderTarget::resize(std::uint32_t width, std::uint32_t height) {
  if (auto ok = texture_.resize(width, height); !ok) return ok;
  return check_complete(framebuffer_.get());
}

}  // namespace engine::render
