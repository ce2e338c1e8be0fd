/*
 * Turns one GLSL file into a linked program holding a vertex and a fragment stage. The file and
 * its includes are read and expanded into a single text, which is compiled twice with a different
 * define each time, then linked. After linking, the program's blocks and uniform locations are
 * looked up once and kept, so drawing needs no queries by name. Every step hands its error back to
 * the caller, and `#line` directives keep compiler messages pointing at the lines of the source
 * files.
 */
#include <engine/render/shader.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <engine/assets/loader.hpp>

namespace engine::render {
namespace {

// GL counts the terminating NUL in a log's length, so "error\n" arrives as 7 characters; cutting
// the tail leaves "error".
std::string trimmed_log(std::string log) {
  while (!log.empty() && (log.back() == '\n' || log.back() == '\0' || log.back() == ' ')) {
    log.pop_back();
  }
  return log;
}

std::string shader_log(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
  return trimmed_log(std::move(log));
}

std::string program_log(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 0)), '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
  return trimmed_log(std::move(log));
}

// Compiles one stage; the shader object is deleted by the caller once linked.
std::expected<GLuint, RenderError> compile(GLenum stage, const std::string& source,
                                           const std::string& name) {
  // On success the caller owns the returned shader; on failure it is deleted here, after its log
  // has been read.
  const GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log = shader_log(shader);
    glDeleteShader(shader);
    return std::unexpected(
        errors::shader_compile(name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
  }
  return shader;
}

// Lists the active blocks of one interface, uniform or storage. The program must already be
// linked, since the linker decides which blocks are active.
std::vector<BlockBinding> blocks_of(GLuint program, GLenum interface) {
  GLint count = 0;
  glGetProgramInterfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
  std::vector<BlockBinding> out;
  for (GLint i = 0; i < count; ++i) {
    // `values` is filled in the order of `props`: name length, binding, data size.
    const GLenum props[3] = {GL_NAME_LENGTH, GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE};
    GLint values[3] = {0, 0, 0};
    glGetProgramResourceiv(program, interface, static_cast<GLuint>(i), 3, props, 3, nullptr,
                           values);
    // The reported length includes the NUL: a block "Light" gives 6, and the resize below cuts the
    // name back to 5 so that comparisons with plain names match.
    std::string name(static_cast<std::size_t>(std::max(values[0], 1)), '\0');
    glGetProgramResourceName(program, interface, static_cast<GLuint>(i), values[0], nullptr,
                             name.data());
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    out.push_back({std::move(name), static_cast<std::uint32_t>(values[1]),
                   static_cast<std::uint32_t>(values[2])});
  }
  return out;
}

std::optional<BlockBinding> find_block(const std::vector<BlockBinding>& blocks,
                                       std::string_view name) {
  for (const auto& b : blocks) {
    if (b.name == name) return b;
  }
  return std::nullopt;
}

constexpr std::string_view kIncludeDirective = "#include";

// The lines of `source`, each without its newline; a last line without one
// is a line too, an empty text after the last newline is not.
std::vector<std::string_view> lines_of(std::string_view source) {
  // The views point into `source`, which must outlive them. For example, "a\n\nb\n" gives "a", ""
  // and "b".
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    lines.push_back(source.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Dropping '\r' lets files with CRLF line ends parse like the others.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// What a line says of includes: nothing (no include line), or the file it
// names, empty when it names none the way an include line must (a file in
// quotes, then nothing but blanks or a comment).
std::optional<std::string_view> include_of(std::string_view line) {
  // `#include "a.glsl" // x` gives a.glsl, `#include <a.glsl>` gives an empty name, and
  // `#includes` gives nothing. Callers must tell the last two apart: an empty name is an error,
  // while nothing means an ordinary line.
  std::string_view rest = trimmed(line);
  if (!rest.starts_with(kIncludeDirective)) return std::nullopt;
  rest.remove_prefix(kIncludeDirective.size());
  // Another directive whose name starts alike ("#includes") is not ours.
  if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
  const std::size_t open = rest.find_first_not_of(" \t");
  if (open == std::string_view::npos || rest[open] != '"') return std::string_view{};
  const std::size_t close = rest.find('"', open + 1);
  if (close == std::string_view::npos) return std::string_view{};
  const std::string_view after = trimmed(rest.substr(close + 1));
  if (!after.empty() && !after.starts_with("//")) return std::string_view{};
  return rest.substr(open + 1, close - open - 1);
}

}  // namespace

// Each name is listed once, in order of first appearance. Malformed include lines are skipped
// here, because `expand_includes` reports them.
std::vector<std::string> shader_includes(std::string_view source) {
  std::vector<std::string> files;
  for (std::string_view line : lines_of(source)) {
    const auto file = include_of(line);
    if (file && !file->empty() && std::ranges::find(files, *file) == files.end())
      files.emplace_back(*file);
  }
  return files;
}

std::optional<std::filesystem::path> included_file(const std::filesystem::path& including,
                                                   std::string_view file) {
  // The asset folder's rule, with the including file's folder as the folder.
  auto normal = assets::normalise_asset_path(file);
  // A name the normaliser refuses yields no path, which `read_shader_file` treats like a file that
  // can't be read.
  if (!normal) return std::nullopt;
  return (including.parent_path() / *normal).generic_string();
}

std::expected<std::string, RenderError> expand_includes(std::string_view source,
                                                        std::string_view name,
                                                        const IncludedText& included) {
  std::string out;
  out.reserve(source.size());
  // `number` counts lines of `source`, and `includes` counts inclusions. The latter serves as the
  // GLSL source-string number, so 0 is the main file and a file included twice gets two numbers.
  std::size_t number = 0;
  int includes = 0;
  for (std::string_view line : lines_of(source)) {
    ++number;
    const auto file = include_of(line);
    if (!file) {
      out.append(line);
      out += '\n';
      continue;
    }
    if (file->empty())
      return std::unexpected(
          errors::shader_include(name, trimmed(line), "the line names no file in quotes"));
    const std::string* text = included(*file);
    if (text == nullptr)
      return std::unexpected(errors::shader_include(name, *file, "no such file beside the shader"));
    for (std::string_view inner : lines_of(*text)) {
      // Includes go one level deep, so a cycle can't arise. Even a malformed include line in an
      // included file ends up here.
      if (include_of(inner))
        return std::unexpected(
            errors::shader_include(name, *file, "an included file includes no other"));
    }
    ++includes;
    out += fmt::format("#line 1 {}\n", includes);
    out += *text;
    // Without this newline the `#line` that follows would be glued to the included file's last
    // line.
    if (!text->empty() && text->back() != '\n') out += '\n';
    out += fmt::format("#line {} 0\n", number + 1);
  }
  // The source's own end: with or without a newline, as it came.
  if (!source.empty() && source.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

std::expected<std::string, RenderError> read_shader_file(const std::filesystem::path& path) {
  const auto read = [](const std::filesystem::path& file) -> std::optional<std::string> {
    // Binary mode keeps the bytes as they are, with no newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
  };
  auto source = read(path);
  if (!source) return std::unexpected(errors::shader_file_unreadable(path.string()));
  // Every include is read before expansion. The lambda below returns pointers into this vector, so
  // it must not change or go away while `expand_includes` runs.
  std::vector<std::pair<std::string, std::optional<std::string>>> texts;
  for (std::string& file : shader_includes(*source)) {
    const auto at = included_file(path, file);
    texts.emplace_back(std::move(file), at ? read(*at) : std::nullopt);
  }
  return expand_includes(*source, path.string(), [&](std::string_view file) -> const std::string* {
    for (const auto& [name, text] : texts) {
      if (name == file) return text ? &*text : nullptr;
    }
    return nullptr;
  });
}

std::optional<std::string> with_stage_define(std::string_view source, std::string_view define) {
  std::size_t line_start = 0;
  std::size_t line_number = 1;
  while (line_start <= source.size()) {
    std::size_t line_end = source.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = source.size();
    std::string_view line = source.substr(line_start, line_end - line_start);
    const std::size_t first = line.find_first_not_of(" \t");
    // The directive may be indented by spaces or tabs.
    if (first != std::string_view::npos && line.substr(first).starts_with("#version")) {
      std::string out(source.substr(0, line_end));
      // The line after the directive is the file's next line.
      out += fmt::format("\n#define {}\n#line {}\n", define, line_number + 1);
      if (line_end < source.size()) out += source.substr(line_end + 1);
      return out;
    }
    // The last line has been looked at; stepping past it would count a line that doesn't exist.
    if (line_end == source.size()) break;
    line_start = line_end + 1;
    ++line_number;
  }
  return std::nullopt;
}

std::expected<ShaderProgram, RenderError> ShaderProgram::from_source(std::string_view source,
                                                                     std::string name) {
  auto vertex_source = with_stage_define(source, "VERTEX");
  auto fragment_source = with_stage_define(source, "FRAGMENT");
  if (!vertex_source || !fragment_source) {
    return std::unexpected(errors::shader_no_version(name));
  }
  auto vs = compile(GL_VERTEX_SHADER, *vertex_source, name);
  if (!vs) return std::unexpected(vs.error());
  auto fs = compile(GL_FRAGMENT_SHADER, *fragment_source, name);
  if (!fs) {
    // The vertex shader has compiled by now and has no owner, so it must be deleted by hand.
    glDeleteShader(*vs);
    return std::unexpected(fs.error());
  }
  ShaderProgram p;
  p.name_ = std::move(name);
  p.program_ = GlName(GlKind::Program, glCreateProgram());
  const GLuint id = p.program_.get();
  glAttachShader(id, *vs);
  glAttachShader(id, *fs);
  glLinkProgram(id);
  // Deleting a shader that is still attached just marks it, and GL keeps it until it is detached.
  // Both go before the link status is tested, so a failed link leaves neither behind.
  glDetachShader(id, *vs);
  glDetachShader(id, *fs);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) return std::unexpected(errors::shader_link(p.name_, program_log(id)));

  p.uniform_blocks_ = blocks_of(id, GL_UNIFORM_BLOCK);
  p.storage_blocks_ = blocks_of(id, GL_SHADER_STORAGE_BLOCK);
  // A shader without this block leaves the binding empty, and the renderer then binds no records
  // for it.
  if (auto b = find_block(p.storage_blocks_, kDrawInstancesBlock)) {
    p.draw_instances_binding_ = b->binding;
  }
  // The names are copied to strings because GL needs a terminating NUL, which a view doesn't
  // promise. A missing uniform gives -1, and GL ignores writes to that location.
  p.view_proj_location_ = glGetUniformLocation(id, std::string(kViewProjUniform).c_str());
  p.instance_base_location_ = glGetUniformLocation(id, std::string(kInstanceBaseUniform).c_str());
  return p;
}

std::expected<ShaderProgram, RenderError> ShaderProgram::from_file(
    const std::filesystem::path& path) {
  auto source = read_shader_file(path);
  if (!source) return std::unexpected(source.error());
  // The path doubles as the program's name, so compile and link errors say which file failed.
  return from_source(*source, path.string());
}

// Searches the list saved at link time, so no GL call is made; a block the linker removed as
// unused is not found.
std::optional<BlockBinding> ShaderProgram::uniform_block(std::string_view name) const {
  return find_block(uniform_blocks_, name);
}

std::optional<BlockBinding> ShaderProgram::storage_block(std::string_view name) const {
  return find_block(storage_blocks_, name);
}

}  // namespace engine::render
