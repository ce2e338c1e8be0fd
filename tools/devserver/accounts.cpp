/*
 * Signs in the one account and passes a client on from the web site to the game. A correct sign-in
 * yields a session token, the session token buys a game token bound to one character, and
 * redeeming that gives the character back and removes the token. The maps hold digests, so every
 * token that comes in is hashed before it is looked up. One mutex guards both token maps and the
 * characters; the e-mail address and the password digest do not change after construction and are
 * read without it.
 */
#include "tools/devserver/accounts.hpp"

#include <array>
#include <stdexcept>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace devserver::accounts {

namespace {

// Returns the raw 32 bytes of the SHA-256, not hex. They may include zero bytes, so the string is
// built with an explicit size.
std::string digest(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), out.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

}  // namespace

// Fields are filled by position, so their order must follow Character: 2500 is level_percent_bp,
// 25 percent of the way to the next level, and 4200 is the experience.
Account demo_account(std::string email, std::string password) {
  return Account{
      std::move(email),
      std::move(password),
      {{1, "Aldric", 8, "Knight", 2500, 4200}, {2, "Mirela", 12, "Sorcerer", 9000, 9800}}};
}

std::string random_token() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("the random number generator failed");
  }
  std::string hex;
  // The width of two keeps leading zeros: byte 10 becomes "0a", so the length is the same for
  // every token.
  for (const unsigned char b : bytes) hex += fmt::format("{:02x}", b);
  return hex;
}

// account_ is declared before password_digest_ and so is initialised first; the digest reads the
// member because the parameter has been moved from by then.
Accounts::Accounts(Account account)
    : account_(std::move(account)), password_digest_(digest(account_.password)) {}

std::optional<std::string> Accounts::sign_in(std::string_view email, std::string_view password) {
  // Digests have the same length whatever was typed, so the comparison takes the same time
  // for every wrong password.
  const std::string typed = digest(password);
  const bool password_ok = CRYPTO_memcmp(typed.data(), password_digest_.data(), typed.size()) == 0;
  // A wrong address and a wrong password give the same empty result, so the caller cannot tell
  // which it was.
  if (email != account_.email || !password_ok) return std::nullopt;
  std::string token = random_token();
  std::lock_guard lock(mutex_);
  // Only the digest stays here; the caller holds the sole copy of the token itself.
  sessions_.insert(digest(token));
  return token;
}

std::optional<std::vector<Character>> Accounts::characters(std::string_view session_token) const {
  const std::string key = digest(session_token);
  std::lock_guard lock(mutex_);
  if (!sessions_.contains(key)) return std::nullopt;
  return account_.characters;
}

std::expected<std::string, TokenError> Accounts::issue_game_token(std::string_view session_token,
                                                                  std::uint32_t character_id) {
  const std::string key = digest(session_token);
  std::lock_guard lock(mutex_);
  if (!sessions_.contains(key)) return std::unexpected(TokenError::NoSession);
  bool known = false;
  for (const Character& c : account_.characters) known = known || c.id == character_id;
  if (!known) return std::unexpected(TokenError::NoCharacter);
  std::string token = random_token();
  game_tokens_.emplace(digest(token), character_id);
  return token;
}

std::optional<Character> Accounts::redeem_game_token(std::string_view game_token) {
  const std::string key = digest(game_token);
  std::lock_guard lock(mutex_);
  const auto it = game_tokens_.find(key);
  if (it == game_tokens_.end()) return std::nullopt;
  const std::uint32_t id = it->second;
  // Finding and erasing happen under one lock, so of two threads with the same token only one gets
  // the character. The id is copied first because erasing invalidates the iterator.
  game_tokens_.erase(it);
  for (const Character& c : account_.characters) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

// An unknown id changes nothing and is not reported.
void Accounts::record_progress(std::uint32_t character_id, std::uint16_t level,
                               std::uint16_t level_percent_bp, std::uint64_t experience) {
  std::lock_guard lock(mutex_);
  for (Character& c : account_.characters) {
    if (c.id != character_id) continue;
    c.level = level;
    c.level_percent_bp = level_percent_bp;
    c.experience = experience;
  }
}

}  // namespace devserver::accounts
