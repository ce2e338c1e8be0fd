/*
 * Asks the web site which client version it wants and turns the answer into a VersionCheck. The
 * reply passes through text decoding, strict JSON parsing and an exact comparison, and a failure
 * at any of these steps or in the request ends as Unreachable instead of reaching the caller as an
 * error. The formatter at the end gives the outcome its form in the log.
 */
#include "network/version.hpp"

#include "logging.hpp"
#include "network/charset.hpp"
#include "network/debug_form.hpp"
#include "network/web_json.hpp"

namespace network::version {

std::expected<ClientVersionResponse, std::string> decode_client_version_response(
    std::string_view body) {
  // The first failure is returned and the rest is not looked at. A body of [] gives "invalid type:
  // sequence, expected struct ClientVersionResponse"; an object with only "version" gives "missing
  // field `download_url`". Members other than these two are ignored, but a repeated name already
  // fails in parse.
  auto value = web_json::parse(body);
  if (!value) return std::unexpected(value.error());
  auto fields = web_json::Fields::of(*value, "struct ClientVersionResponse");
  if (!fields) return std::unexpected(fields.error());
  auto version = fields->text("version");
  if (!version) return std::unexpected(version.error());
  auto download_url = fields->text("download_url");
  if (!download_url) return std::unexpected(download_url.error());
  return ClientVersionResponse{std::move(*version), std::move(*download_url)};
}

// With this client at "0.2.0", both "0.1.9" and "0.2" give Outdated, so the site can also ask for
// an older version.
VersionCheck compare(const ClientVersionResponse& answer) {
  // No trimming and no ordering of versions: the site names the one it wants.
  if (answer.version == client_version) return VersionCheck{VersionCheck::Kind::Current, {}, {}};
  return VersionCheck::outdated(answer.version, answer.download_url);
}

VersionCheck fetch(std::string_view site_url) {
  const auto log = logging::logger("network::version");
  const std::string url = https::site_base(site_url) + "/api/client-version";
  https::Client client;
  auto answer = client.send(https::Request{https::Method::Get, url, {}, std::nullopt});
  if (!answer) {
    log->error("version check against {} failed: {}", url, answer.error().message);
    return VersionCheck{VersionCheck::Kind::Unreachable, {}, {}};
  }
  // The request can succeed while reading its body fails, so the body carries an error of its own
  // and is tested before it is used.
  if (!answer->body) {
    log->error("version check against {} returned {}, but the body could not be read: {}", url,
               answer->status, answer->body.error().message);
    return VersionCheck{VersionCheck::Kind::Unreachable, {}, {}};
  }
  // Only a 200 answer that decodes replaces this value; a 404 with well-formed JSON stays
  // Unreachable.
  VersionCheck outcome{VersionCheck::Kind::Unreachable, {}, {}};
  if (answer->status == 200) {
    const std::string text = charset::decode_text(*answer->body, answer->content_type);
    if (auto decoded = decode_client_version_response(text)) outcome = compare(*decoded);
  }
  log->info("version check: {} (this client is {})", outcome, client_version);
  return outcome;
}

}  // namespace network::version

auto fmt::formatter<network::version::VersionCheck>::format(
    const network::version::VersionCheck& check, fmt::format_context& ctx) const
    -> fmt::format_context::iterator {
  using Kind = network::version::VersionCheck::Kind;
  switch (check.kind) {
    case Kind::Pending: return fmt::format_to(ctx.out(), "Pending");
    case Kind::Current: return fmt::format_to(ctx.out(), "Current");
    case Kind::Outdated:
      return fmt::format_to(ctx.out(), "Outdated {{ required: {}, download_url: {} }}",
                            network::debug_quoted(check.required),
                            network::debug_quoted(check.download_url));
    case Kind::Unreachable: break;
  }
  // Placed after the switch so that every path returns a value.
  return fmt::format_to(ctx.out(), "Unreachable");
}
