// Shader programs built from one GLSL 4.3 file holding both stages: the file
// is compiled twice, with "#define VERTEX" or "#define FRAGMENT" inserted
// after its #version line. Uniform and storage blocks keep the binding points
// the file declares with layout(binding = N); the program records them by
// block name so materials can be checked against the file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <engine/render/error.hpp>
#include <engine/render/gl_name.hpp>

namespace engine::render {

/// What the 2D pass hands every program it draws with:
/// - the storage block `DrawInstances`, an array of `DrawInstance` records;
/// - `uniform mat4 u_view_proj`, world to clip space;
/// - `uniform uint u_instance_base`, the first record of the current batch,
///   so a vertex reads `instances[u_instance_base + gl_InstanceID]`;
/// - the draw's texture on texture unit 0.
inline constexpr std::string_view kDrawInstancesBlock = "DrawInstances";
inline constexpr std::string_view kViewProjUniform = "u_view_proj";
inline constexpr std::string_view kInstanceBaseUniform = "u_instance_base";

/// A block of the program, the binding point its file gave it, and its size
/// in bytes (for storage blocks, without the trailing unsized array).
struct BlockBinding {
  std::string name;
  std::uint32_t binding = 0;
  std::uint32_t size = 0;
};

/// A linked program. Move-only; a default-built program owns nothing.
class ShaderProgram {
 public:
  ShaderProgram() = default;

  /// Compiles `source`; `name` labels errors and logs (usually the path).
  static std::expected<ShaderProgram, RenderError> from_source(std::string_view source,
                                                               std::string name);
  static std::expected<ShaderProgram, RenderError> from_file(const std::filesystem::path& path);

  /// The uniform (std140) block `name`, if the program uses it.
  std::optional<BlockBinding> uniform_block(std::string_view name) const;
  /// The storage (std430) block `name`, if the program uses it.
  std::optional<BlockBinding> storage_block(std::string_view name) const;

  const std::string& name() const { return name_; }
  std::uint32_t id() const { return program_.get(); }
  /// Location of `u_view_proj` (-1 when unused).
  int view_proj_location() const { return view_proj_location_; }
  /// Location of `u_instance_base` (-1 when unused).
  int instance_base_location() const { return instance_base_location_; }
  /// Binding point of `DrawInstances`, if the program reads it.
  std::optional<std::uint32_t> draw_instances_binding() const { return draw_instances_binding_; }

 private:
  GlName program_;
  std::string name_;
  std::vector<BlockBinding> uniform_blocks_;
  std::vector<BlockBinding> storage_blocks_;
  int view_proj_location_ = -1;
  int instance_base_location_ = -1;
  std::optional<std::uint32_t> draw_instances_binding_;
};

/// `source` with `define` ("VERTEX") inserted as a #define right after its
/// #version line, and a #line directive so compiler messages keep the file's
/// line numbers; nothing when the source has no #version line.
std::optional<std::string> with_stage_define(std::string_view source, std::string_view define);

}  // namespace engine::render
