#include "logging.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <engine/log.hpp>

#include "conf/paths.hpp"

namespace logging {

namespace {

constexpr std::string_view kTarget = "logging";

struct FilterEntry {
  std::string_view module;
  spdlog::level::level_enum level;
};

// The framework's chatty layers: the GPU driver wrapper and the window's
// event-loop dispatcher only report errors, the shader translator warnings.
constexpr std::array<FilterEntry, 3> kFilter{{
    {"engine::render::gpu", spdlog::level::err},
    {"engine::window::events", spdlog::level::err},
    {"engine::render::shader", spdlog::level::warn},
}};

// "INFO", "WARN", ... right-aligned to five columns, as the level reads best
// in a column of log lines.
class UpperLevel final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    std::string_view text;
    switch (msg.level) {
      case spdlog::level::trace: text = "TRACE"; break;
      case spdlog::level::debug: text = "DEBUG"; break;
      case spdlog::level::info: text = " INFO"; break;
      case spdlog::level::warn: text = " WARN"; break;
      default: text = "ERROR"; break;
    }
    dest.append(text.data(), text.data() + text.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<UpperLevel>();
  }
};

// "{time} {LEVEL} {target}: {message}". The colour markers only colour the
// level on a terminal; the file sink ignores them, so the file never holds
// escape codes.
std::unique_ptr<spdlog::formatter> make_formatter() {
  auto f = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  f->add_flag<UpperLevel>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%*%$ %n: %v");
  return f;
}

// The log file. Each line goes out in one write, and a line the file takes
// only in part (a full disk, a limit on the file's size) is cut off again:
// the file holds whole lines only, and the next line never joins a broken one.
class WholeLineFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Creates or empties the file at `path`.
  static std::expected<std::shared_ptr<WholeLineFileSink>, std::string> open(
      const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    return std::shared_ptr<WholeLineFileSink>(new WholeLineFileSink(fd));
  }
  ~WholeLineFileSink() override { ::close(fd_); }
  WholeLineFileSink(const WholeLineFileSink&) = delete;
  WholeLineFileSink& operator=(const WholeLineFileSink&) = delete;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    if (written == line.size()) {
      size_ += written;
    } else if (written > 0) {
      // Lost like any line that cannot be written, and taken back whole.
      [[maybe_unused]] const int cut = ::ftruncate(fd_, size_);
    }
  }
  // Every line is in the file once its write returns.
  void flush_() override {}

 private:
  explicit WholeLineFileSink(int fd) : fd_(fd) {}

  int fd_;
  // The bytes of the whole lines written so far.
  off_t size_ = 0;
};

struct State {
  std::mutex mutex;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> outputs;
  // Held here too, so it outlives the logging library's own registry.
  std::shared_ptr<spdlog::logger> default_logger;
  // Set (under `mutex`) once the process has begun to exit: the logging
  // library's registry is about to be destroyed and must not be touched.
  bool exiting = false;
  std::shared_ptr<spdlog::sinks::sink> file;
  std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
  std::atomic<bool> hooks_installed{false};
  std::terminate_handler previous_terminate = nullptr;
};

State& state();

// Background tasks are abandoned at exit and may still log: from now on,
// loggers they make are kept out of the registry the exit destroys.
void stop_registering() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.exiting = true;
}

// Never destroyed: log lines may come from other objects' destructors at exit.
State& state() {
  static State* s = [] {
    auto* st = new State;
    st->outputs = std::make_shared<spdlog::sinks::dist_sink_mt>();
    auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
    console->set_formatter(make_formatter());
    st->outputs->add_sink(console);
    // The default logger is the template of every target's logger: whatever
    // outputs it has when a target is first used, that target writes to.
    st->default_logger = std::make_shared<spdlog::logger>("", st->outputs);
    spdlog::set_default_logger(st->default_logger);
    // Registered after the registry came to be, so it runs before the
    // registry is destroyed.
    std::atexit(stop_registering);
    engine::set_logger_factory(&logger);
    return st;
  }();
  return *s;
}

// The outputs and the default logger exist before main, so nothing logged
// early (or captured early) goes to spdlog's own stock logger instead.
[[maybe_unused]] const bool outputs_ready = (state(), true);

void on_terminate() {
  std::string report = "terminate called without an active exception";
  if (auto ex = std::current_exception()) {
    try {
      std::rethrow_exception(ex);
    } catch (const std::exception& e) {
      report = fmt::format("uncaught exception: {}", e.what());
    } catch (...) {
      report = "uncaught exception of unknown type";
    }
  }
  logger(kTarget)->error("{}", report);
  auto previous = state().previous_terminate;
  if (previous != nullptr) previous();
  std::abort();
}

void install_hooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    state().previous_terminate = std::set_terminate(on_terminate);
    state().hooks_installed = true;
  });
}

bool in_module(std::string_view target, std::string_view module) {
  if (!target.starts_with(module)) return false;
  return target.size() == module.size() || target.substr(module.size()).starts_with("::");
}

}  // namespace

spdlog::level::level_enum level_for(std::string_view target) {
  auto level = spdlog::level::info;
  std::size_t best = 0;
  for (const auto& entry : kFilter) {
    if (entry.module.size() > best && in_module(target, entry.module)) {
      best = entry.module.size();
      level = entry.level;
    }
  }
  return level;
}

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto it = s.loggers.find(std::string(target));
  if (it != s.loggers.end()) return it->second;
  const auto& template_sinks = s.default_logger->sinks();
  auto made = std::make_shared<spdlog::logger>(std::string(target), template_sinks.begin(),
                                               template_sinks.end());
  made->set_level(level_for(target));
  // Every line reaches the file at once, so a crash loses nothing logged before it.
  made->flush_on(spdlog::level::trace);
  // A line that cannot be written is simply lost.
  made->set_error_handler([](const std::string&) {});
  s.loggers.emplace(std::string(target), made);
  if (!s.exiting && !spdlog::get(made->name())) spdlog::register_logger(made);
  return made;
}

namespace {

// `file_layer_in`, or why the file cannot be had.
std::expected<std::shared_ptr<spdlog::sinks::sink>, std::string> open_file_layer(
    const std::filesystem::path& dir) {
  std::error_code err;
  std::filesystem::create_directories(dir, err);
  if (err) return std::unexpected(err.message());
  // No previous log on a first run; any failure here is harmless.
  std::filesystem::rename(dir / "client.log", dir / "client.old.log", err);
  auto opened = WholeLineFileSink::open(dir / "client.log");
  if (!opened) return std::unexpected(opened.error());
  std::shared_ptr<spdlog::sinks::sink> sink = std::move(*opened);
  sink->set_formatter(make_formatter());
  {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) s.outputs->remove_sink(s.file);
    s.outputs->add_sink(sink);
    s.file = sink;
  }
  install_hooks();
  return sink;
}

}  // namespace

std::shared_ptr<spdlog::sinks::sink> file_layer_in(const std::filesystem::path& dir) {
  auto opened = open_file_layer(dir);
  return opened ? *opened : nullptr;
}

std::shared_ptr<spdlog::sinks::sink> file_layer() {
  const auto dir = conf::paths::data_dir();
  auto opened = open_file_layer(dir);
  if (opened) return *opened;
  // The log cannot say it, and the game plays on: the player learns here
  // that nothing of this session (log, settings) is kept.
  std::fprintf(stderr, "%s\n",
               fmt::format("cannot write to the data folder {}: {}; this session's log and "
                           "settings are not kept",
                           dir.string(), opened.error())
                   .c_str());
  return nullptr;
}

void fatal(std::string_view message, std::source_location where) {
  const auto report =
      fmt::format("fatal error at {}:{}: {}", where.file_name(), where.line(), message);
  if (state().hooks_installed) logger(kTarget)->error("{}", report);
  std::fprintf(stderr, "%s\n", report.c_str());
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace logging
