// Captures what the program logs while a test runs: the capture sink is
// added to the default logger and to every registered logger (loggers made
// later copy it from the default one) and removed again on destruction.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/common.h>

namespace support {

struct CapturedLine {
  spdlog::level::level_enum level;
  /// The logger's name: the emitting module's path.
  std::string target;
  std::string text;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedLine> lines() const;
  /// Every captured line as "level target: text", one per line.
  std::string all() const;
  /// The captured lines of `target` at `level`, texts only, in order.
  std::vector<std::string> texts(std::string_view target, spdlog::level::level_enum level) const;

  class Sink;

 private:
  std::shared_ptr<Sink> sink_;
};

}  // namespace support
