/*
 * Appends timestamped lines to one C file handle that each object owns alone. Moving hands the
 * handle over and leaves null behind, and null is also the silent state in which writing does
 * nothing.
 */
#include "tools/devserver/transcript.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace devserver {

std::expected<Transcript, std::string> Transcript::open(const std::filesystem::path& path) {
  Transcript transcript;
  transcript.file_ = std::fopen(path.c_str(), "w");
  if (transcript.file_ == nullptr) {
    return std::unexpected(
        fmt::format("cannot write the transcript {}: {}", path.string(), std::strerror(errno)));
  }
  return transcript;
}

// The mutex cannot move, so each object keeps its own; move a transcript only while no other
// thread is using it.
Transcript::Transcript(Transcript&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }

Transcript& Transcript::operator=(Transcript&& other) noexcept {
  if (this != &other) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = other.file_;
    other.file_ = nullptr;
  }
  return *this;
}

Transcript::~Transcript() {
  if (file_ != nullptr) std::fclose(file_);
}

void Transcript::write(int session, std::string_view text) {
  if (file_ == nullptr) return;
  std::string line;
  // The line is built before the lock is taken, so threads wait only for the printing.
  for (const char c : text) line += c == '\n' ? std::string_view("\\n") : std::string_view(&c, 1);
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto seconds = time_point_cast<std::chrono::seconds>(now);
  const auto millis = (now - seconds).count();
  // Held over print and flush together, so that lines of different sessions cannot mix.
  std::lock_guard lock(mutex_);
  fmt::print(file_, "{:%Y-%m-%dT%H:%M:%S}.{:03}Z #{} {}\n", seconds, millis, session, line);
  std::fflush(file_);
}

}  // namespace devserver
