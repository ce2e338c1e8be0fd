/*
 * Builds the renderer's error values, pairing a kind with a finished sentence made from the
 * caller's arguments. The functions check nothing and keep no state: the caller has already found
 * the failure and passes in what it knows. The text is formatted into an owned string at once, so
 * the views passed in need to live only for the call.
 */
#include <engine/render/error.hpp>

#include <fmt/format.h>

namespace engine::render::errors {

RenderError context_too_old(std::string_view version) {
  return {RenderErrorKind::ContextTooOld,
          fmt::format("OpenGL 4.3 core is needed, the context offers {}", version)};
}
RenderError shader_file_unreadable(std::string_view path) {
  return {RenderErrorKind::ShaderFileUnreadable, fmt::format("cannot read shader file {}", path)};
}
RenderError shader_no_version(std::string_view shader) {
  return {RenderErrorKind::ShaderNoVersion,
          fmt::format("shader {} does not start with a #version line", shader)};
}
// `reason` ends the sentence as given, so it should read as a clause after the colon.
RenderError shader_include(std::string_view shader, std::string_view file,
                           std::string_view reason) {
  return {RenderErrorKind::ShaderInclude,
          fmt::format("shader {} cannot include {}: {}", shader, file, reason)};
}
RenderError shader_compile(std::string_view shader, std::string_view stage, std::string_view log) {
  return {RenderErrorKind::ShaderCompile,
          fmt::format("shader {} failed to compile its {} stage: {}", shader, stage, log)};
}
RenderError shader_link(std::string_view shader, std::string_view log) {
  return {RenderErrorKind::ShaderLink, fmt::format("shader {} failed to link: {}", shader, log)};
}
RenderError no_such_block(std::string_view shader, std::string_view kind, std::string_view name) {
  return {RenderErrorKind::NoSuchBlock,
          fmt::format("shader {} has no {} block named {}", shader, kind, name)};
}
// The adjacent literals join into one format string, so the three placeholders take shader, block
// name and binding in that order.
RenderError reserved_binding(std::string_view shader, std::string_view name,
                             std::uint32_t binding) {
  return {RenderErrorKind::ReservedBinding,
          fmt::format("shader {} puts storage block {} at binding {}, which holds the draw "
                      "instances",
                      shader, name, binding)};
}
// Both sides share the range 1 to `max`, inclusive; the message does not tell which side broke it.
RenderError texture_size(std::uint32_t w, std::uint32_t h, std::uint32_t max) {
  return {RenderErrorKind::TextureSize,
          fmt::format("texture size {}x{} is outside 1..{}", w, h, max)};
}
// Both numbers count bytes, not pixels.
RenderError pixel_count(std::size_t given, std::size_t needed) {
  return {RenderErrorKind::PixelCount,
          fmt::format("{} bytes of pixels given where {} are needed", given, needed)};
}
// The size is printed before the position, unlike the parameter order: (8, 0, 16, 4, 16, 16) gives
// "region 16x4 at 8,0 lies outside the 16x16 texture".
RenderError region_outside(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                           std::uint32_t tex_w, std::uint32_t tex_h) {
  return {RenderErrorKind::RegionOutside,
          fmt::format("region {}x{} at {},{} lies outside the {}x{} texture", w, h, x, y, tex_w,
                      tex_h)};
}
RenderError framebuffer_incomplete(std::uint32_t status) {
  return {RenderErrorKind::FramebufferIncomplete,
          fmt::format("framebuffer is incomplete (status 0x{:x})", status)};
}
// The code is printed in hexadecimal, the form GL headers use: 1282 reads 0x502.
RenderError gl_error(std::uint32_t code, std::string_view where) {
  return {RenderErrorKind::GlError,
          fmt::format("OpenGL reported error 0x{:x} after {}", code, where)};
}
RenderError png_write(std::string_view path) {
  return {RenderErrorKind::PngWrite, fmt::format("cannot write PNG {}", path)};
}

}  // namespace engine::render::errors
