// The client's deployment settings from "client_conf.yaml": the game server's
// address, the web site's base address and an optional file of extra trusted
// certificates. Read once, on first use, into a process-wide value that never
// changes afterwards; every problem with the file falls back to the defaults.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace config {

/// The three settings; the member defaults are the built-in values.
struct ClientConfig {
  /// host:port of the game server.
  std::string server_address = "play.velmoran.net:5555";
  /// Base address of the web site, no trailing slash, no path.
  std::string site_url = "https://play.velmoran.net";
  /// PEM file of further trusted certificates for the game link.
  std::optional<std::string> extra_ca;

  friend bool operator==(const ClientConfig&, const ClientConfig&) = default;
};

enum class ParseErrorKind {
  Syntax,
  SeveralDocuments,
  NotAMapping,
  UnknownKey,
  RepeatedKey,
  NotText,
  TooLarge,
  AnchorOrAlias,
};

/// Why a configuration text was refused. `detail` fills the kind's message:
/// the YAML reader's text, or where and which key.
struct ParseError {
  ParseErrorKind kind;
  std::string detail;

  std::string message() const;
};

/// The file's name, looked for next to the executable, then in the working directory.
inline constexpr std::string_view kFileName = "client_conf.yaml";

/// The largest configuration text taken, in bytes: three short settings need
/// far less, and a bound keeps a stray huge file from stalling the start.
inline constexpr std::size_t kMaxBytes = 64 * 1024;

/// Parses one configuration text: a single YAML document whose top level is
/// a mapping of at most the three keys, none repeated anywhere in the text.
/// Texts over `kMaxBytes`, and texts with YAML anchors or aliases (which let
/// a few bytes stand for an exponentially large tree), are refused.
std::expected<ClientConfig, ParseError> parse(std::string_view text);

/// Reads the first candidate that can be read as UTF-8 text and parses it;
/// later candidates are not looked at. Never fails: anything wrong is logged
/// and answered with the defaults.
ClientConfig read_from(std::span<const std::filesystem::path> candidates);

/// The candidates in order: next to the running executable (when its path is
/// known), then in the working directory.
std::vector<std::filesystem::path> candidate_paths();

/// `read_from(candidate_paths())`.
ClientConfig read_from_file();

/// The process-wide configuration, read on first access. Concurrent first
/// accesses wait for the one read; later ones take no lock.
struct LazyConfig {
  const ClientConfig& get() const;
  const ClientConfig& operator*() const { return get(); }
  const ClientConfig* operator->() const { return &get(); }
};

// NOLINTNEXTLINE(readability-identifier-naming): process-wide, so named as a constant
inline constexpr LazyConfig CONFIG{};

}  // namespace config

template <>
struct fmt::formatter<config::ParseError> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const config::ParseError& e, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
