// The bare OpenGL loop the render benchmarks hold the client against: N
// instanced quads, their records read by the vertex shader from storage
// buffer 0, sampled from one atlas texture, alpha blended into an offscreen
// image, which is then blitted (nearest, scaled, its top row first) into a
// rectangle of the window and presented. No sorting, no batching decisions,
// no state tracking: what any drawing of those quads must at least cost.
// The loop owns its GL objects; the window's context must be current.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include <engine/render/renderer.hpp>
#include <engine/window/window.hpp>

namespace bare_gl {

/// A quad of the built-in program: its rectangle (left, bottom, width,
/// height in image pixels, y up), its texture rectangle (u0, v0, u1, v1 with
/// v0 the top row) and the colour its texel is multiplied by.
struct Quad {
  float rect[4];
  float uv[4];
  float color[4];
};
static_assert(sizeof(Quad) == 48);

/// The built-in program: `Quad` records, the image's size in `u_size`.
inline constexpr const char* kQuadVertex = R"(#version 430 core
struct Quad { vec4 rect; vec4 uv; vec4 color; };
layout(std430, binding = 0) readonly buffer Quads { Quad quads[]; };
uniform vec2 u_size;
out vec2 v_uv;
out vec4 v_color;
const vec2 C[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
void main() {
  Quad q = quads[gl_InstanceID];
  vec2 c = C[gl_VertexID];
  vec2 p = q.rect.xy + c * q.rect.zw;
  v_uv = vec2(mix(q.uv.x, q.uv.z, c.x), mix(q.uv.w, q.uv.y, c.y));
  v_color = q.color;
  gl_Position = vec4(p / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";
inline constexpr const char* kQuadFragment = R"(#version 430 core
layout(binding = 0) uniform sampler2D u_tex;
in vec2 v_uv;
in vec4 v_color;
out vec4 o;
void main() { o = texture(u_tex, v_uv) * v_color; }
)";

/// `source` with `#define <define>` after its `#version` line, as the
/// engine selects a stage of a material's shader file.
inline std::string with_define(const std::string& source, const char* define) {
  const auto end_of_version = source.find('\n');
  if (end_of_version == std::string::npos) return source;
  return source.substr(0, end_of_version + 1) + "#define " + define + "\n" +
         source.substr(end_of_version + 1);
}

/// Where the loop draws: the image's size, and the window's size with the
/// rectangle of it (origin top-left, y down) the image is shown in.
struct Layout {
  int image_w = 0;
  int image_h = 0;
  int window_w = 0;
  int window_h = 0;
  engine::render::PixelRect shown;
};

class QuadLoop {
 public:
  /// A loop drawing with the program of `vertex` and `fragment`, sampling an
  /// `atlas_w` x `atlas_h` RGBA8 texture of `atlas` (top row first).
  QuadLoop(const std::string& vertex, const std::string& fragment,
           std::span<const std::uint8_t> atlas, int atlas_w, int atlas_h, Layout layout)
      : layout_(layout) {
    auto stage = [](GLenum type, const std::string& src) {
      GLuint s = glCreateShader(type);
      const char* text = src.c_str();
      glShaderSource(s, 1, &text, nullptr);
      glCompileShader(s);
      GLint ok = 0;
      glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
      if (!ok) std::fprintf(stderr, "bare GL: a shader stage does not compile\n");
      return s;
    };
    const GLuint vs = stage(GL_VERTEX_SHADER, vertex);
    const GLuint fs = stage(GL_FRAGMENT_SHADER, fragment);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    size_location_ = glGetUniformLocation(program_, "u_size");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &quads_);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas_w, atlas_h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.data());
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, layout.image_w, layout.image_h, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  /// The loop with the built-in program and `Quad` records.
  QuadLoop(std::span<const std::uint8_t> atlas, int atlas_w, int atlas_h, Layout layout)
      : QuadLoop(kQuadVertex, kQuadFragment, atlas, atlas_w, atlas_h, layout) {}

  QuadLoop(const QuadLoop&) = delete;
  QuadLoop& operator=(const QuadLoop&) = delete;
  ~QuadLoop() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &color_);
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &quads_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
  }

  GLuint program() const { return program_; }
  const Layout& layout() const { return layout_; }

  /// One frame: `records` into storage buffer 0, the image cleared to
  /// `clear` (RGBA, 0..1), `bind` run with the program in use (to set its
  /// uniforms and further buffers; the built-in program's `u_size` is set
  /// before), one instanced draw of `count` quads (the records' number when
  /// negative), the image shown in the window, and the window presented.
  /// The caller waits for the GPU (glFinish) if it times the frame.
  template <class Record, class Bind>
  void frame(std::span<const Record> records, const float (&clear)[4], Bind&& bind,
             engine::Window& window, int count = -1) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, quads_);
    glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(records.size_bytes()),
                 records.data(), GL_STREAM_DRAW);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, layout_.image_w, layout_.image_h);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    if (size_location_ >= 0)
      glUniform2f(size_location_, static_cast<float>(layout_.image_w),
                  static_cast<float>(layout_.image_h));
    std::forward<Bind>(bind)();
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, quads_);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6,
                          count < 0 ? static_cast<GLsizei>(records.size()) : count);

    // The image holds its top row first; the window's rows run upwards.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    const auto& s = layout_.shown;
    glBlitFramebuffer(0, 0, layout_.image_w, layout_.image_h, s.x, layout_.window_h - s.y,
                      s.x + s.width, layout_.window_h - s.y - s.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window.present();
  }

  /// The image's pixels as RGBA8, its bottom row first (as GL reads them).
  std::vector<std::uint8_t> read_image() const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(layout_.image_w) * layout_.image_h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadPixels(0, 0, layout_.image_w, layout_.image_h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return out;
  }

 private:
  Layout layout_;
  GLint size_location_ = -1;
  GLuint program_ = 0, vao_ = 0, quads_ = 0, atlas_ = 0, color_ = 0, fbo_ = 0;
};

}  // namespace bare_gl
