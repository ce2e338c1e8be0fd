#include "game_ui/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace game_ui::files {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// A temporary file beside `path` that exists for this write only, opened for
// writing. Its name is new (the file is created exclusively), so no other
// writer of the same target can be writing into it.
struct Temporary {
  int fd = -1;
  std::filesystem::path path;
};

std::expected<Temporary, std::error_code> create_temporary(const std::filesystem::path& path) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = path.filename().string() + '.';
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    name += ".tmp";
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
