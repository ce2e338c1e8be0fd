// Feeds arbitrary bytes to the decoders of the web site's JSON answers: the
// first byte chooses the answer (sign-in, character list, game token,
// version), the rest is its body. Decoded values are rendered in their debug
// forms. Any crash, sanitizer report or leak is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "network/login.hpp"
#include "network/version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace login = network::login;
  namespace version = network::version;
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0:
      if (auto auth = login::decode_auth_response(body)) (void)auth->session_token.size();
      break;
    case 1:
      if (auto list = login::decode_character_list(body)) (void)fmt::format("{}", *list);
      break;
    case 2:
      if (auto token = login::decode_game_token_response(body)) (void)token->auth_token.size();
      break;
    default:
      if (auto answer = version::decode_client_version_response(body)) {
        (void)fmt::format("{}", version::compare(*answer));
      }
      break;
  }
  return 0;
}
