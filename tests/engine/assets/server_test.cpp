/*
 * Drives an asset server against files that a test puts into its own folder. The usual path is
 * that load() hands out a handle in state Loading, poll_until() polls until a condition holds and
 * gives back the poll reports, and load_state() and get() then show the outcome. The reports name
 * the handles that finished loading and the ids that were freed, and the two helpers below search
 * them. Dropping the last handle takes effect at the next poll(), so tests of release poll once
 * more before they look.
 */
#include <engine/assets/server.hpp>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asset_folder.hpp"

namespace {

using asset_tests::AssetFolder;
using asset_tests::CapturedLog;
using asset_tests::poll_until;
using asset_tests::solid_png;
using engine::assets::AssetId;
using engine::assets::AssetServer;
using engine::assets::FontData;
using engine::assets::Handle;
using engine::assets::Image;
using engine::assets::ImageSettings;
using engine::assets::LoadState;
using engine::assets::PollReport;
using engine::assets::ShaderSource;

// How often `handle` was announced as loaded over `reports`.
template <class T>
long announced(const std::vector<PollReport>& reports, const Handle<T>& handle) {
  // The sum runs over all reports, so a handle announced by two different polls counts as 2. That
  // lets a test for exactly 1 catch a repeated announcement as well as a missing one.
  long count = 0;
  for (const auto& report : reports)
    count += std::ranges::count(report.template loaded<T>(), handle);
  return count;
}

// Takes the id and not a handle, because a handle kept for the check would itself keep the asset
// from being freed.
bool freed(const std::vector<PollReport>& reports, AssetId id) {
  return std::ranges::any_of(
      reports, [&](const PollReport& r) { return std::ranges::count(r.freed(), id) > 0; });
}

TEST(AssetServer, LoadsAnImageInTheBackground) {
  AssetFolder folder;
  folder.put("ui/red.png", solid_png(3, 2, {255, 0, 0, 255}));
  AssetServer server(folder.root);

  const Handle<Image> handle = server.load<Image>("ui/red.png");
  // Only poll() changes states, so nothing is there before it.
  EXPECT_EQ(server.load_state(handle), LoadState::Loading);
  // get() gives null for a handle that is still loading, so callers have to test the pointer.
  EXPECT_EQ(server.get(handle), nullptr);

  // A failed load ends this wait as well, and the assertion below then reports the state it ended
  // in.
  const auto reports =
      poll_until(server, [&] { return server.load_state(handle) != LoadState::Loading; });
  ASSERT_EQ(server.load_state(handle), LoadState::Loaded);
  const Image* image = server.get(handle);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 3u);
  EXPECT_EQ(image->height(), 2u);
  // The first byte is the red channel of the first pixel, 255 from the colour {255, 0, 0, 255}.
  EXPECT_EQ(image->pixels()[0], 255);
  // No settings were passed, so this is the default; the test of GPU-only images passes false
  // instead.
  EXPECT_TRUE(image->keep_cpu_copy());
  EXPECT_EQ(announced(reports, handle), 1);
}

TEST(AssetServer, LoadsFontAndShaderFilesAsTheyAre) {
  AssetFolder folder;
  // The length must be given: the bytes start with a NUL, and without the 8 the string would be
  // built up to that NUL and come out empty.
  const std::string font_bytes("\0\1\0\0ttf\xff", 8);
  // The characters outside ASCII take several bytes each, so the comparison below would notice a
  // text that was re-encoded or cut.
  const std::string shader_text = "#version 430\n// ünïcode stays\nvoid main() {}\n";
  folder.put("font.ttf", font_bytes);
  folder.put("items.glsl", shader_text);
  AssetServer server(folder.root);

  const auto font = server.load<FontData>("font.ttf");
  const auto shader = server.load<ShaderSource>("items.glsl");
  // The two loads may finish in different polls, so the wait is for both, and the counts below
  // search the reports of all those polls.
  const auto reports = poll_until(server, [&] { return server.get(font) && server.get(shader); });
  ASSERT_NE(server.get(font), nullptr);
  ASSERT_NE(server.get(shader), nullptr);
  EXPECT_EQ(server.get(font)->bytes,
            std::vector<std::uint8_t>(font_bytes.begin(), font_bytes.end()));
  EXPECT_EQ(server.get(shader)->text, shader_text);
  EXPECT_EQ(announced(reports, font), 1);
  EXPECT_EQ(announced(reports, shader), 1);
}

TEST(AssetServer, OnePathIsOneAsset) {
  AssetFolder folder;
  folder.put("ui/a.png", solid_png(1, 1, {1, 2, 3, 4}));
  AssetServer server(folder.root);

  const auto first = server.load<Image>("ui/a.png");
  // The "." step is dropped before the path is looked up, so this spelling finds the asset of the
  // first load.
  const auto second = server.load<Image>("ui/./a.png");
  const AssetServer copy = server;  // copies share the assets
  // This server object is gone at the end of the statement, yet its handle stays valid because the
  // assets belong to all copies together.
  const auto third = AssetServer(copy).load<Image>("ui/a.png");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, third);
  // 0 is the id of an empty handle, so a real asset must never get it.
  EXPECT_NE(first.id(), 0u);
  // The same file read as another kind is another asset.
  const auto as_font = server.load<FontData>("ui/a.png");
  EXPECT_NE(as_font.id(), first.id());

  const auto reports = poll_until(server, [&] { return server.get(first) && server.get(as_font); });
  // These compare addresses, not pixels: the three handles lead to one stored image.
  EXPECT_EQ(server.get(first), server.get(second));
  EXPECT_EQ(server.get(first), server.get(third));
  EXPECT_EQ(announced(reports, first), 1) << "a second load of a path must not read it again";
}

TEST(AssetServer, ReleasingTheLastHandleFreesAndALaterLoadReadsAgain) {
  AssetFolder folder;
  folder.put("sheet.png", solid_png(2, 2, {9, 9, 9, 255}));
  AssetServer server(folder.root);

  auto handle = server.load<Image>("sheet.png");
  poll_until(server, [&] { return server.get(handle) != nullptr; });
  // The id is noted now, since the handle is about to be emptied and could no longer tell it.
  const AssetId first_id = handle.id();

  // The second handle sits in an optional so that the test can drop it at a chosen moment.
  std::optional<Handle<Image>> extra = handle;
  handle = {};
  EXPECT_FALSE(freed({server.poll()}, first_id)) << "another handle still holds it";
  extra.reset();
  // The release shows up in the first poll after the last handle is gone.
  EXPECT_TRUE(freed({server.poll()}, first_id));

  // The file changed meanwhile: a fresh load must see the new content.
  folder.put("sheet.png", solid_png(4, 1, {9, 9, 9, 255}));
  // The path is the same but its old asset has been freed, so this load starts over under a new
  // id. A width of 4 instead of 2 then proves that the file was read again.
  handle = server.load<Image>("sheet.png");
  EXPECT_NE(handle.id(), first_id);
  EXPECT_EQ(server.load_state(handle), LoadState::Loading);
  poll_until(server, [&] { return server.get(handle) != nullptr; });
  EXPECT_EQ(server.get(handle)->width(), 4u);

  // A load abandoned before it finished is forgotten as well.
  const AssetId abandoned = server.load<Image>("ui/never.png").id();
  // The temporary handle died at the end of the statement above, so a single poll is enough to
  // report the id, whether or not the load had already failed on the missing file.
  EXPECT_TRUE(freed({server.poll()}, abandoned));
}

TEST(AssetServer, PollNeverWaitsForALoad) {
  AssetFolder folder;
  folder.put("a.png", solid_png(1, 1, {1, 1, 1, 1}));
  AssetServer server(folder.root);

  // Occupy every I/O worker so that the load cannot even start.
  // The latches are shared with the jobs, which may still be waking when the
  // test ends; the guard opens the gate exactly once, also on an early exit.
  auto& pool = engine::IoTaskPool::get();
  auto release = std::make_shared<std::latch>(1);
  // One count for each worker, so waiting on it ends only when all of them are inside a blocking
  // job.
  auto busy = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(pool.thread_count()));
  for (std::size_t i = 0; i < pool.thread_count(); ++i) {
    // The latches are captured by value; each job thereby owns a share and can still touch them
    // after the test function has returned.
    pool.spawn([release, busy] {
          busy->count_down();
          release->wait();
        })
        .detach();
  }
  // A latch must not be counted below zero, so `opened` lets only the first call through. The
  // guard is declared after the server and is therefore destroyed before it, which frees the
  // workers before the server goes away.
  struct Release {
    std::shared_ptr<std::latch> latch;
    bool opened = false;
    void open() {
      if (!std::exchange(opened, true)) latch->count_down();
    }
    ~Release() { open(); }
  } guard{release};
  // Without this wait a worker that had not yet picked up its blocking job could run the load
  // first, and the checks below would depend on timing.
  busy->wait();

  const auto handle = server.load<Image>("a.png");
  // With every worker blocked the load cannot progress, so a poll() that waited for it would hang
  // here instead of returning an empty report.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(server.poll().loaded<Image>().empty());
    EXPECT_EQ(server.load_state(handle), LoadState::Loading);
  }
  guard.open();
  poll_until(server, [&] { return server.load_state(handle) == LoadState::Loaded; });
}

TEST(AssetServer, FailedLoadsAreLoggedAndLeaveTheHandleEmpty) {
  AssetFolder folder;
  folder.put("ui/text.png", "just some text");
  const auto good = solid_png(2, 2, {1, 2, 3, 4});
  // 40 bytes hold the 8 byte signature and the 25 byte header chunk of a PNG, so the file is
  // recognised as one and fails only when its data is decoded.
  folder.put("ui/cut.png", std::vector<std::uint8_t>(good.begin(), good.begin() + 40));
  const std::string outside = folder.outside.string();

  struct Case {
    std::string path;
    // True where the path alone decides: the handle is Failed as soon as load() returns. False
    // where the file has to be looked at, so the failure appears only after a poll.
    bool refused_at_once;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"ui/missing.png", false, "no such file"},
      {"ui/text.png", false, "not a PNG image"},
      {"ui/cut.png", false, "the PNG image cannot be decoded"},
      {"ui", false, "the file cannot be read"},
      {"../outside.png", true, "the path is absolute or leaves the asset folder"},
      {"ui/../../outside.png", true, "the path is absolute or leaves the asset folder"},
      {outside, true, "the path is absolute or leaves the asset folder"},
      {"", true, "the path is empty or holds a NUL character"},
  };
  for (const auto& c : cases) {
    // A fresh log and server for each case keep the lines apart, so the check at the end can
    // demand exactly one line.
    CapturedLog log;
    AssetServer server(folder.root);
    const auto handle = server.load<Image>(c.path);
    EXPECT_EQ(server.load_state(handle) == LoadState::Failed, c.refused_at_once) << c.path;
    const auto reports =
        poll_until(server, [&] { return server.load_state(handle) != LoadState::Loading; });
    EXPECT_EQ(server.load_state(handle), LoadState::Failed) << c.path;
    EXPECT_EQ(server.get(handle), nullptr) << c.path;
    EXPECT_EQ(announced(reports, handle), 0) << c.path;
    // The path is logged as the caller wrote it, as in: error failed to load image "ui/cut.png":
    // the PNG image cannot be decoded.
    EXPECT_THAT(log.lines(), testing::ElementsAre("error failed to load image \"" + c.path +
                                                  "\": " + c.message));
  }
}

TEST(AssetServer, GpuOnlyImagesComeFromTheFirstLoadsSettings) {
  AssetFolder folder;
  std::filesystem::create_directories(folder.root / "sheets");
  folder.put("sheets/a.png", solid_png(2, 2, {1, 2, 3, 4}));
  AssetServer server(folder.root);

  const auto gpu_only = server.load<Image>("sheets/a.png", ImageSettings{.keep_cpu_copy = false});
  // This load asks for the default settings, but the path already has an asset, so it gets that
  // one and the settings of the first load stand.
  const auto again = server.load<Image>("sheets/a.png");
  poll_until(server, [&] { return server.get(gpu_only) != nullptr; });
  EXPECT_EQ(again, gpu_only);
  Image* image = server.get_mut(gpu_only);
  EXPECT_FALSE(image->keep_cpu_copy());
  EXPECT_TRUE(image->release_cpu_pixels());
  // Read through the other handle: both share one image, so the pixels released above are gone for
  // it too.
  EXPECT_FALSE(server.get(again)->has_cpu_pixels());
}

TEST(AssetServer, AddedAssetsAreThereAtOnce) {
  // The folder need not exist, because added assets come from memory and no file is read.
  AssetServer server("/nonexistent-asset-folder");
  const Handle<Image> empty;
  EXPECT_EQ(server.load_state(empty), LoadState::NotLoaded);
  EXPECT_EQ(server.get(empty), nullptr);
  EXPECT_EQ(empty.id(), 0u);

  auto minimap = server.add(Image::filled(4, 4, {0, 0, 0, 255}));
  EXPECT_EQ(server.load_state(minimap), LoadState::Loaded);
  // The generation is taken before the write; asking for mutable pixels raises it, which is how a
  // user of the image can tell that its content changed.
  const auto generation = server.get(minimap)->generation();
  server.get_mut(minimap)->pixels_mut()[0] = 200;
  EXPECT_EQ(server.get(minimap)->pixels()[0], 200);
  EXPECT_GT(server.get(minimap)->generation(), generation);
  EXPECT_NE(server.add(Image::filled(1, 1, {})), minimap) << "every added asset is its own";

  const AssetId id = minimap.id();
  // Added assets follow the same rule as loaded ones: the last handle frees them at the next poll.
  minimap = {};
  EXPECT_TRUE(freed({server.poll()}, id));
}

TEST(AssetServer, HandlesOutliveTheServer) {
  AssetFolder folder;
  folder.put("a.png", solid_png(1, 1, {1, 1, 1, 1}));
  Handle<Image> loaded;
  Handle<Image> in_flight;
  {
    AssetServer server(folder.root);
    loaded = server.load<Image>("a.png");
    poll_until(server, [&] { return server.get(loaded) != nullptr; });
    // No poll follows on this server, so the load is still in flight when the server is destroyed
    // at the end of the block.
    in_flight = server.load<Image>("ui/b.png");
  }
  // The asset stays readable through another server's accessors, and
  // dropping the handles afterwards must not reach the gone server.
  AssetServer other(folder.root);
  EXPECT_EQ(other.load_state(loaded), LoadState::Loaded);
  // The state travels with the handle. With its server gone nothing will finish this load, so it
  // stays Loading.
  EXPECT_EQ(other.load_state(in_flight), LoadState::Loading);
  loaded = {};
  in_flight = {};
}

}  // namespace
