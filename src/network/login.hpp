// Sign-in at the web site, the account's character list and the game token
// of the chosen character: blocking requests made from background tasks.
// The e-mail address, the password, the session token and the game token
// never reach a log line, a debug form or an error text; every failure
// reaches the player as one fixed text while its cause goes to the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "network/https.hpp"

namespace network::login {

/// The most characters a list keeps: far more than any account holds. A
/// longer list is cut to its first ones, with a line in the log.
inline constexpr std::size_t kMaxCharacters = 1000;
/// The most bytes of a character's name or vocation that are kept, far more
/// than a row of the list shows; longer ones are cut between characters.
inline constexpr std::size_t kMaxCharacterText = 255;

/// One character of the account, as the web site lists it.
struct CharacterSummary {
  std::uint32_t id = 0;
  std::string name;
  std::uint16_t level = 0;
  std::string vocation;

  friend bool operator==(const CharacterSummary&, const CharacterSummary&) = default;
};

/// The outcome of a sign-in. Its debug form leaves the session token out.
struct CharacterList {
  /// In the order the web site sent them; may be empty.
  std::vector<CharacterSummary> characters;
  /// The bearer token of later web requests.
  std::string session_token;
};

/// The answer of the sign-in request.
struct AuthResponse {
  std::string session_token;
};

/// The answer of the game-token request.
struct GameTokenResponse {
  std::string auth_token;
};

/// Why a sign-in or a game-token request failed, as the player is told.
enum class LoginError {
  /// Title "Failed to authenticate".
  Authentication,
  /// Title "Failed to connect".
  GameToken,
};

/// The dialog title of `error`.
std::string_view title(LoginError error);
/// The fixed message of `error`: "Failed to authenticate. Try again later or
/// contact support." or "Failed to connect. Try again later or contact support.".
std::string_view message(LoginError error);

/// Signs in with `email` and `password` under `site_url`, then fetches the
/// account's characters, over one HTTPS client made for this sign-in.
std::expected<CharacterList, LoginError> auth_and_get_characters(std::string_view site_url,
                                                                 std::string_view email,
                                                                 std::string_view password);

/// POST "/api/auth" with the two texts as JSON; the answer's session token.
std::expected<std::string, LoginError> get_session_token(https::Client& client,
                                                         std::string_view site_url,
                                                         std::string_view email,
                                                         std::string_view password);

/// GET "/api/characters" with the session token as bearer token.
std::expected<std::vector<CharacterSummary>, LoginError> get_character_list(
    https::Client& client, std::string_view site_url, std::string_view session_token);

/// POST "/api/characters/{id}/token" with the session token as bearer token;
/// the game token of that character.
std::expected<std::string, LoginError> fetch_game_token(std::string_view site_url,
                                                        std::string_view session_token,
                                                        std::uint32_t character_id);

/// Decoders of the answers' bodies (any HTTP status); the error texts name
/// the offending member but never quote a text value. A character list
/// keeps its first `kMaxCharacters` entries (those after them are checked as
/// JSON only) and cuts names and vocations to `kMaxCharacterText` bytes.
std::expected<AuthResponse, std::string> decode_auth_response(std::string_view body);
std::expected<std::vector<CharacterSummary>, std::string> decode_character_list(
    std::string_view body);
std::expected<GameTokenResponse, std::string> decode_game_token_response(std::string_view body);

}  // namespace network::login

/// Debug form: CharacterSummary { id: 1, name: "Ann", level: 8, vocation: "Knight" }
template <>
struct fmt::formatter<network::login::CharacterSummary> : fmt::formatter<std::string_view> {
  auto format(const network::login::CharacterSummary& c, fmt::format_context& ctx) const
      -> fmt::format_context::iterator;
};

/// Debug form: CharacterList { characters: [...], .. }; the session token is
/// never printed.
template <>
struct fmt::formatter<network::login::CharacterList> : fmt::formatter<std::string_view> {
  auto format(const network::login::CharacterList& list, fmt::format_context& ctx) const
      -> fmt::format_context::iterator;
};

/// Display form: the error's fixed message.
template <>
struct fmt::formatter<network::login::LoginError> : fmt::formatter<std::string_view> {
  auto format(network::login::LoginError error, fmt::format_context& ctx) const
      -> fmt::format_context::iterator {
    return fmt::formatter<std::string_view>::format(network::login::message(error), ctx);
  }
};
