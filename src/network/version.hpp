// The client version check: the web site names the client version it
// requires and where to download it; the answer is compared, byte for byte,
// with this client's compiled-in version. Every failure counts as the site
// being unreachable, so the player learns of it only when signing in.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "network/https.hpp"

namespace network::version {

/// This client's version, shown in the update-required dialog too.
inline constexpr std::string_view client_version = "0.2.0";

/// The outcome of the version check.
struct VersionCheck {
  enum class Kind {
    /// A check is running, or none has finished yet.
    Pending,
    /// The site requires exactly this client's version.
    Current,
    /// The site requires another version: `required`, from `download_url`.
    Outdated,
    /// No answer, an unreadable one, a status other than 200 or unexpected JSON.
    Unreachable,
  };
  Kind kind = Kind::Pending;
  /// The site's "version" and "download_url", unchanged; set only when `Outdated`.
  std::string required;
  std::string download_url;

  static VersionCheck outdated(std::string required, std::string download_url) {
    return VersionCheck{Kind::Outdated, std::move(required), std::move(download_url)};
  }

  friend bool operator==(const VersionCheck&, const VersionCheck&) = default;
};

/// The answer of "/api/client-version".
struct ClientVersionResponse {
  std::string version;
  std::string download_url;
};

/// Decodes the answer's body; both members are required.
std::expected<ClientVersionResponse, std::string> decode_client_version_response(
    std::string_view body);

/// The outcome for a decoded answer: `Current` when its version equals
/// `client_version` exactly, `Outdated` otherwise.
VersionCheck compare(const ClientVersionResponse& answer);

/// Asks `site_url` + "/api/client-version" and compares; blocking, never
/// `Pending`. Failures are logged and give `Unreachable`.
VersionCheck fetch(std::string_view site_url);

}  // namespace network::version

/// Debug form: the kind's name; Outdated { required: "..", download_url: ".." }.
template <>
struct fmt::formatter<network::version::VersionCheck> : fmt::formatter<std::string_view> {
  auto format(const network::version::VersionCheck& check, fmt::format_context& ctx) const
      -> fmt::format_context::iterator;
};
