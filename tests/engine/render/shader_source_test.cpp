// The text a shader file is compiled from: its includes expanded with the
// line numbering kept, and the stage's define after its #version line.
#include <engine/render/shader.hpp>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using engine::render::expand_includes;
using engine::render::included_file;
using engine::render::read_shader_file;
using engine::render::RenderErrorKind;
using engine::render::shader_includes;
using engine::render::with_stage_define;

// Include texts by file name; a name missing from the map is not at hand.
engine::render::IncludedText texts(const std::map<std::string, std::string, std::less<>>& files) {
  // The lambda keeps a reference to the map and hands out pointers into it, so the map must
  // outlive the callable and every text taken from it. The map's std::less<> lets find take a
  // string_view without building a string.
  return [&files](std::string_view file) -> const std::string* {
    const auto it = files.find(file);
    return it == files.end() ? nullptr : &it->second;
  };
}

TEST(ShaderIncludes, NamesEachQuotedFileOnceInOrder) {
  // Only b.glsl and a/c.glsl survive: the second b.glsl is a repeat, and order follows first
  // appearance. Indentation, extra spaces and a trailing comment are allowed. Angle brackets, a
  // commented-out directive and the longer word #includes do not count as includes.
  EXPECT_EQ(shader_includes("#version 430\n"
                            "#include \"b.glsl\"\n"
                            "  #include   \"a/c.glsl\"  // shared blocks\n"
                            "#include \"b.glsl\"\n"
                            "#include <d.glsl>\n"
                            "// #include \"e.glsl\"\n"
                            "#includes \"f.glsl\"\n"),
            (std::vector<std::string>{"b.glsl", "a/c.glsl"}));
}

TEST(ShaderIncludes, ExpandInPlaceKeepingEveryLinesNumber) {
  // one.glsl ends in a newline and two.glsl does not. The expansion has to supply the missing one,
  // or the #line after it would be glued to the last line of the included text.
  const std::map<std::string, std::string, std::less<>> files{
      {"one.glsl", "uniform float a;\nuniform float b;\n"}, {"two.glsl", "uniform float c;"}};
  struct Case {
    const char* name;
    const char* source;
    const char* want;
  };
  const Case cases[] = {
      {"no include", "#version 430\nvoid main() {}\n", "#version 430\nvoid main() {}\n"},
      {"two includes, each its own source string",
       "#version 430\n#include \"one.glsl\"\nx\n#include \"two.glsl\"\ny",
       "#version 430\n#line 1 1\nuniform float a;\nuniform float b;\n#line 3 0\nx\n"
       "#line 1 2\nuniform float c;\n#line 5 0\ny"},
      {"an include on the last line", "#version 430\n#include \"two.glsl\"\n",
       "#version 430\n#line 1 1\nuniform float c;\n#line 3 0\n"},
  };
  for (const Case& c : cases) {
    const auto got = expand_includes(c.source, "s.glsl", texts(files));
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error().message;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(ShaderIncludes, RefuseWhatCannotBeExpanded) {
  // one.glsl is present, so nested.glsl is refused for including at all and not because its own
  // include is missing.
  const std::map<std::string, std::string, std::less<>> files{
      {"nested.glsl", "#include \"one.glsl\"\n"}, {"one.glsl", "x\n"}};
  struct Case {
    const char* source;
    const char* message;
  };
  // When a file name can be read, the message gives that name; when the line is malformed, it
  // quotes the whole line instead. An empty name and stray text after the closing quote both count
  // as malformed. None of these sources has a #version line, so includes are judged without
  // needing one.
  const Case cases[] = {
      {"#include \"gone.glsl\"\n",
       "shader s.glsl cannot include gone.glsl: no such file beside "
       "the shader"},
      {"#include \"nested.glsl\"\n",
       "shader s.glsl cannot include nested.glsl: an included file includes no other"},
      {"#include one.glsl\n",
       "shader s.glsl cannot include #include one.glsl: the line names no file in quotes"},
      {"#include \"one.glsl\" x\n",
       "shader s.glsl cannot include #include \"one.glsl\" x: the line names no file in quotes"},
      {"#include \"\"\n",
       "shader s.glsl cannot include #include \"\": the line names no file in quotes"},
  };
  for (const Case& c : cases) {
    const auto got = expand_includes(c.source, "s.glsl", texts(files));
    ASSERT_FALSE(got.has_value()) << c.source;
    EXPECT_EQ(got.error().kind, RenderErrorKind::ShaderInclude) << c.source;
    EXPECT_EQ(got.error().message, c.message) << c.source;
  }
}

TEST(ShaderIncludes, FilesLieBesideTheIncludingOneAndNeverOutsideItsFolder) {
  struct Case {
    const char* file;
    const char* want;  // null: refused
  };
  // The path is normalised before it is judged: "./common/../quad.glsl" steps down and back up,
  // ends inside shaders and is accepted, while "../quad.glsl" ends outside. An absolute path would
  // replace the folder when joined to it, so it is refused, as is an empty name.
  const Case cases[] = {
      {"quad.glsl", "shaders/quad.glsl"},
      {"common/quad.glsl", "shaders/common/quad.glsl"},
      {"./common/../quad.glsl", "shaders/quad.glsl"},
      {"../quad.glsl", nullptr},
      {"/etc/quad.glsl", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto got = included_file("shaders/items.glsl", c.file);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.file;
    } else {
      ASSERT_TRUE(got.has_value()) << c.file;
      // generic_string writes forward slashes on every platform, so one expected text serves them
      // all.
      EXPECT_EQ(got->generic_string(), c.want) << c.file;
    }
  }
}

TEST(ShaderIncludes, AShaderFileIsReadWithTheFilesBesideIt) {
  const support::TempDir dir;
  dir.write("quad.glsl", "uniform float q;\n");
  const auto path = dir.write("main.glsl", "#version 430\n#include \"quad.glsl\"\nx\n");
  // This joins the steps tested above: the include is resolved against the folder of main.glsl,
  // read from disk and expanded with its #line marks.
  const auto got = read_shader_file(path);
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, "#version 430\n#line 1 1\nuniform float q;\n#line 3 0\nx\n");

  // The shader itself can be read here and only its include leaves the folder, so the kind is
  // ShaderInclude. A shader that cannot be read at all gives ShaderFileUnreadable.
  const auto lone = dir.write("lone.glsl", "#version 430\n#include \"../quad.glsl\"\n");
  const auto refused = read_shader_file(lone);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, RenderErrorKind::ShaderInclude);
  const auto missing = read_shader_file(dir.path() / "missing.glsl");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, RenderErrorKind::ShaderFileUnreadable);
}

TEST(WithStageDefine, InsertsTheDefineAfterTheVersionLine) {
  struct Case {
    const char* name;
    const char* source;
    const char* want;
  };
  const Case cases[] = {
      {"first line", "#version 430 core\nvoid main() {}\n",
       "#version 430 core\n#define VERTEX\n#line 2\nvoid main() {}\n"},
      {"after comments", "// a\n// b\n#version 430\nx\n",
       "// a\n// b\n#version 430\n#define VERTEX\n#line 4\nx\n"},
      {"indented", "  #version 430\nx", "  #version 430\n#define VERTEX\n#line 2\nx"},
      {"no trailing newline", "#version 430", "#version 430\n#define VERTEX\n#line 2\n"},
  };
  for (const Case& c : cases) {
    const auto got = with_stage_define(c.source, "VERTEX");
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(WithStageDefine, RefusesSourceWithoutVersion) {
  EXPECT_FALSE(with_stage_define("void main() {}\n", "VERTEX").has_value());
  EXPECT_FALSE(with_stage_define("", "VERTEX").has_value());
  // A #version inside a comment does not count, so there is no place to insert the define and the
  // source is refused.
  EXPECT_FALSE(with_stage_define("// #version 430\n", "VERTEX").has_value());
}

}  // namespace
