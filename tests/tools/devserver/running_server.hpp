// A development server running in the test process on free ports, with its
// certificates in a private folder and optional transcript and script files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "tools/devserver/devserver.hpp"

namespace devserver_test {

struct ServerSetup {
  bool outdated = false;
  /// One step in four is refused at random.
  bool deny_steps = false;
  /// The text of a script, if the server plays one.
  std::string script;
};

class RunningServer {
 public:
  explicit RunningServer(ServerSetup setup = {}) {
    devserver::Options options;
    options.port_web = 0;
    options.port_game = 0;
    options.data_dir = dir_.path() / "data";
    options.transcript = dir_.path() / "transcript.txt";
    options.outdated = setup.outdated;
    options.deny_steps = setup.deny_steps;
    if (!setup.script.empty()) options.script = dir_.write("script.txt", setup.script);
    auto started = devserver::Server::start(options);
    if (!started) throw std::runtime_error(started.error());
    server_ = std::move(*started);
  }

  devserver::Server& server() { return *server_; }
  std::string site_url() const { return fmt::format("http://127.0.0.1:{}", server_->web_port()); }
  std::string game_address() const { return fmt::format("127.0.0.1:{}", server_->game_port()); }
  std::string ca_file() const { return server_->ca_file().string(); }
  const std::filesystem::path& dir() const { return dir_.path(); }

  /// Everything the transcript holds so far.
  std::string transcript() const {
    std::ifstream in(dir_.path() / "transcript.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  support::TempDir dir_;
  std::unique_ptr<devserver::Server> server_;
};

inline constexpr std::string_view kEmail = "demo@velmoran.test";
inline constexpr std::string_view kPassword = "demo";

}  // namespace devserver_test
