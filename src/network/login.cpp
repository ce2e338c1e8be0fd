/*
 * Signs in to the web site and fetches the account's characters and the game token of a chosen
 * one, turning JSON answers into typed results. Each request function builds an address, sends it
 * through an https::Client, passes the body to its decoder and maps a failure to a LoginError once
 * the cause is logged. The session token links the steps: the sign-in yields it, and the list and
 * game-token requests carry it as a bearer header. The HTTP status is not tested; a request
 * succeeds when its body decodes.
 */
#include "network/login.hpp"

#include <limits>
#include <utility>

#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <engine/text/utf8.hpp>

#include "logging.hpp"
#include "network/debug_form.hpp"
#include "network/web_json.hpp"

namespace network::login {
namespace {

std::shared_ptr<spdlog::logger> log() { return logging::logger("network::login"); }

// The final true marks the value sensitive, which keeps the token out of the header's debug form.
// Build bearer headers here so that the mark is not forgotten.
https::Header bearer(std::string_view session_token) {
  return https::Header{"authorization", fmt::format("Bearer {}", session_token), true};
}

// Members are read in a fixed order and the first bad one ends the decoding, so the error text
// concerns that member alone. The limits handed to whole_number are the maxima of the target
// types; the narrowing casts at the end rely on them.
std::expected<CharacterSummary, std::string> decode_summary(const nlohmann::json& value) {
  auto fields = web_json::Fields::of(value, "struct CharacterSummary");
  if (!fields) return std::unexpected(fields.error());
  auto id = fields->whole_number("id", std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!id) return std::unexpected(id.error());
  auto name = fields->text("name");
  if (!name) return std::unexpected(name.error());
  auto level = fields->whole_number("level", std::numeric_limits<std::uint16_t>::max(), "u16");
  if (!level) return std::unexpected(level.error());
  auto vocation = fields->text("vocation");
  if (!vocation) return std::unexpected(vocation.error());
  return CharacterSummary{static_cast<std::uint32_t>(*id), std::move(*name),
                          static_cast<std::uint16_t>(*level), std::move(*vocation)};
}

// Cuts `text` to `kMaxCharacterText` bytes, between characters; returns
// whether it was cut.
bool cut_text(std::string& text) {
  // Exactly 255 bytes pass untouched. With 254 ASCII bytes followed by a two-byte character, 256
  // in all, byte 255 falls inside that character, so the text shrinks to 254 bytes and stays valid
  // UTF-8.
  if (text.size() <= kMaxCharacterText) return false;
  text.resize(engine::text::character_boundary_before(text, kMaxCharacterText));
  return true;
}

// The one text member of a token answer.
std::expected<std::string, std::string> decode_token(std::string_view body, std::string_view record,
                                                     const char* member) {
  auto value = web_json::parse(body);
  if (!value) return std::unexpected(value.error());
  auto fields = web_json::Fields::of(*value, record);
  if (!fields) return std::unexpected(fields.error());
  return fields->text(member);
}

}  // namespace

std::string_view title(LoginError error) {
  return error == LoginError::Authentication ? "Failed to authenticate" : "Failed to connect";
}

std::string_view message(LoginError error) {
  return error == LoginError::Authentication
             ? "Failed to authenticate. Try again later or contact support."
             : "Failed to connect. Try again later or contact support.";
}

std::expected<AuthResponse, std::string> decode_auth_response(std::string_view body) {
  auto token = decode_token(body, "struct AuthResponse", "session_token");
  if (!token) return std::unexpected(token.error());
  return AuthResponse{std::move(*token)};
}

std::expected<GameTokenResponse, std::string> decode_game_token_response(std::string_view body) {
  auto token = decode_token(body, "struct GameTokenResponse", "auth_token");
  if (!token) return std::unexpected(token.error());
  return GameTokenResponse{std::move(*token)};
}

std::expected<std::vector<CharacterSummary>, std::string> decode_character_list(
    std::string_view body) {
  // Receives the number of entries the site sent, while the parsed array holds at most
  // kMaxCharacters of them. For 1200 entries, listed is 1200 and 1000 are decoded; the difference
  // triggers the warning below.
  std::size_t listed = 0;
  auto value = web_json::parse_array_start(body, kMaxCharacters, listed);
  if (!value) return std::unexpected(value.error());
  if (!value->is_array()) {
    return std::unexpected(
        fmt::format("invalid type: {}, expected a sequence", web_json::describe(*value)));
  }
  std::vector<CharacterSummary> characters;
  characters.reserve(value->size());
  std::size_t cut_texts = 0;
  // One malformed entry among those kept fails the whole list, so the caller gets no partial
  // result. An empty array is a success with no characters.
  for (const nlohmann::json& entry : *value) {
    auto summary = decode_summary(entry);
    if (!summary) return std::unexpected(summary.error());
    // Each call shortens its text in place and its bool adds 0 or 1, so an entry with both texts
    // too long counts as 2. This must come before the summary is moved into the list.
    cut_texts += cut_text(summary->name) + cut_text(summary->vocation);
    characters.push_back(std::move(*summary));
  }
  if (listed > kMaxCharacters) {
    log()->warn(
        "the character list has {} characters, more than an account holds; only the "
        "first {} are listed",
        listed, kMaxCharacters);
  }
  if (cut_texts > 0) {
    log()->warn(
        "{} names or vocations in the character list were longer than {} bytes and were "
        "cut",
        cut_texts, kMaxCharacterText);
  }
  return characters;
}

std::expected<std::string, LoginError> get_session_token(https::Client& client,
                                                         std::string_view site_url,
                                                         std::string_view email,
                                                         std::string_view password) {
  const std::string url = https::site_base(site_url) + "/api/auth";
  std::string body;
  // dump() throws on text that is not valid UTF-8. Catching it here makes bad input an ordinary
  // sign-in failure, and nothing has been sent yet.
  try {
    body = nlohmann::json{{"email", email}, {"password", password}}.dump();
  } catch (const nlohmann::json::exception&) {
    // Only text that is not UTF-8 gets here; its bytes stay out of the log.
    log()->error("auth request to {} failed: {}", url,
                 "the e-mail address or password is not valid UTF-8");
    return std::unexpected(LoginError::Authentication);
  }
  auto answer = client.send(https::Request{https::Method::Post, url, {}, std::move(body)});
  if (!answer) {
    log()->error("auth request to {} failed: {}", url, answer.error().message);
    return std::unexpected(LoginError::Authentication);
  }
  // Brings both body failures, one that did not arrive whole and one that does not decode, into a
  // single error type, so one check and one log line serve them.
  auto decoded = answer->body ? decode_auth_response(*answer->body)
                              : std::expected<AuthResponse, std::string>(
                                    std::unexpect, answer->body.error().message);
  // A refused sign-in ends here too: a 401 whose body has no session_token fails to decode, and
  // the log then shows "401 Unauthorized" beside the decoder's text.
  if (!decoded) {
    log()->error("auth request to {} returned {}, but the body could not be read: {}", url,
                 https::status_text(answer->status), decoded.error());
    return std::unexpected(LoginError::Authentication);
  }
  // A member of a local is not moved implicitly on return; without std::move the token would be
  // copied.
  return std::move(decoded->session_token);
}

std::expected<std::vector<CharacterSummary>, LoginError> get_character_list(
    https::Client& client, std::string_view site_url, std::string_view session_token) {
  const std::string url = https::site_base(site_url) + "/api/characters";
  auto answer =
      client.send(https::Request{https::Method::Get, url, {bearer(session_token)}, std::nullopt});
  if (!answer) {
    log()->error("character list request to {} failed: {}", url, answer.error().message);
    return std::unexpected(LoginError::Authentication);
  }
  auto decoded = answer->body ? decode_character_list(*answer->body)
                              : std::expected<std::vector<CharacterSummary>, std::string>(
                                    std::unexpect, answer->body.error().message);
  if (!decoded) {
    log()->error("character list request to {} returned {}, but the body could not be read: {}",
                 url, https::status_text(answer->status), decoded.error());
    return std::unexpected(LoginError::Authentication);
  }
  return std::move(*decoded);
}

std::expected<CharacterList, LoginError> auth_and_get_characters(std::string_view site_url,
                                                                 std::string_view email,
                                                                 std::string_view password) {
  // Both requests share this client, so the second can reuse the connection of the first.
  https::Client client;
  log()->info("auth_and_get_characters");
  auto session_token = get_session_token(client, site_url, email, password);
  if (!session_token) return std::unexpected(session_token.error());
  auto characters = get_character_list(client, site_url, *session_token);
  if (!characters) return std::unexpected(characters.error());
  // The token is moved only now because the list request above still needed it. The initializers
  // follow the member order of CharacterList.
  CharacterList list{std::move(*characters), std::move(*session_token)};
  // Logging the whole list is possible because its formatter leaves the session token out.
  log()->info("characters: {}", list);
  return list;
}

std::expected<std::string, LoginError> fetch_game_token(std::string_view site_url,
                                                        std::string_view session_token,
                                                        std::uint32_t character_id) {
  // This call makes its own client, so it depends on nothing from the sign-in but the session
  // token.
  https::Client client;
  const std::string url =
      fmt::format("{}/api/characters/{}/token", https::site_base(site_url), character_id);
  // The POST has no body; the character is chosen by the id in the address alone.
  auto answer =
      client.send(https::Request{https::Method::Post, url, {bearer(session_token)}, std::nullopt});
  if (!answer) {
    log()->error("Game token request failed: {}", answer.error().message);
    // GameToken rather than Authentication, so the player reads "Failed to connect".
    return std::unexpected(LoginError::GameToken);
  }
  auto decoded = answer->body ? decode_game_token_response(*answer->body)
                              : std::expected<GameTokenResponse, std::string>(
                                    std::unexpect, answer->body.error().message);
  if (!decoded) {
    log()->error("Request game token returned {}, but the body could not be read: {}",
                 https::status_text(answer->status), decoded.error());
    return std::unexpected(LoginError::GameToken);
  }
  return std::move(decoded->auth_token);
}

}  // namespace network::login

auto fmt::formatter<network::login::CharacterSummary>::format(
    const network::login::CharacterSummary& c, fmt::format_context& ctx) const
    -> fmt::format_context::iterator {
  // Doubled braces print as single ones in fmt.
  return fmt::format_to(ctx.out(),
                        "CharacterSummary {{ id: {}, name: {}, level: {}, vocation: {} }}", c.id,
                        network::debug_quoted(c.name), c.level, network::debug_quoted(c.vocation));
}

// The ".." stands for the session token; keep it out when adding members, since the sign-in logs
// this form. Each entry is printed by the CharacterSummary formatter, and an empty list gives
// "characters: []".
auto fmt::formatter<network::login::CharacterList>::format(
    const network::login::CharacterList& list, fmt::format_context& ctx) const
    -> fmt::format_context::iterator {
  return fmt::format_to(ctx.out(), "CharacterList {{ characters: [{}], .. }}",
                        fmt::join(list.characters, ", "));
}
