#include <engine/render/shader.hpp>

#include <gtest/gtest.h>

namespace {

using engine::render::with_stage_define;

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
  EXPECT_FALSE(with_stage_define("// #version 430\n", "VERTEX").has_value());
}

}  // namespace
