/*
 * Routes each request by exact path first and by method second, then answers in JSON from the
 * accounts object it is handed. An unknown path is therefore 404 whatever the method, and a known
 * path with the wrong method is 405. The character list and the game token first take the session
 * token from the header and leave it to the accounts to accept it.
 */
#include "tools/devserver/web/api.hpp"

#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "tools/devserver/log.hpp"

namespace devserver::web {

namespace {

using nlohmann::json;

// Serves both as a whole path and as the prefix of the token path.
constexpr std::string_view kCharactersPath = "/api/characters";

Response method_not_allowed(std::string_view allowed) {
  Response r = Response::error(405, "method not allowed");
  r.headers.emplace_back("Allow", std::string(allowed));
  return r;
}

Response unauthorized() {
  Response r = Response::error(401, "missing or unknown session token");
  r.headers.emplace_back("WWW-Authenticate", "Bearer");
  return r;
}

// The token of an "authorization: Bearer <token>" header; the scheme's case does not matter.
std::optional<std::string_view> bearer_token(const Request& request) {
  const auto value = request.header("authorization");
  if (!value) return std::nullopt;
  constexpr std::string_view scheme = "bearer";
  // A value no longer than the scheme has no token; this also makes the index of the separating
  // blank valid.
  if (value->size() <= scheme.size() || (*value)[scheme.size()] != ' ') return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>((*value)[i])) != scheme[i]) return std::nullopt;
  }
  // The result is a view into the request's header, so it must not outlive the request.
  std::string_view token = value->substr(scheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  return token;
}

Response sign_in(const Request& request, accounts::Accounts& accounts) {
  // With exceptions switched off, malformed JSON yields a discarded value, which is not an object
  // and so ends in the 400 below. Each key is checked with contains before it is read because
  // indexing a const object by a missing key is undefined.
  const json body = json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("email") || !body["email"].is_string() ||
      !body.contains("password") || !body["password"].is_string()) {
    return Response::error(400, "expected a JSON object with the strings email and password");
  }
  auto token =
      accounts.sign_in(body["email"].get<std::string>(), body["password"].get<std::string>());
  if (!token) {
    logger("devserver::web")->info("sign-in refused");
    // One answer covers an unknown address and a wrong password alike.
    return Response::error(401, "wrong e-mail address or password");
  }
  logger("devserver::web")->info("sign-in accepted");
  return Response::json(200, json{{"session_token", *token}}.dump());
}

Response character_list(const Request& request, accounts::Accounts& accounts) {
  const auto token = bearer_token(request);
  // A missing token and one the accounts do not know both end as an empty optional, hence the same
  // 401.
  const auto characters = token ? accounts.characters(*token) : std::nullopt;
  if (!characters) return unauthorized();
  // Created as an array so that an account without characters answers [] and not null.
  json list = json::array();
  for (const accounts::Character& c : *characters) {
    list.push_back({{"id", c.id}, {"name", c.name}, {"level", c.level}, {"vocation", c.vocation}});
  }
  return Response::json(200, list.dump());
}

// "/api/characters/{id}/token": the id, or nothing when the path has another shape.
std::optional<std::uint32_t> token_path_id(std::string_view path) {
  constexpr std::string_view suffix = "/token";
  // Prefix and suffix cannot overlap, so both can be cut off. "/api/characters/42/token" leaves
  // "/42" and then 42; "/api/characters/token" leaves nothing and is refused by the size check.
  if (!path.starts_with(kCharactersPath) || !path.ends_with(suffix)) return std::nullopt;
  path.remove_prefix(kCharactersPath.size());
  path.remove_suffix(suffix.size());
  if (path.size() < 2 || path.front() != '/') return std::nullopt;
  path.remove_prefix(1);
  std::uint32_t id = 0;
  const auto [end, ec] = std::from_chars(path.data(), path.data() + path.size(), id);
  // Requires digits up to the end: "4/2" and numbers beyond 32 bits give no id, and the request
  // ends as a 404.
  if (ec != std::errc() || end != path.data() + path.size()) return std::nullopt;
  return id;
}

Response game_token(const Request& request, std::uint32_t id, accounts::Accounts& accounts) {
  const auto session = bearer_token(request);
  if (!session) return unauthorized();
  auto token = accounts.issue_game_token(*session, id);
  if (!token) {
    // Only a missing session asks for a new sign-in; every other error is reported as an unknown
    // character.
    if (token.error() == accounts::TokenError::NoSession) return unauthorized();
    return Response::error(404, "no such character");
  }
  logger("devserver::web")->info("game token issued for character {}", id);
  return Response::json(200, json{{"auth_token", *token}}.dump());
}

}  // namespace

Response handle_request(const Request& request, accounts::Accounts& accounts,
                        const ApiOptions& options) {
  const std::string_view path = request.path;
  if (path == "/api/auth") {
    if (request.method != "POST") return method_not_allowed("POST");
    return sign_in(request, accounts);
  }
  if (path == kCharactersPath) {
    if (request.method != "GET") return method_not_allowed("GET");
    return character_list(request, accounts);
  }
  // The id is parsed before the method is checked, so a malformed id is 404 and never 405.
  if (const auto id = token_path_id(path)) {
    if (request.method != "POST") return method_not_allowed("POST");
    return game_token(request, *id, accounts);
  }
  if (path == "/api/client-version") {
    if (request.method != "GET") return method_not_allowed("GET");
    const std::string_view version = options.outdated ? kNewerVersion : kCurrentVersion;
    return Response::json(
        200, json{{"version", version}, {"download_url", options.download_url}}.dump());
  }
  return Response::error(404, "not found");
}

}  // namespace devserver::web
