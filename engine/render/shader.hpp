// Shader programs built from one GLSL 4.3 file holding both stages: the file
// is compiled twice, with "#define VERTEX" or "#define FRAGMENT" inserted
// after its #version line. A line `#include "file"` stands for the whole
// text of that file, found beside the including one, so shaders can share
// declarations. Uniform and storage blocks keep the binding points the file
// declares with layout(binding = N); the program records them by block name
// so materials can be checked against the file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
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
  /// Its includes must have been expanded (`expand_includes`).
  static std::expected<ShaderProgram, RenderError> from_source(std::string_view source,
                                                               std::string name);
  /// Compiles the file at `path` with its includes (`read_shader_file`).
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

/// The files named by the `#include "file"` lines of `source`, in order of
/// appearance, each once. Lines that are not well formed are left to
/// `expand_includes` to refuse.
std::vector<std::string> shader_includes(std::string_view source);

/// Where `file`, included by the shader at `including`, lies: in the
/// including file's folder, or one below it. Nothing for a name that is
/// empty, absolute or climbs out of that folder.
std::optional<std::filesystem::path> included_file(const std::filesystem::path& including,
                                                   std::string_view file);

/// What an include line's file holds, by the name written on the line; null
/// for a file that is not at hand.
using IncludedText = std::function<const std::string*(std::string_view file)>;

/// `source` with each `#include "file"` line replaced by the text `included`
/// gives for the file, framed by #line directives so that compiler messages
/// keep every line's number: the n-th include counts as source string n, and
/// the including file's lines after it as source string 0 again. Included
/// texts go in as they are; an include line in one, an include line without
/// a file in quotes and a file `included` does not give are errors. `name`
/// labels errors.
std::expected<std::string, RenderError> expand_includes(std::string_view source,
                                                        std::string_view name,
                                                        const IncludedText& included);

/// The text of the shader file at `path` with its includes expanded, each
/// read from beside it (`included_file`).
std::expected<std::string, RenderError> read_shader_file(const std::filesystem::path& path);

/// `source` with `define` ("VERTEX") inserted as a #define right after its
/// #version line, and a #line directive so compiler messages keep the file's
/// line numbers; nothing when the source has no #version line.
std::optional<std::string> with_stage_define(std::string_view source, std::string_view define);

}  // namespace engine::render
