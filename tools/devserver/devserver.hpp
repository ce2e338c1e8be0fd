// The development server as a whole: the web site and the game server of the
// demo account, sharing its tokens, both on 127.0.0.1. The program wraps it
// in a command line; tests start it in-process on free ports.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/accounts.hpp"
#include "tools/devserver/game/server.hpp"
#include "tools/devserver/pki.hpp"
#include "tools/devserver/script.hpp"
#include "tools/devserver/transcript.hpp"
#include "tools/devserver/web/server.hpp"

namespace devserver {

struct Options {
  /// 0 picks a free port.
  std::uint16_t port_web = 8080;
  std::uint16_t port_game = 5555;
  /// Where the certificates live; made at the first start.
  std::filesystem::path data_dir = "devserver-data";
  /// Where every received frame is written, if anywhere.
  std::optional<std::filesystem::path> transcript;
  /// The web site asks every client to update.
  bool outdated = false;
  /// The game server refuses one step in four at random.
  bool deny_steps = false;
  std::optional<std::filesystem::path> script;
  std::string email = "demo@velmoran.test";
  std::string password = "demo";
};

/// The usage text of the program.
std::string usage();

/// Reads the command line (without the program name). An error names the flag at fault.
std::expected<Options, std::string> parse_options(const std::vector<std::string>& args);

class Server {
 public:
  /// Makes or loads the certificates, reads the script, opens the transcript and starts
  /// listening on both ports.
  static std::expected<std::unique_ptr<Server>, std::string> start(const Options& options);
  ~Server();

  std::uint16_t web_port() const { return web_->port(); }
  std::uint16_t game_port() const { return game_->port(); }
  const std::filesystem::path& ca_file() const { return identity_.ca_file; }
  /// "ready web=<port> game=<port> ca=<path>"
  std::string ready_line() const;

  /// Stops both servers and ends every session. Idempotent.
  void stop();

 private:
  Server(accounts::Account account, pki::Identity identity, script::Script script,
         Transcript transcript);

  accounts::Accounts accounts_;
  pki::Identity identity_;
  script::Script script_;
  Transcript transcript_;
  std::unique_ptr<web::WebServer> web_;
  std::unique_ptr<game::GameServer> game_;
};

}  // namespace devserver
