/*
 * Gives an owned GL name back through the delete call of its kind and zeroes the owner first, so a
 * repeated reset does nothing.
 */
#include <engine/render/gl_name.hpp>

#include <epoxy/gl.h>

namespace engine::render {

void GlName::reset() {
  if (id_ == 0) return;
  const GLuint id = id_;
  id_ = 0;
  switch (kind_) {
    case GlKind::Texture: glDeleteTextures(1, &id); break;
    case GlKind::Buffer: glDeleteBuffers(1, &id); break;
    case GlKind::Framebuffer: glDeleteFramebuffers(1, &id); break;
    case GlKind::VertexArray: glDeleteVertexArrays(1, &id); break;
    case GlKind::Program: glDeleteProgram(id); break;
  }
}

}  // namespace engine::render
