// Shader programs compiled by the real driver: stage selection by define,
// errors carrying the compiler's log with the file's own line numbers, and
// the binding points recorded from the file.
#include "support/gl_test.hpp"

#include <filesystem>

#include "support/temp_dir.hpp"

namespace {

using namespace engine::render;
using test_support::GlTest;

class Shaders : public GlTest {};

constexpr const char* kValid = R"(#version 430 core
layout(std140, binding = 5) uniform Params { vec4 a; float b; };
#ifdef VERTEX
void main() { gl_Position = vec4(a.xy, b, 1.0); }
#endif
#ifdef FRAGMENT
layout(std430, binding = 6) readonly buffer Records { vec4 records[]; };
out vec4 o_color;
void main() { o_color = records[0]; }
#endif
)";

TEST_F(Shaders, RecordsTheBindingsTheFileDeclares) {
  auto p = ShaderProgram::from_source(kValid, "bindings");
  ASSERT_TRUE(p.has_value()) << p.error().message;
  const auto params = p->uniform_block("Params");
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ(params->binding, 5u);
  // The vec4 takes bytes 0 to 15 and the float 16 to 19; those 20 bytes round up to 32.
  EXPECT_EQ(params->size, 32u) << "std140 rounds the block up to a multiple of 16";
  const auto records = p->storage_block("Records");
  ASSERT_TRUE(records.has_value());
  EXPECT_EQ(records->binding, 6u);
  // Uniform and storage blocks are looked up apart: a storage block's name finds nothing among the
  // uniform blocks.
  EXPECT_FALSE(p->uniform_block("Records").has_value());
  EXPECT_FALSE(p->draw_instances_binding().has_value());

  // The binding is optional and 0 is a real value for it. An empty optional does not equal 0u, so
  // this also proves that the sprite program has the block kValid lacks.
  EXPECT_EQ(renderer_->sprite_program().draw_instances_binding(), 0u);
  // OpenGL gives -1 for a uniform that is not active in the program, so 0 or more means the linked
  // program really uses it.
  EXPECT_GE(renderer_->sprite_program().view_proj_location(), 0);
  EXPECT_GE(renderer_->sprite_program().instance_base_location(), 0);
}

TEST_F(Shaders, FailuresNameTheStageAndKeepTheLog) {
  struct Case {
    const char* name;
    const char* source;
    RenderErrorKind kind;
    const char* in_message;  // a fragment the message must contain
  };
  const Case cases[] = {
      {"vertex error on line 3",
       "#version 430 core\n#ifdef VERTEX\nvoid main() { undeclared = 1; }\n#endif\n"
       "#ifdef FRAGMENT\nout vec4 c; void main() { c = vec4(1); }\n#endif\n",
       RenderErrorKind::ShaderCompile, "vertex stage: 0:3("},
      {"fragment error on line 6",
       "#version 430 core\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0); }\n#endif\n"
       "#ifdef FRAGMENT\nout vec4 c; void main() { c = nope; }\n#endif\n",
       RenderErrorKind::ShaderCompile, "fragment stage: 0:6("},
      {"stages that do not link",
       "#version 430 core\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0); }\n#endif\n"
       "#ifdef FRAGMENT\nin vec4 never_written; out vec4 c; void main() { c = never_written; }\n"
       "#endif\n",
       RenderErrorKind::ShaderLink, "failed to link"},
      {"no version line", "void main() {}\n", RenderErrorKind::ShaderNoVersion, "#version"},
  };
  for (const Case& c : cases) {
    // The source comes from memory; "broken.glsl" is only a label, which each message must repeat.
    auto p = ShaderProgram::from_source(c.source, "broken.glsl");
    ASSERT_FALSE(p.has_value()) << c.name;
    EXPECT_EQ(p.error().kind, c.kind) << c.name;
    EXPECT_NE(p.error().message.find("broken.glsl"), std::string::npos) << p.error().message;
    EXPECT_NE(p.error().message.find(c.in_message), std::string::npos)
        << c.name << ": " << p.error().message;
  }
}

TEST_F(Shaders, LoadsFromFilesAndReportsUnreadableOnes) {
  const support::TempDir dir;
  const std::filesystem::path path = dir.write("params.glsl", kValid);
  auto p = ShaderProgram::from_file(path);
  ASSERT_TRUE(p.has_value()) << p.error().message;
  EXPECT_EQ(p->name(), path.string());

  auto missing = ShaderProgram::from_file(dir / "missing.glsl");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, RenderErrorKind::ShaderFileUnreadable);
}

}  // namespace
