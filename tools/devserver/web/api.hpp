// The web site's API as the client uses it: sign-in, the character list, the
// game token of one character and the required client version. Requests
// other than sign-in and the version need the session token as a bearer
// token; neither passwords nor tokens are ever written to a log line.
#pragma once

#include <string>

#include "tools/devserver/accounts.hpp"
#include "tools/devserver/web/http.hpp"

namespace devserver::web {

/// The version the site requires when the client is current.
inline constexpr std::string_view kCurrentVersion = "0.2.0";
/// The version it requires when told to call every client outdated.
inline constexpr std::string_view kNewerVersion = "0.3.0";

struct ApiOptions {
  /// Answer a version other than the client's, so that it asks the player to update.
  bool outdated = false;
  /// Where the version answer says the new client can be downloaded.
  std::string download_url;
};

/// Answers one request.
Response handle_request(const Request& request, accounts::Accounts& accounts,
                        const ApiOptions& options);

}  // namespace devserver::web
