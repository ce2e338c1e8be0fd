#include "network/https.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/cert_file.hpp"
#include "support/https_server.hpp"
#include "support/test_pki.hpp"

namespace {

using network::https::Client;
using network::https::Header;
using network::https::Method;
using network::https::Request;
using support::HttpReply;
using support::HttpsTestServer;


TEST(SiteBase, RemovesEveryTrailingSlashAndNothingElse) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://site.test", "https://site.test"},
      {"https://site.test/", "https://site.test"},
      {"https://site.test///", "https://site.test"},
      {"https://site.test/game/", "https://site.test/game"},
      {"https://site.test/a//b", "https://site.test/a//b"},
  };
  for (const auto& [input, base] : cases) EXPECT_EQ(network::https::site_base(input), base) << input;
}

TEST(StatusText, StandardReasonPhrase) {
  const std::pair<long, std::string_view> cases[] = {
      {200, "200 OK"}, {401, "401 Unauthorized"}, {404, "404 Not Found"}, {500, "500 Internal Server Error"},
      {799, "799"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(network::https::status_text(status), text);
}

// Requests that cannot be sent as asked are refused before any byte leaves:
// no guessing of a missing scheme, no protocol but the web's, no header
// value that could smuggle a line break into the request.
TEST(HttpsClient, RefusesUnsafeRequestsBeforeSending) {
  const auto trust = support::trust_test_ca();
  HttpsTestServer site([](const support::HttpRequest&) { return HttpReply::json(200, "{}"); });
  const std::string port = site.url().substr(site.url().rfind(':') + 1);
  struct Case {
    std::string url;
    std::vector<Header> headers;
    std::string message;
  };
  const Case cases[] = {
      {"localhost:" + port + "/api", {}, "invalid address: "},
      {"ftp://localhost:" + port + "/api", {}, "invalid address: unsupported scheme ftp"},
      {"file:///etc/hostname", {}, "invalid address: unsupported scheme file"},
      {site.url("/a b"), {}, "invalid address: "},
      {site.url("/api"), {{"authorization", "Bearer x\r\nx-injected: 1", true}}, "invalid value for header authorization"},
      {site.url("/api"), {{"bad name", "1", false}}, "invalid header name"},
  };
  Client client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto answer = client.send(Request{Method::Get, c.url, c.headers, std::nullopt});
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().message.starts_with(c.message)) << answer.error().message;
    EXPECT_EQ(answer.error().message.find("x-injected"), std::string::npos);
  }
  EXPECT_EQ(site.connections(), 0);
}

// The site's certificate comes from the test authority, which only the
// file SSL_CERT_FILE names can make trusted; that file replaces the system
// roots, as it does for OpenSSL itself.
TEST(HttpsClient, TrustsTheSystemRootsOrTheFileSslCertFileNames) {
  HttpsTestServer site([](const support::HttpRequest&) { return HttpReply::json(200, "{}"); });
  const struct {
    const char* name;
    std::optional<std::string> cert_file;
    bool accepted;
  } cases[] = {
      {"unset: the system roots", std::nullopt, false},
      {"the test authority", support::TestPki::instance().ca_file(), true},
      {"the system bundle", "/etc/ssl/certs/ca-certificates.crt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const support::ScopedCertFile scoped(c.cert_file);
    Client client;
    const auto answer = client.send(Request{Method::Get, site.url("/api"), {}, std::nullopt});
    EXPECT_EQ(answer.has_value(), c.accepted) << (answer ? "" : answer.error().message);
  }
  EXPECT_EQ(site.requests().size(), 1u) << "only the trusted request got through";
}

TEST(HttpsClient, SendsJsonAndHeadersAndReadsTheAnswer) {
  HttpsTestServer site([](const support::HttpRequest& request) {
    return HttpReply::json(request.method == "POST" ? 201 : 404, "{\"seen\":\"" + request.target + "\"}");
  });
  const auto trust = support::trust_test_ca();
  Client client;
  const auto posted = client.send(Request{Method::Post, site.url("/api/x"), {{"x-one", "1", false}}, "{\"a\":1}"});
  const auto got = client.send(Request{Method::Get, site.url("/api/y"), {}, std::nullopt});

  ASSERT_TRUE(posted.has_value()) << posted.error().message;
  EXPECT_EQ(posted->status, 201);
  EXPECT_EQ(posted->body.value_or(""), R"({"seen":"/api/x"})");
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(got->status, 404);

  const auto requests = site.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("x-one"), "1");
  EXPECT_EQ(requests[0].body, R"({"a":1})");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].header("content-type"), std::nullopt);
}

TEST(HttpsClient, AnswerCutShortIsABodyErrorWithItsStatus) {
  HttpsTestServer site([](const support::HttpRequest&) {
    HttpReply reply = HttpReply::json(200, "{\"version\":");
    reply.mode = HttpReply::Mode::CutBody;
    return reply;
  });
  const auto trust = support::trust_test_ca();
  Client client;
  const auto answer = client.send(Request{Method::Get, site.url("/api"), {}, std::nullopt});
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ(answer->status, 200);
  EXPECT_FALSE(answer->body.has_value());
}

TEST(HttpsHeader, DebugFormHidesSensitiveValues) {
  EXPECT_EQ(fmt::format("{}", Header{"authorization", "Bearer s3cret", true}), "authorization: Sensitive");
  EXPECT_EQ(fmt::format("{}", Header{"x-trace", "a\"b", false}), R"(x-trace: "a\"b")");
}

}  // namespace
