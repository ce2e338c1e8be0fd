#include <engine/render/shader.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <epoxy/gl.h>
#include <fmt/format.h>

namespace engine::render {
namespace {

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

std::vector<BlockBinding> blocks_of(GLuint program, GLenum interface) {
  GLint count = 0;
  glGetProgramInterfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
  std::vector<BlockBinding> out;
  for (GLint i = 0; i < count; ++i) {
    const GLenum props[3] = {GL_NAME_LENGTH, GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE};
    GLint values[3] = {0, 0, 0};
    glGetProgramResourceiv(program, interface, static_cast<GLuint>(i), 3, props, 3, nullptr,
                           values);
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

}  // namespace

std::optional<std::string> with_stage_define(std::string_view source, std::string_view define) {
  std::size_t line_start = 0;
  std::size_t line_number = 1;
  while (line_start <= source.size()) {
    std::size_t line_end = source.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = source.size();
    std::string_view line = source.substr(line_start, line_end - line_start);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line.substr(first).starts_with("#version")) {
      std::string out(source.substr(0, line_end));
      // The line after the directive is the file's next line.
      out += fmt::format("\n#define {}\n#line {}\n", define, line_number + 1);
      if (line_end < source.size()) out += source.substr(line_end + 1);
      return out;
    }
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
  glDetachShader(id, *vs);
  glDetachShader(id, *fs);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) return std::unexpected(errors::shader_link(p.name_, program_log(id)));

  p.uniform_blocks_ = blocks_of(id, GL_UNIFORM_BLOCK);
  p.storage_blocks_ = blocks_of(id, GL_SHADER_STORAGE_BLOCK);
  if (auto b = find_block(p.storage_blocks_, kDrawInstancesBlock)) {
    p.draw_instances_binding_ = b->binding;
  }
  p.view_proj_location_ = glGetUniformLocation(id, std::string(kViewProjUniform).c_str());
  p.instance_base_location_ = glGetUniformLocation(id, std::string(kInstanceBaseUniform).c_str());
  return p;
}

std::expected<ShaderProgram, RenderError> ShaderProgram::from_file(
    const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(errors::shader_file_unreadable(path.string()));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::unexpected(errors::shader_file_unreadable(path.string()));
  return from_source(text.str(), path.string());
}

std::optional<BlockBinding> ShaderProgram::uniform_block(std::string_view name) const {
  return find_block(uniform_blocks_, name);
}

std::optional<BlockBinding> ShaderProgram::storage_block(std::string_view name) const {
  return find_block(storage_blocks_, name);
}

}  // namespace engine::render
