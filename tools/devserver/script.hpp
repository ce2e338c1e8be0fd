// Scripts that make the game server do chosen things in every session, for
// tests: one step per line, "<when>: <what>". A script is read whole before
// the server starts, and every message in it is encoded then, so a step that
// could not be sent stops the start instead of a session.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::script {

struct Trigger {
  enum class Kind { Login, Request, After };
  Kind kind = Kind::Login;
  /// The request's kind name, for Request.
  std::string request;
  /// The delay after the login, for After.
  std::chrono::milliseconds delay{0};
};

struct Action {
  enum class Kind { Send, Close, Drop };
  Kind kind = Kind::Send;
  /// The whole frame to send, for Send.
  std::vector<std::uint8_t> frame;
  /// The step as written, for log lines.
  std::string text;
};

struct Step {
  Trigger trigger;
  Action action;
};

struct Script {
  std::vector<Step> steps;
  /// The game server refuses one step in four at random (not part of the script file).
  bool deny_random_steps = false;
};

/// Parses a script; an error names the line and what is wrong with it.
///
///   on login: send TextMessage text="Welcome" message_type=ServerMessage
///   on MovePlayer: send PlayerDied
///   after 1500 ms: send raw 01 00 27
///   after 3000 ms: close
///
/// When: `on login` (the login was accepted, before the world is described),
/// `on <request kind>` (after the server's own answer to that request) or
/// `after <n> ms` (counted from the login). What: `send <kind> field=value...`
/// (unset fields keep their defaults), `send raw <hex bytes>` (sent exactly as
/// given, length included), `close` (with a TLS close-notify) or `drop` (the
/// TCP connection, without one). Blank lines and lines starting with # are
/// skipped. Values: numbers, "quoted text" or bare words, enumeration names,
/// `x,y,z` positions, comma lists for outfits, points and colours, `none`.
std::expected<Script, std::string> parse(std::string_view text);

/// Reads and parses the file at `path`.
std::expected<Script, std::string> load(const std::filesystem::path& path);

}  // namespace devserver::script
