// The accounts the development server knows (one demo account with its
// characters), the session tokens handed out at sign-in and the game tokens
// issued for one character. Tokens are random and kept only as digests, so a
// lookup never compares secrets byte by byte; a game token is good for one
// login. Safe to use from several threads.
#pragma once

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace devserver::accounts {

struct Character {
  std::uint32_t id = 0;
  std::string name;
  std::uint16_t level = 0;
  std::string vocation;
  /// The progress towards the next level (hundredths of a percent) and the experience.
  std::uint16_t level_percent_bp = 0;
  std::uint64_t experience = 0;
};

struct Account {
  std::string email;
  std::string password;
  std::vector<Character> characters;
};

/// The demo account with its two characters, signed in by `email` and `password`.
Account demo_account(std::string email, std::string password);

enum class TokenError {
  /// The session token is unknown.
  NoSession,
  /// The account has no character of that id.
  NoCharacter,
};

class Accounts {
 public:
  explicit Accounts(Account account);

  /// A new session token when the e-mail address and the password match, else nothing.
  std::optional<std::string> sign_in(std::string_view email, std::string_view password);

  /// The characters of the session's account, or nothing for an unknown session.
  std::optional<std::vector<Character>> characters(std::string_view session_token) const;

  /// A new game token for one character of the session's account.
  std::expected<std::string, TokenError> issue_game_token(std::string_view session_token,
                                                          std::uint32_t character_id);

  /// The character a game token was issued for; the token is used up. Nothing when the
  /// token is unknown or already used.
  std::optional<Character> redeem_game_token(std::string_view game_token);

  /// Keeps a character's level and experience as a game session left them, so the
  /// character list and the next session show the same numbers.
  void record_progress(std::uint32_t character_id, std::uint16_t level,
                       std::uint16_t level_percent_bp, std::uint64_t experience);

 private:
  Account account_;
  std::string password_digest_;
  mutable std::mutex mutex_;
  // Keyed by the tokens' digests.
  std::unordered_set<std::string> sessions_;
  std::unordered_map<std::string, std::uint32_t> game_tokens_;
};

/// A new random token: 32 bytes as 64 lower-case hex digits.
std::string random_token();

}  // namespace devserver::accounts
