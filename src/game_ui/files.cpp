#include "game_ui/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include "logging.hpp"
#include "network/debug_form.hpp"

namespace game_ui::files {

namespace {

constexpr std::string_view kTarget = "game_ui::files";
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 8;
constexpr std::string_view kTemporaryEnd = ".tmp";

std::error_code last_error() { return {errno, std::generic_category()}; }

// Whether `name` has the form of this writer's temporary files: a name, a
// dot, exactly eight of the random letters, ".tmp".
bool is_temporary_name(std::string_view name) {
  constexpr std::size_t kTail = 1 + kRandomLetters + kTemporaryEnd.size();
  if (name.size() <= kTail || !name.ends_with(kTemporaryEnd)) return false;
  const std::string_view tail = name.substr(name.size() - kTail);
  if (tail.front() != '.') return false;
  return tail.substr(1, kRandomLetters).find_first_not_of(kLetters) == std::string_view::npos;
}

bool is_stale(const std::filesystem::path& file, std::filesystem::file_time_type now) {
  std::error_code err;
  const auto written = std::filesystem::last_write_time(file, err);
  return !err &&
         now - written >= std::chrono::duration_cast<std::filesystem::file_time_type::duration>(
                              kStaleTemporaryAge);
}

// Removes the temporary files a crash between making and renaming left in
// `folder`: regular files of this writer's form that nobody has written for
// long. A write lasts a moment, so no write in progress, of this process or of
// another client under the same home, ever owns one that old. Each folder is
// looked through once per run, on its first write: a crash cannot leave more
// behind while this process is the one writing there.
void remove_stale_temporaries(const std::filesystem::path& folder) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(folder).second) return;
  }
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code err;
  std::filesystem::directory_iterator it(folder, err);
  for (; !err && it != std::filesystem::directory_iterator(); it.increment(err)) {
    const auto& path = it->path();
    if (!is_temporary_name(path.filename().string())) continue;
    std::error_code status_err;
    if (!it->is_regular_file(status_err) || it->is_symlink(status_err) || !is_stale(path, now))
      continue;
    std::error_code removed;
    if (std::filesystem::remove(path, removed)) {
      logging::logger(kTarget)->info("removed the stale temporary file {}",
                                     network::debug_quoted(path.string()));
    } else if (removed) {
      logging::logger(kTarget)->warn("failed to remove the stale temporary file {}: {}",
                                     network::debug_quoted(path.string()), removed.message());
    }
  }
}

// A temporary file beside `path` that exists for this write only, opened for
// writing. Its name is new (the file is created exclusively), so no other
// writer of the same target can be writing into it.
struct Temporary {
  int fd = -1;
  std::filesystem::path path;
};

std::expected<Temporary, std::error_code> create_temporary(const std::filesystem::path& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = path.filename().string() + '.';
    for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[pick(random)];
    name += kTemporaryEnd;
    auto tmp = path;
    tmp.replace_filename(name);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return Temporary{fd, std::move(tmp)};
    if (errno != EEXIST) return std::unexpected(last_error());
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

// Writes everything and forces it to the disk before the file is closed, so
// the rename below can never publish a file whose data is still in flight.
// The descriptor is closed in every case.
std::error_code write_and_sync(int fd, std::string_view bytes) {
  std::error_code err;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = last_error();
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = last_error();
  if (::close(fd) != 0 && !err) err = last_error();
  return err;
}

// Makes the rename itself durable. Some file systems cannot sync a folder
// (EINVAL); the rename has then still happened, so that is not a failure.
std::error_code sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  std::error_code err;
  if (::fsync(fd) != 0 && errno != EINVAL) err = last_error();
  ::close(fd);
  return err;
}

}  // namespace

std::expected<void, std::error_code> write_atomically(const std::filesystem::path& path,
                                                      std::string_view bytes) {
  const auto parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code err;
    std::filesystem::create_directories(parent, err);
    if (err) return std::unexpected(err);
  }
  remove_stale_temporaries(parent.empty() ? std::filesystem::path{"."} : parent);
  const auto tmp = create_temporary(path);
  if (!tmp) return std::unexpected(tmp.error());
  std::error_code err = write_and_sync(tmp->fd, bytes);
  if (!err && std::rename(tmp->path.c_str(), path.c_str()) != 0) err = last_error();
  if (err) {
    ::unlink(tmp->path.c_str());
    return std::unexpected(err);
  }
  if (auto synced = sync_folder(parent.empty() ? std::filesystem::path{"."} : parent)) {
    return std::unexpected(synced);
  }
  return {};
}

}  // namespace game_ui::files
