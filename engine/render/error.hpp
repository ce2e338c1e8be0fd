// Typed failures of the renderer. Each kind has one fixed message, filled in
// with the values at hand by the factory functions below; callers branch on
// `kind` and show or log `message`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine::render {

enum class RenderErrorKind : std::uint8_t {
  ContextTooOld,
  ShaderFileUnreadable,
  ShaderNoVersion,
  ShaderInclude,
  ShaderCompile,
  ShaderLink,
  NoSuchBlock,
  ReservedBinding,
  TextureSize,
  PixelCount,
  RegionOutside,
  FramebufferIncomplete,
  GlError,
  PngWrite,
};

struct RenderError {
  RenderErrorKind kind;
  std::string message;
};

namespace errors {
RenderError context_too_old(std::string_view version);
RenderError shader_file_unreadable(std::string_view path);
RenderError shader_no_version(std::string_view shader);
RenderError shader_include(std::string_view shader, std::string_view file, std::string_view reason);
RenderError shader_compile(std::string_view shader, std::string_view stage, std::string_view log);
RenderError shader_link(std::string_view shader, std::string_view log);
RenderError no_such_block(std::string_view shader, std::string_view kind, std::string_view name);
RenderError reserved_binding(std::string_view shader, std::string_view name, std::uint32_t binding);
RenderError texture_size(std::uint32_t w, std::uint32_t h, std::uint32_t max);
RenderError pixel_count(std::size_t given, std::size_t needed);
RenderError region_outside(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                           std::uint32_t tex_w, std::uint32_t tex_h);
RenderError framebuffer_incomplete(std::uint32_t status);
RenderError gl_error(std::uint32_t code, std::string_view where);
RenderError png_write(std::string_view path);
}  // namespace errors

}  // namespace engine::render
