// The record of every frame the game server receives: one line per frame,
// "<UTC time> #<session> <decoded request>", written and flushed at once so
// that a test can read it while the server runs. Secrets never reach it: the
// login token is masked by the request's own text form. Thread-safe.
#pragma once

#include <cstdio>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace devserver {

class Transcript {
 public:
  /// A transcript that writes nothing.
  Transcript() = default;
  /// Writes to `path`, which is emptied first.
  static std::expected<Transcript, std::string> open(const std::filesystem::path& path);

  Transcript(Transcript&& other) noexcept;
  Transcript& operator=(Transcript&& other) noexcept;
  Transcript(const Transcript&) = delete;
  ~Transcript();

  /// Adds one line for session `session`; line breaks in `text` are escaped.
  void write(int session, std::string_view text);

 private:
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
};

}  // namespace devserver
