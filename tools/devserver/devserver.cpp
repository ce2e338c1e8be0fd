/*
 * Turns command-line arguments into Options and builds a running server from them. Errors travel
 * as text in std::expected, and the first one ends the parsing or the start. The web site and the
 * game server work on the same accounts object, which is how a token issued by one can be redeemed
 * at the other. Server owns everything the two use and has to outlive them, so shutdown stops both
 * before any member is destroyed.
 */
#include "tools/devserver/devserver.hpp"

#include <charconv>

#include <fmt/format.h>

namespace devserver {

namespace {

std::expected<std::uint16_t, std::string> port_value(std::string_view flag, std::string_view text) {
  std::uint16_t port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character that is not a digit, so "80a" parses as 80 and only
  // the end check rejects it. 65536 does not fit the type and comes back as an error code.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::unexpected(
        fmt::format("{} needs a port number from 0 to 65535, not \"{}\"", flag, text));
  }
  return port;
}

}  // namespace

// The defaults in parentheses repeat those in Options by hand; change both together.
std::string usage() {
  return "usage: devserver [--port-web N] [--port-game N] [--data-dir DIR] [--transcript FILE]\n"
         "                 [--script FILE] [--outdated] [--deny-steps] [--email ADDRESS] "
         "[--password TEXT]\n"
         "  --port-web N       the web site's port on 127.0.0.1 (8080; 0 picks a free one)\n"
         "  --port-game N      the game server's port on 127.0.0.1 (5555; 0 picks a free one)\n"
         "  --data-dir DIR     where the certificates are kept (devserver-data)\n"
         "  --transcript FILE  write every frame received, one line each\n"
         "  --script FILE      steps to play in every game session\n"
         "  --outdated         require another client version than 0.2.0\n"
         "  --deny-steps       refuse one step in four at random\n"
         "  --email ADDRESS    the demo account's e-mail address (demo@velmoran.test)\n"
         "  --password TEXT    the demo account's password (demo)\n";
}

// Accepts "--flag value" and "--flag=value". When a flag is repeated, the last value wins.
std::expected<Options, std::string> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::optional<std::string> inline_value;
    // Only the first equals sign splits, so "--password=a=b" gives the value "a=b". "--email="
    // gives an empty value, which still counts as given.
    if (const std::size_t equals = flag.find('=');
        flag.starts_with("--") && equals != std::string::npos) {
      inline_value = flag.substr(equals + 1);
      flag.resize(equals);
    }
    // A switch takes no value: "--deny-steps=1" skips this branch and is reported below as an
    // unknown option.
    if (flag == "--deny-steps" && !inline_value) {
      options.deny_steps = true;
      continue;
    }
    if (flag == "--outdated" && !inline_value) {
      options.outdated = true;
      continue;
    }
    const bool takes_value = flag == "--port-web" || flag == "--port-game" ||
                             flag == "--data-dir" || flag == "--transcript" || flag == "--script" ||
                             flag == "--email" || flag == "--password";
    if (!takes_value) return std::unexpected(fmt::format("unknown option {}", args[i]));
    if (!inline_value && i + 1 >= args.size())
      return std::unexpected(fmt::format("{} needs a value", flag));
    // Stepping i here keeps the loop from reading the value as the next flag.
    const std::string value = inline_value ? *inline_value : args[++i];
    if (flag == "--port-web" || flag == "--port-game") {
      auto port = port_value(flag, value);
      if (!port) return std::unexpected(port.error());
      (flag == "--port-web" ? options.port_web : options.port_game) = *port;
    } else if (flag == "--data-dir") {
      options.data_dir = value;
    } else if (flag == "--transcript") {
      options.transcript = value;
    } else if (flag == "--script") {
      options.script = value;
    } else if (flag == "--email") {
      options.email = value;
    } else {
      options.password = value;
    }
  }
  return options;
}

// Everything that can fail without a port comes first, so a bad script or transcript path is
// reported before anything listens.
std::expected<std::unique_ptr<Server>, std::string> Server::start(const Options& options) {
  auto identity = pki::ensure_identity(options.data_dir);
  if (!identity) return std::unexpected(identity.error());
  script::Script script;
  if (options.script) {
    auto loaded = script::load(*options.script);
    if (!loaded) return std::unexpected(loaded.error());
    script = std::move(*loaded);
  }
  // Set after loading, because the loaded script replaces the whole object and would overwrite the
  // flag.
  script.deny_random_steps = options.deny_steps;
  Transcript transcript;
  if (options.transcript) {
    auto opened = Transcript::open(*options.transcript);
    if (!opened) return std::unexpected(opened.error());
    transcript = std::move(*opened);
  }
  // The constructor is private, so std::make_unique cannot reach it. The object has to exist
  // before the servers start, since they are handed its members; Accounts contains a mutex and
  // cannot be copied, so both get the same one.
  std::unique_ptr<Server> server(new Server(accounts::demo_account(options.email, options.password),
                                            std::move(*identity), std::move(script),
                                            std::move(transcript)));
  auto web = web::WebServer::start(options.port_web, server->accounts_, options.outdated);
  if (!web) return std::unexpected(web.error());
  server->web_ = std::move(*web);
  auto game = game::GameServer::start(options.port_game, server->identity_, server->accounts_,
                                      server->script_, server->transcript_);
  // Returning here destroys the half-built server, whose destructor stops the web site that is
  // already running.
  if (!game) return std::unexpected(game.error());
  server->game_ = std::move(*game);
  return server;
}

Server::Server(accounts::Account account, pki::Identity identity, script::Script script,
               Transcript transcript)
    : accounts_(std::move(account)),
      identity_(std::move(identity)),
      script_(std::move(script)),
      transcript_(std::move(transcript)) {}

// After this body the members go in reverse order of declaration: game_ and web_ first, then the
// transcript, script, identity and accounts they were started with. Keep the two pointers last in
// the class.
Server::~Server() { stop(); }

void Server::stop() {
  // Either pointer is null when start failed before reaching it. Neither is reset here, so a
  // repeated call reaches both servers again.
  if (game_) game_->stop();
  if (web_) web_->stop();
}

// Needs both servers, which every Server returned by start has. The ports are asked of them and
// not taken from the options, where 0 may stand for a free one.
std::string Server::ready_line() const {
  return fmt::format("ready web={} game={} ca={}", web_port(), game_port(), ca_file().string());
}

}  // namespace devserver
