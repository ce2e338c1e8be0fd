#include "game_ui/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace game_ui::files {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Writes everything and forces it to the disk before the file is closed, so
// the rename below can never publish a file whose data is still in flight.
std::error_code write_and_sync(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return last_error();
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

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
  auto tmp = path;
  tmp.replace_extension("tmp");
  return tmp;
}

std::expected<void, std::error_code> write_atomically(const std::filesystem::path& path,
                                                      std::string_view bytes) {
  const auto parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code err;
    std::filesystem::create_directories(parent, err);
    if (err) return std::unexpected(err);
  }
  const auto tmp = temporary_sibling(path);
  if (auto err = write_and_sync(tmp, bytes)) return std::unexpected(err);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return std::unexpected(last_error());
  if (auto err = sync_folder(parent.empty() ? std::filesystem::path{"."} : parent)) {
    return std::unexpected(err);
  }
  return {};
}

}  // namespace game_ui::files
