// Storage buffers under a real GL context: their contents go to the GPU
// again only once they changed.
#include "support/gl_test.hpp"

#include <cstddef>
#include <vector>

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

}  // namespace
