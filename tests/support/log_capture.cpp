/*
 * Collects log messages in memory by hanging one spdlog sink on the default logger and the
 * registered ones, then taking it off again. The loggers pass their messages to the sink, which
 * stores copies under its own mutex. The reading methods all work on a snapshot of that list, so a
 * test can query it while other threads still log.
 */
#include "support/log_capture.hpp"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace support {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<CapturedLine> lines() {
    // The mutex of base_sink, also held during sink_it_, so the copy is never taken halfway
    // through an append.
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  // Runs with mutex_ already held by the base class, so it must not lock again. The message only
  // views its name and payload, hence the copies into strings that outlive the call.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lines_.push_back(CapturedLine{msg.level,
                                  std::string(msg.logger_name.begin(), msg.logger_name.end()),
                                  std::string(msg.payload.begin(), msg.payload.end())});
  }
  void flush_() override {}

 private:
  std::vector<CapturedLine> lines_;
};

namespace {

void attach(spdlog::logger& logger, const std::shared_ptr<spdlog::sinks::sink>& sink) {
  auto& sinks = logger.sinks();
  // The default logger is normally registered too, so the constructor meets it twice; without this
  // test its lines would be stored twice.
  if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void detach(spdlog::logger& logger, const std::shared_ptr<spdlog::sinks::sink>& sink) {
  auto& sinks = logger.sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

}  // namespace

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  std::shared_ptr<spdlog::sinks::sink> sink = sink_;
  attach(*spdlog::default_logger(), sink);
  spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& logger) { attach(*logger, sink); });
}

LogCapture::~LogCapture() {
  std::shared_ptr<spdlog::sinks::sink> sink = sink_;
  detach(*spdlog::default_logger(), sink);
  // Walks the registry afresh, so loggers registered since construction lose the sink too.
  spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& logger) { detach(*logger, sink); });
}

std::vector<CapturedLine> LogCapture::lines() const { return sink_->lines(); }

std::string LogCapture::all() const {
  std::string out;
  for (const CapturedLine& line : lines()) {
    out += fmt::format("{} {}: {}\n", spdlog::level::to_string_view(line.level), line.target,
                       line.text);
  }
  return out;
}

std::vector<std::string> LogCapture::texts(std::string_view target,
                                           spdlog::level::level_enum level) const {
  std::vector<std::string> out;
  for (const CapturedLine& line : lines()) {
    if (line.target == target && line.level == level) out.push_back(line.text);
  }
  return out;
}

}  // namespace support
