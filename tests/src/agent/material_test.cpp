// The creature record's bytes as the shader reads them, the uniform block of
// the material, and the upload of the shared record buffer: only when a
// record changed, 64 bytes per slot with the padding zero.
#include "agent/material.hpp"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>

#include "agent/instancing.hpp"
#include "support/record_bytes.hpp"

namespace {

using agent::instancing::LoadedMaterials;
using agent::material::AgentInstance;
using agent::material::AgentInstances;
using test_support::le32;

// The values differ from field to field, so that two swapped fields change the bytes. 0x01020304
// also exposes the byte order within a word.
AgentInstance sample() {
  AgentInstance r;
  r.sprite_ids = {1, 2, 3, 4, 0x01020304, 6};
  r.layer_count = 5;
  // The first colour goes into the lowest byte: 10, 20, 30, 40 become 0x281E140A.
  r.outfit_colors = agent::material::pack_colors({10, 20, 30, 40});
  r.bounds = {1.0F, 2.0F, 32.0F, -0.5F};
  r.shift = {16.0F, -16.0F};
  r.hovered = 1;
  return r;
}

// f32 bit patterns: 1.0, 2.0, 32.0, -0.5, 16.0, -16.0.
const std::vector<std::byte> kSampleBytes =
    le32({1, 2, 3, 4, 0x01020304, 6, 5, 0x281E140A, 0x3F800000, 0x40000000, 0x42000000, 0xBF000000,
          0x41800000, 0xC1800000, 1});

// The record is fifteen 32-bit words, 60 bytes: six ids, the layer count, the colours, four
// bounds, two shifts and the hover flag. A reordered or widened field breaks the match with the
// shader.
TEST(AgentInstance, BytesAreTheShadersRecord) {
  const AgentInstance r = sample();
  const auto bytes = test_support::bytes_of(r);
  EXPECT_EQ(bytes, kSampleBytes);
}

TEST(AgentMaterial, UniformBlockIsGridThenTheThreeConstantsPadded) {
  agent::material::AgentMaterial m;
  m.grid = {8.0F, 8.0F};
  // 8.0, 8.0, 0.08, 0.1, 1.0, then four zero bytes.
  EXPECT_EQ(m.params_bytes(),
            le32({0x41000000, 0x41000000, 0x3DA3D70A, 0x3DCCCCCD, 0x3F800000, 0}));
  const auto material = m.to_material2d();
  EXPECT_EQ(material.shader, "shaders/agent.glsl");
  // An ASSERT, because the next line indexes the list.
  ASSERT_EQ(material.storage.size(), 1U);
  EXPECT_EQ(material.storage[0].block, "AgentInstances");
  ASSERT_EQ(material.uniforms.size(), 1U);
  EXPECT_EQ(material.uniforms[0].name, "AgentParams");
}

// Holds just the records and the material resources, so a test decides itself when an upload
// happens.
struct Upload : testing::Test {
  engine::World world;
  Upload() {
    world.insert_resource(AgentInstances{});
    agent::instancing::LoadedMaterials::setup(world);
  }
  AgentInstances& records() { return world.res_mut<AgentInstances>().bypass(); }
  const std::vector<std::byte>& buffer() {
    return world.res<LoadedMaterials>().buffer.get()->bytes;
  }
  void upload() { agent::instancing::LoadedMaterials::upload(world); }
};

TEST_F(Upload, NothingSpawnedKeepsTheSingleZeroByte) {
  // The records are still clean, so the upload leaves the buffer's initial content in place.
  upload();
  EXPECT_EQ(buffer(), std::vector<std::byte>(1, std::byte{0}));
  EXPECT_TRUE(world.res<LoadedMaterials>().groups.empty());
}

TEST_F(Upload, OneRecordIs64BytesWithZeroPadding) {
  const auto slot = records().allocate();
  records().update(slot, sample());
  upload();
  auto want = kSampleBytes;
  want.resize(64, std::byte{0});
  EXPECT_EQ(buffer(), want);
  // The upload clears the mark; otherwise the buffer would be sent again in each frame.
  EXPECT_FALSE(world.res<AgentInstances>().dirty());
}

TEST_F(Upload, DirtyWithoutRecordsGives64ZeroBytes) {
  // A fresh slot marks dirty; releasing it leaves one zero record.
  records().release(records().allocate());
  upload();
  EXPECT_EQ(buffer(), std::vector<std::byte>(64, std::byte{0}));
}

TEST_F(Upload, CleanRecordsAreNotUploadedAgain) {
  const auto slot = records().allocate();
  upload();
  const auto generation = world.res<LoadedMaterials>().buffer.generation();
  // A fresh slot already holds a default record, so writing one again compares equal.
  records().update(slot, AgentInstance{});  // same bytes: stays clean
  upload();
  EXPECT_EQ(world.res<LoadedMaterials>().buffer.generation(), generation);
}

TEST_F(Upload, ARemovedCreaturesRecordStaysUntilItsSlotIsReused) {
  const auto a = records().allocate();
  records().update(a, sample());
  const auto b = records().allocate();
  records().release(a);
  upload();
  // Releasing a slot does not shorten the list: two slots of 64 bytes stay, though only one is in
  // use. The ASSERT guards the 60-byte range read next.
  ASSERT_EQ(buffer().size(), 128U);
  EXPECT_EQ(std::vector<std::byte>(buffer().begin(), buffer().begin() + 60), kSampleBytes);
  // A freed slot is handed out before the list grows.
  EXPECT_EQ(records().allocate().index, a.index);
  (void)b;
}

}  // namespace
