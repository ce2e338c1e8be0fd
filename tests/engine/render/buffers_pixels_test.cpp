// Storage and uniform buffers under a real GL context: their contents go to
// the GPU again only once they changed, and what the GPU holds afterwards is
// what was given, in storage of its own.
#include "support/gl_test.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <epoxy/gl.h>

#include <engine/render/buffers.hpp>

namespace {

using namespace engine::render;
using test_support::GlTest;

class StorageBuffers : public GlTest {};

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

TEST_F(StorageBuffers, GoUpAgainOnlyWhenTheirBytesChange) {
  StorageBuffer buffer = StorageBuffer::create();
  EXPECT_TRUE(buffer.dirty()) << "a new buffer goes up at its first use";
  buffer.replace(bytes({1, 2, 3, 4}));
  buffer.upload_if_dirty();
  ASSERT_FALSE(buffer.dirty());

  const struct Case {
    const char* what;
    std::vector<std::byte> contents;
    bool dirty;
  } cases[] = {
      {"the same bytes again", bytes({1, 2, 3, 4}), false},
      {"one byte changed", bytes({1, 2, 9, 4}), true},
      {"the same bytes after the change", bytes({1, 2, 9, 4}), false},
      {"fewer bytes", bytes({1, 2}), true},
      {"nothing", {}, true},
  };
  for (const Case& c : cases) {
    buffer.replace(c.contents);
    EXPECT_EQ(buffer.dirty(), c.dirty) << c.what;
    buffer.upload_if_dirty();
  }
}

// The bytes the GPU holds for buffer `id`, read back.
std::vector<std::byte> on_gpu(std::uint32_t id) {
  GLint size = 0;
  glGetNamedBufferParameteriv(id, GL_BUFFER_SIZE, &size);
  std::vector<std::byte> out(static_cast<std::size_t>(size));
  glGetNamedBufferSubData(id, 0, size, out.data());
  return out;
}

TEST_F(StorageBuffers, TheGpuHoldsTheLatestBytesPaddedToSixteen) {
  StorageBuffer buffer = StorageBuffer::create();
  const struct Case {
    const char* what;
    std::vector<std::byte> contents;
    std::vector<std::byte> held;
  } cases[] = {
      {"nothing yet", {}, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"a short record", bytes({7, 8}), bytes({7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"twenty bytes",
       bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}),
       bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})},
      // The case fresh storage is for: as many bytes as the GPU holds.
      {"other bytes of the same size",
       bytes({20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}),
       bytes({20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1})},
      {"short again", bytes({5}), bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    buffer.replace(c.contents);
    buffer.upload_if_dirty();
    EXPECT_EQ(on_gpu(buffer.id()), c.held) << c.what;
  }
}

TEST_F(StorageBuffers, AUniformBufferSetAgainHoldsTheNewBytes) {
  UniformBuffer buffer = UniformBuffer::create(bytes({1, 2, 3, 4}));
  EXPECT_EQ(on_gpu(buffer.id()), bytes({1, 2, 3, 4}));
  buffer.set(bytes({9, 8, 7, 6}));
  EXPECT_EQ(on_gpu(buffer.id()), bytes({9, 8, 7, 6}));
}

}  // namespace
