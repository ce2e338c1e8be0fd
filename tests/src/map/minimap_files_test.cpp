// The minimap cache files: the bytes of a chunk both ways, the names the
// cache accepts, the load at start, and the writing of changed chunks every
// 5 s of game time, at the end of a session and when the program exits,
// including a write that fails and is made again.
#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <engine/app/exit.hpp>

#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "map/minimap.hpp"
#include "map/session.hpp"
#include "src/map/map_app.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace {

using map::minimap::ChunkKey;
using map::minimap::decode_chunk;
using map::minimap::encode_chunk;
using map::minimap::MinimapChunk;
using map::minimap::MinimapData;
using map::minimap::MinimapTile;
using map_tests::Position;
using map_tests::tile;
using namespace map_tests::ids;
using namespace std::chrono_literals;

constexpr auto kWriterLimit = 10s;

// A cell takes two bytes, colour then speed, so a chunk of 4096 cells is 8192 bytes whatever it
// holds. An unseen cell gets the speed byte 0xff: cell 1 keeps its colour 9, but its speed 7 is
// lost.
TEST(ChunkFiles, EncodingKnownAndUnseenCells) {
  MinimapChunk chunk;
  chunk.cells[0] = {true, 100, 12};
  chunk.cells[1] = {false, 7, 9};
  chunk.cells[4095] = {true, 0, 3};
  const std::string bytes = encode_chunk(chunk);
  ASSERT_EQ(bytes.size(), 8192U);
  // The length is given because the text holds a zero byte, where a plain literal would end.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x0c\x64\x09\xff\x00\xff", 6));
  // The last cell starts at byte 2 * 4095 = 8190. Its speed 0 is a real value, distinct from the
  // unseen mark.
  EXPECT_EQ(bytes.substr(8190), std::string("\x03\x00", 2));
}

// Only whole two-byte records count, so 8191 bytes give 4095 cells and the odd byte is dropped.
// Past 8192 bytes the rest is ignored. Cells without a record stay unseen.
TEST(ChunkFiles, DecodingFilesOfAnyLength) {
  struct Case {
    std::size_t length;
    std::size_t filled;  // cells read from the file
  };
  const Case cases[] = {{0, 0}, {1, 0}, {100, 50}, {8191, 4095}, {8192, 4096}, {9000, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // Every record says: colour 5, speed 9.
    std::string bytes;
    for (std::size_t i = 0; i < c.length; ++i) bytes.push_back(i % 2 == 0 ? '\x05' : '\x09');
    const MinimapChunk chunk = decode_chunk(bytes);
    // A decoded chunk still has to be drawn but holds nothing new to save, so it starts with
    // redraw set and dirty clear.
    EXPECT_TRUE(chunk.redraw);
    EXPECT_FALSE(chunk.dirty);
    for (std::size_t i = 0; i < map::minimap::kChunkCells; ++i) {
      const MinimapTile want = i < c.filled ? MinimapTile{true, 9, 5} : MinimapTile{};
      ASSERT_EQ(chunk.cells[i], want) << "cell " << i;
    }
  }
}

// Speed byte 255 is the unseen mark, which leaves 254 as the highest speed a seen cell can be read
// with. The unseen cell still keeps both its bytes, colour 7 and speed 255.
TEST(ChunkFiles, SpeedByteMeanings) {
  const MinimapChunk chunk = decode_chunk(std::string("\x07\xff\x08\x00\x09\xfe", 6));
  EXPECT_EQ(chunk.cells[0], (MinimapTile{false, 255, 7}));
  EXPECT_EQ(chunk.cells[1], (MinimapTile{true, 0, 8}));
  EXPECT_EQ(chunk.cells[2], (MinimapTile{true, 254, 9}));
  // A cell read as unseen is written back as unseen.
  EXPECT_EQ(encode_chunk(chunk).substr(0, 6), std::string("\x07\xff\x08\x00\x09\xfe", 6));
}

TEST(ChunkFiles, FileNames) {
  using XY = std::optional<std::pair<std::uint16_t, std::uint16_t>>;
  // Both numbers must fit 16 bits: 65535 does, 70000 does not. One leading plus and leading zeros
  // are accepted, so several names can mean the same chunk. The ending is case-sensitive but may
  // be repeated. A missing or third number, a minus or a space rejects the name.
  const std::pair<const char*, XY> cases[] = {
      {"15_31.bin", XY{{15, 31}}},
      {"15_31.bin.bin", XY{{15, 31}}},
      {"+15_31.bin", XY{{15, 31}}},
      {"015_31.bin", XY{{15, 31}}},
      {"0_65535.bin", XY{{0, 65535}}},
      {"15_31_2.bin", XY{}},
      {"-1_3.bin", XY{}},
      {"70000_1.bin", XY{}},
      {"15_31.BIN", XY{}},
      {"15_31.txt", XY{}},
      {".bin", XY{}},
      {"15.bin", XY{}},
      {"_31.bin", XY{}},
      {"++15_31.bin", XY{}},
      {"1 5_31.bin", XY{}},
  };
  for (const auto& [name, want] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(map::minimap::parse_chunk_file_name(name), want);
  }
  EXPECT_EQ(map::minimap::parse_number<std::uint8_t>("255"), 255);
  EXPECT_EQ(map::minimap::parse_number<std::uint8_t>("300"), std::nullopt);
  EXPECT_EQ(map::minimap::parse_number<std::uint8_t>("+07"), 7);
  EXPECT_EQ(map::minimap::parse_number<std::uint8_t>("+"), std::nullopt);
  EXPECT_EQ(map::minimap::chunk_path("/m", {15, 31, 7}), std::filesystem::path("/m/7/15_31.bin"));
}

// A game whose cache folder is filled before the start.
struct CacheOnDisk : map_tests::MapApp {
  // One usable file among entries the load must pass over: a wrong ending, a folder number above
  // 255, a folder that is no number, and a plain file in the place of a folder.
  static void fill(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "7");
    std::filesystem::create_directories(folder / "300");
    std::filesystem::create_directories(folder / "x");
    support::write_file(folder / "7" / "15_31.bin", std::string("\x0c\x64", 2));
    support::write_file(folder / "7" / "1_1.txt", "xx");
    support::write_file(folder / "300" / "1_1.bin", "\x01\x02");
    support::write_file(folder / "x" / "2_2.bin", "\x01\x02");
    support::write_file(folder / "8", "a file where a floor folder would be");
  }
};

// Members are destroyed in reverse order, so the temp folder, declared first, outlives the app
// that points into it. Tests fill the folder before they call start().
struct LoadedCache : testing::Test {
  support::TempDir data;
  engine::testing::TestApp t;
  support::LogCapture log;

  void start() {
    t.app().init_state(core::GameState::LoginScreen);
    t.insert_resource(map::minimap::MinimapFolder{data.path() / "minimap"});
    t.app().add_plugin<map::MapPlugin>();
    t.step();
  }
  MinimapData& minimap() { return t.world().res_mut<MinimapData>().bypass(); }
};

TEST_F(LoadedCache, ReadsEveryChunkFileAndSkipsTheRestSilently) {
  const auto folder = data.path() / "minimap";
  CacheOnDisk::fill(folder);
  // The folder name is parsed as a number as well, so "07" is floor 7 and its file joins the
  // chunks read from folder "7".
  std::filesystem::create_directories(folder / "07");
  support::write_file(folder / "07" / "3_4.bin.bin", std::string("\x01\x00", 2));
  start();
  EXPECT_EQ(minimap().chunks.size(), 2U);
  const auto& chunk = minimap().chunks.at({15, 31, 7});
  EXPECT_EQ(chunk.cells[0], (MinimapTile{true, 100, 12}));
  EXPECT_EQ(chunk.cells[1], MinimapTile{});
  EXPECT_FALSE(chunk.dirty);
  EXPECT_TRUE(chunk.redraw);
  EXPECT_EQ(minimap().chunks.at({3, 4, 7}).cells[0], (MinimapTile{true, 0, 1}));
  EXPECT_EQ(log.all(), "");
  // Nothing changed since: a save hands nothing to the writer.
  EXPECT_EQ(map::minimap::flush_dirty_chunks(t.world()), 0U);
}

TEST_F(LoadedCache, AMissingFolderGivesNoChunksAndNoLog) {
  start();
  EXPECT_TRUE(minimap().chunks.empty());
  EXPECT_EQ(log.all(), "");
}

struct Saving : map_tests::MapApp {
  std::filesystem::path folder() { return data.path() / "minimap"; }
  // ASSERT leaves only this helper, not the test that called it. A time-out is still reported as a
  // failure, but the test goes on.
  void wait_for_writer() {
    ASSERT_TRUE(world().res<map::minimap::ChunkWriter>().wait_idle(kWriterLimit))
        << "the writer did not finish";
  }
  bool exists(const std::string& name) { return std::filesystem::exists(folder() / name); }
};

TEST_F(Saving, EveryFiveSecondsOfGameTimeTheChangedChunkIsWrittenWhole) {
  // The tile falls in chunk 1000 / 64 = 15, 2000 / 64 = 31, with 40 and 16 left over, so its cell
  // is 16 * 64 + 40 = 1064.
  ASSERT_TRUE(apply(tile({kGrass}), {1000, 2000, 7}));
  t.step_for(4900ms);
  // Without this wait the check below could pass just because a write was still under way.
  wait_for_writer();
  EXPECT_FALSE(exists("7/15_31.bin"));
  t.step_for(200ms);
  wait_for_writer();
  ASSERT_TRUE(exists("7/15_31.bin"));
  const std::string bytes = support::read_file(folder() / "7/15_31.bin");
  ASSERT_EQ(bytes.size(), 8192U);
  EXPECT_EQ(bytes.substr(2 * 1064, 2), std::string("\x18\x96", 2));  // colour 24, speed 150
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x00\xff", 2));
  // Saving clears only the save mark. The redraw mark is for the drawing code and has to outlive
  // the save.
  EXPECT_FALSE(minimap().chunks.at({15, 31, 7}).dirty);
  EXPECT_TRUE(minimap().chunks.at({15, 31, 7}).redraw);

  // Only changed chunks are written again.
  std::filesystem::remove(folder() / "7/15_31.bin");
  ASSERT_TRUE(apply(tile({kGrass}), {0, 0, 6}));
  t.step_for(5s);
  wait_for_writer();
  EXPECT_TRUE(exists("6/0_0.bin"));
  // The test deleted this file, so its absence shows that the unchanged chunk was not written
  // again.
  EXPECT_FALSE(exists("7/15_31.bin"));
}

TEST_F(Saving, AFailedWriteIsLoggedAndMadeAgainAtTheNextSave) {
  support::LogCapture log;
  std::filesystem::create_directories(folder());
  // A file where the floor's folder belongs: the write cannot succeed.
  support::write_file(folder() / "7", "in the way");
  ASSERT_TRUE(apply(tile({kGrass}), {1000, 2000, 7}));
  t.step_for(5s);
  wait_for_writer();
  const auto warnings = log.texts("map::minimap", spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 2U);
  // The folder first, then the file it kept from being written.
  EXPECT_TRUE(warnings[0].starts_with(
      fmt::format("minimap: failed to create dir {:?}: ", (folder() / "7").string())))
      << warnings[0];
  EXPECT_TRUE(warnings[1].starts_with(
      fmt::format("minimap: failed to write {:?}: ", (folder() / "7/15_31.bin").string())))
      << warnings[1];

  // With the obstacle gone and no tile applied since, the file can only come from the failed chunk
  // being saved again.
  std::filesystem::remove(folder() / "7");
  t.step_for(5s);
  wait_for_writer();
  EXPECT_TRUE(exists("7/15_31.bin"));
  EXPECT_EQ(log.texts("map::minimap", spdlog::level::warn).size(), 2U);
}

TEST_F(Saving, LeavingTheGameWritesTheChangedChunksAndKeepsWhatIsNotTheSessions) {
  ASSERT_TRUE(apply(tile({kGrass}), {1000, 2000, 7}));
  world().insert_resource(map::viewport::ViewportCenter{Position{1000, 2000, 7}});
  world().insert_resource(map::draw_order::DrawOrigin{992, 1994, 7});
  const auto floors = world().res<map::floors::FloorEntities>().floors;
  // 2 s is short of the 5 s save, so the file can only come from leaving the game.
  t.step_for(2s);
  world().res_mut<engine::NextState<core::GameState>>().edit().set(core::GameState::LoginScreen);
  t.step();
  wait_for_writer();
  EXPECT_TRUE(exists("7/15_31.bin"));
  // The map's tiles and the view centre belong to the session and go with it. The minimap cells,
  // the draw origin and the floor entities stay.
  EXPECT_TRUE(map().tiles.empty());
  EXPECT_EQ(center(), std::nullopt);
  EXPECT_EQ(minimap().get_tile({1000, 2000, 7}), (MinimapTile{true, 150, 24}));
  EXPECT_EQ(world().res<map::draw_order::DrawOrigin>(),
            (map::draw_order::DrawOrigin{992, 1994, 7}));
  EXPECT_EQ(world().res<map::floors::FloorEntities>().floors, floors);
  // The save timer starts over: 2 s of the last game do not count.
  EXPECT_EQ(world().res<map::minimap::SaveTimer>().timer.elapsed(), engine::Nanos{0});
}

TEST_F(Saving, AnExitRequestWritesTheChangedChunks) {
  ASSERT_TRUE(apply(tile({kGrass}), {1000, 2000, 7}));
  t.send(engine::AppExit{0});
  t.step();
  wait_for_writer();
  EXPECT_TRUE(exists("7/15_31.bin"));
}

// Ten batches go to the same path, each one letter repeated over a full chunk's length. If they
// were written out of order, a letter other than the last could be left in the file.
TEST(ChunkWriter, WritesBatchesInTheOrderTheyCame) {
  support::TempDir dir;
  const map::minimap::ChunkWriter writer;
  for (char c = 'a'; c <= 'j'; ++c)
    writer.write({{ChunkKey{0, 0, 7}, dir.path() / "7/0_0.bin", std::string(8192, c)}});
  ASSERT_TRUE(writer.wait_idle(kWriterLimit));
  EXPECT_EQ(support::read_file(dir.path() / "7/0_0.bin"), std::string(8192, 'j'));
  EXPECT_TRUE(writer.take_failed().empty());
}

}  // namespace
