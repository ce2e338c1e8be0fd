/*
 * Turns minimap chunks into cache files and back, with the writing done off the caller's thread.
 * At start `load_from_disk` walks the floor folders and decodes each well-named file into a chunk.
 * Later the save timer or an exit message leads to `flush_dirty_chunks`, which encodes the dirty
 * chunks and queues them in the `ChunkWriter`. Its shared `State` lets one job at a time drain the
 * queue; keys that failed wait there until the next flush marks their chunks dirty again. The job
 * sees only encoded copies, never the live chunks.
 */
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>

#include <engine/ecs/world.hpp>
#include <engine/tasks/task_pool.hpp>
#include <engine/time/time.hpp>

#include "game_ui/files.hpp"
#include "logging.hpp"
#include "map/minimap.hpp"
#include "network/debug_form.hpp"

namespace map::minimap {

namespace {

constexpr std::string_view kTarget = "map::minimap";
constexpr std::string_view kExtension = ".bin";
// Stands in the speed byte of a cell that is not known, so a known cell with speed 0 stays
// distinct from it.
constexpr std::uint8_t kUnseen = 255;

// Reads at most the bytes a chunk file can use; anything past them is
// ignored by the decoding anyway.
std::optional<std::string> read_chunk_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kChunkFileBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  // A short file sets the stream's eof and fail bits but not bad, so it is kept and cut to the
  // bytes really read.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Every entry of `folder`; nothing when it cannot be listed. An entry that
// cannot be read ends the listing there.
std::vector<std::filesystem::directory_entry> entries_of(const std::filesystem::path& folder) {
  std::vector<std::filesystem::directory_entry> out;
  std::error_code error;
  // With an error code the iterator does not throw: a missing folder, or a plain file where a
  // floor folder is expected, gives an empty list.
  std::filesystem::directory_iterator it(folder, error);
  if (error) return out;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    out.push_back(*it);
  }
  return out;
}

// A floor's folder that cannot be made is named in a line of its own, before
// the line of the file it kept from being written.
void write_files(const std::vector<ChunkFile>& files, std::vector<ChunkKey>& failed) {
  const auto log = logging::logger(kTarget);
  for (const auto& file : files) {
    // A fresh error for each file, so one failure neither stops the others nor marks them as
    // failed.
    std::error_code error;
    const auto folder = file.path.parent_path();
    std::filesystem::create_directories(folder, error);
    if (error) {
      log->warn("minimap: failed to create dir {}: {}", network::debug_quoted(folder.string()),
                error.message());
    } else if (auto written = game_ui::files::write_atomically(file.path, file.bytes); !written) {
      error = written.error();
    }
    if (error) {
      log->warn("minimap: failed to write {}: {}", network::debug_quoted(file.path.string()),
                error.message());
      failed.push_back(file.key);
    }
  }
}

}  // namespace

// The queue and its job, shared by all copies of the writer and the job itself. `mutex` guards
// every field; `running` is true from the `write` that starts a job until `drain` finds the queue
// empty.
struct ChunkWriter::State {
  std::mutex mutex;
  std::condition_variable idle;
  std::deque<std::vector<ChunkFile>> batches;
  std::vector<ChunkKey> failed;
  bool running = false;

  // The writing job: takes batch after batch until none is left.
  void drain() {
    std::unique_lock lock(mutex);
    while (!batches.empty()) {
      auto batch = std::move(batches.front());
      batches.pop_front();
      // Unlocked during the disk work, so `write` and `take_failed` need not wait for it; locked
      // again before the queue is looked at.
      lock.unlock();
      std::vector<ChunkKey> lost;
      write_files(batch, lost);
      lock.lock();
      failed.insert(failed.end(), lost.begin(), lost.end());
    }
    // Cleared under the same lock that saw the queue empty. With a gap between the two, a batch
    // queued there would find `running` true and be left without a job.
    running = false;
    idle.notify_all();
  }
};

ChunkWriter::ChunkWriter() : state_(std::make_shared<State>()) {}

void ChunkWriter::write(std::vector<ChunkFile> files) const {
  {
    // The lock ends with this block, before the job starts: `drain` takes the same mutex, and the
    // fallback below may run it on this very thread.
    std::lock_guard lock(state_->mutex);
    state_->batches.push_back(std::move(files));
    if (state_->running) return;  // the running job takes this batch too
    state_->running = true;
  }
  // The job holds its own reference to the state, so it can outlive every `ChunkWriter`.
  auto task = engine::IoTaskPool::get().spawn([state = state_] { state->drain(); });
  if (task.is_finished()) {
    try {
      task.poll();
    } catch (const engine::TaskPoolShutDown&) {
      // Past the pool's end (the program is closing): write here and now.
      state_->drain();
    }
  }
  task.detach();
}

std::vector<ChunkKey> ChunkWriter::take_failed() const {
  std::lock_guard lock(state_->mutex);
  return std::exchange(state_->failed, {});
}

bool ChunkWriter::wait_idle(std::chrono::nanoseconds limit) const {
  std::unique_lock lock(state_->mutex);
  // `running` covers the queue as well, since it only falls once no batch is left; gives false
  // when the limit passes first.
  return state_->idle.wait_for(lock, limit, [&] { return !state_->running; });
}

std::filesystem::path chunk_path(const std::filesystem::path& folder, const ChunkKey& key) {
  // Tile (32100, 32200, 7) lies in chunk (501, 503), whose file is "7/501_503.bin".
  return folder / std::to_string(key.z) / fmt::format("{}_{}{}", key.x, key.y, kExtension);
}

std::string encode_chunk(const MinimapChunk& chunk) {
  std::string bytes(kChunkFileBytes, '\0');
  for (std::size_t i = 0; i < kChunkCells; ++i) {
    const MinimapTile& cell = chunk.cells[i];
    bytes[2 * i] = static_cast<char>(cell.color);
    bytes[2 * i + 1] = static_cast<char>(cell.known ? cell.speed : kUnseen);
  }
  return bytes;
}

MinimapChunk decode_chunk(std::string_view bytes) {
  MinimapChunk chunk;
  // An odd last byte is dropped: 7 bytes give 3 cells.
  const std::size_t n = std::min(bytes.size() / 2, kChunkCells);
  for (std::size_t i = 0; i < n; ++i) {
    const auto color = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto speed = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    chunk.cells[i] = MinimapTile{speed != kUnseen, speed, color};
  }
  chunk.redraw = true;
  return chunk;
}

template <class T>
std::optional<T> parse_number(std::string_view text) {
  // `from_chars` takes no plus sign, so one is removed here; a second one fails the digit check.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Parsed wide and then checked against `T`, so "300" as an 8-bit number gives nothing instead of
  // wrapping to 44.
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() ||
      value > std::numeric_limits<T>::max())
    return std::nullopt;
  return static_cast<T>(value);
}

// The template's body is in this source file, so each type used elsewhere needs its instantiation
// here.
template std::optional<std::uint8_t> parse_number<std::uint8_t>(std::string_view);
template std::optional<std::uint16_t> parse_number<std::uint16_t>(std::string_view);

std::optional<std::pair<std::uint16_t, std::uint16_t>> parse_chunk_file_name(
    std::string_view name) {
  if (!name.ends_with(kExtension)) return std::nullopt;
  while (name.ends_with(kExtension)) name.remove_suffix(kExtension.size());
  // Split at the first underscore: "1_2_3" leaves "2_3" for y, which is refused.
  const auto split = name.find('_');
  if (split == std::string_view::npos) return std::nullopt;
  const auto x = parse_number<std::uint16_t>(name.substr(0, split));
  const auto y = parse_number<std::uint16_t>(name.substr(split + 1));
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

std::size_t flush_dirty_chunks(MinimapData& data, const ChunkWriter& writer,
                               const std::filesystem::path& folder) {
  // Done before the dirty chunks are gathered, so a failed chunk is retried in this same flush,
  // with its present cells.
  for (const auto& key : writer.take_failed()) {
    if (auto it = data.chunks.find(key); it != data.chunks.end()) it->second.dirty = true;
  }
  std::vector<ChunkFile> files;
  for (auto& [key, chunk] : data.chunks) {
    if (!chunk.dirty) continue;
    // Cleared on handing over, not on writing: a cell changed meanwhile sets it again, and the
    // newer copy is queued behind this one.
    chunk.dirty = false;
    files.push_back({key, chunk_path(folder, key), encode_chunk(chunk)});
  }
  const std::size_t count = files.size();
  if (count > 0) writer.write(std::move(files));
  return count;
}

std::size_t flush_dirty_chunks(engine::World& world) {
  auto data = world.resource_mut<MinimapData>();
  const auto* writer = world.resource<ChunkWriter>();
  const auto* folder = world.resource<MinimapFolder>();
  if (!data || writer == nullptr || folder == nullptr) return 0;
  // Saving is bookkeeping: the cells themselves do not change.
  return flush_dirty_chunks(data.bypass(), *writer, folder->path);
}

void load_from_disk(engine::World& world) {
  const auto* folder = world.resource<MinimapFolder>();
  auto data = world.resource_mut<MinimapData>();
  if (folder == nullptr || !data) return;
  for (const auto& floor_entry : entries_of(folder->path)) {
    const auto floor = parse_number<std::uint8_t>(floor_entry.path().filename().string());
    if (!floor) continue;
    for (const auto& file_entry : entries_of(floor_entry.path())) {
      const auto xy = parse_chunk_file_name(file_entry.path().filename().string());
      if (!xy) continue;
      const auto bytes = read_chunk_file(file_entry.path());
      if (!bytes) continue;
      // Names such as "1_2.bin" and "01_2.bin" mean the same chunk; the one listed last wins.
      data.edit().chunks.insert_or_assign(ChunkKey{xy->first, xy->second, *floor},
                                          decode_chunk(*bytes));
    }
  }
}

void save_dirty_chunks(engine::World& world) {
  auto timer = world.resource_mut<SaveTimer>();
  const auto* time = world.resource<engine::Time>();
  if (!timer || time == nullptr) return;
  // However many times the timer finished in this step, one flush follows.
  if (timer.bypass().timer.tick(time->fixed_step()).times_finished_this_tick() == 0) return;
  flush_dirty_chunks(world);
}

void FlushChunksOnExit::operator()(engine::World& world) {
  const auto* exits = world.resource<engine::Messages<engine::AppExit>>();
  // Only messages new to this reader count, so an exit request already read does not flush again.
  if (exits == nullptr || reader.read(*exits).empty()) return;
  flush_dirty_chunks(world);
}

}  // namespace map::minimap
