/*
 * Exercises the HTTPS client and its helpers: trimming of site addresses, status texts, the rule
 * on which addresses may be used, requests and answers, limits, and how a header prints. The
 * client tests start a local server whose callback fixes the reply, send a request and compare the
 * result with what the server recorded. A result has two layers: the outer one is an error when no
 * answer was obtained, and an answer holds a status beside a body that can itself be an error.
 * Trust in the test authority is set up before the client is built and lasts until the request is
 * done.
 */
#include "network/https.hpp"

#include <chrono>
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
  // The last row shows that just the run of slashes at the end goes: the double slash inside
  // "/a//b" stays, since it is part of the path.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://site.test", "https://site.test"},
      {"https://site.test/", "https://site.test"},
      {"https://site.test///", "https://site.test"},
      {"https://site.test/game/", "https://site.test/game"},
      {"https://site.test/a//b", "https://site.test/a//b"},
  };
  for (const auto& [input, base] : cases)
    EXPECT_EQ(network::https::site_base(input), base) << input;
}

TEST(StatusText, StandardReasonPhrase) {
  // 799 has no standard phrase, so the number stands alone, without a space after it.
  const std::pair<long, std::string_view> cases[] = {
      {200, "200 OK"},        {401, "401 Unauthorized"},
      {404, "404 Not Found"}, {500, "500 Internal Server Error"},
      {799, "799"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(network::https::status_text(status), text);
}

// Requests that cannot be sent as asked are refused before any byte leaves:
// no guessing of a missing scheme, no protocol but the web's, no header
// value that could smuggle a line break into the request.
TEST(HttpsClient, RefusesUnsafeRequestsBeforeSending) {
  // With the test authority trusted, a refusal below cannot be put down to the server's
  // certificate.
  const auto trust = support::trust_test_ca();
  HttpsTestServer site([](const support::HttpRequest&) { return HttpReply::json(200, "{}"); });
  const std::string port = site.url().substr(site.url().rfind(':') + 1);
  struct Case {
    std::string url;
    std::vector<Header> headers;
    // The beginning of the expected error; rows that end in ": " leave the detail open.
    std::string message;
  };
  // Where a row can, it names the running server's port, so a request that was sent after all
  // would show up as a connection. "127.0.0.1.site.test" begins like a loopback address but is an
  // ordinary host name, and "\r\n" in a header value would start a second header.
  const Case cases[] = {
      {"localhost:" + port + "/api", {}, "invalid address: "},
      {"ftp://localhost:" + port + "/api", {}, "invalid address: unsupported scheme ftp"},
      {"file:///etc/hostname", {}, "invalid address: unsupported scheme file"},
      {site.url("/a b"), {}, "invalid address: "},
      {"http://127.0.0.1.site.test:" + port + "/api",
       {},
       "refused address: plain http is allowed only to this machine"},
      {site.url("/api"),
       {{"authorization", "Bearer x\r\nx-injected: 1", true}},
       "invalid value for header authorization"},
      {site.url("/api"), {{"bad name", "1", false}}, "invalid header name"},
  };
  Client client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto answer = client.send(Request{Method::Get, c.url, c.headers, std::nullopt});
    // Stops the test here, because error() is read next and exists only on failure.
    ASSERT_FALSE(answer.has_value());
    EXPECT_TRUE(answer.error().message.starts_with(c.message)) << answer.error().message;
    // The message names the header but must not quote its value, which may be a credential.
    EXPECT_EQ(answer.error().message.find("x-injected"), std::string::npos);
  }
  // One server serves all rows, so a single zero at the end covers every refusal.
  EXPECT_EQ(site.connections(), 0);
}

// The password crosses the network in the body: plain http is for this
// machine only, where the development server and the tests run.
TEST(SiteAddress, HttpsAnywherePlainHttpOnlyToThisMachine) {
  const std::pair<std::string, bool> cases[] = {
      {"https://play.velmoran.net", true},
      {"https://site.test:8443/game", true},
      {"HTTPS://Site.Test", true},
      {"https://127.0.0.1", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.255.3.4", true},
      {"http://127.1", true},
      {"http://localhost:1/api", true},
      {"http://LocalHost", true},
      {"http://[::1]:80", true},
      {"HTTP://127.0.0.1", true},
      {"http://play.velmoran.net", false},
      {"http://10.0.0.1", false},
      {"http://128.0.0.1", false},
      {"http://[::2]", false},
      {"http://[::ffff:10.0.0.1]", false},
      {"http://localhost.site.test", false},
      {"http://127.0.0.1.site.test", false},
      {"http://127.0.0.1@site.test/", false},
      {"ftp://localhost/x", false},
      {"file:///etc/hostname", false},
      {"ws://127.0.0.1", false},
      {"https://", false},
      {"https://:443/api", false},
      {"http://:80/api", false},
      {"http://", false},
      {"127.0.0.1:80", false},
      {"", false},
  };
  for (const auto& [url, accepted] : cases) {
    const auto checked = network::https::check_address(url);
    // error() is read only when the check failed; an accepted address has no error to append.
    EXPECT_EQ(checked.has_value(), accepted)
        << url << (checked ? "" : ": " + checked.error().message);
  }
}

// The site's certificate comes from the test authority, which only the
// file SSL_CERT_FILE names can make trusted; that file replaces the system
// roots, as it does for OpenSSL itself.
TEST(HttpsClient, TrustsTheSystemRootsOrTheFileSslCertFileNames) {
  // Shared by all three rows, so that the requests recorded at the end are the sum over them.
  HttpsTestServer site([](const support::HttpRequest&) { return HttpReply::json(200, "{}"); });
  const struct {
    const char* name;
    // No value stands for the variable being unset, which differs from naming a file without the
    // needed root.
    std::optional<std::string> cert_file;
    bool accepted;
  } cases[] = {
      {"unset: the system roots", std::nullopt, false},
      {"the test authority", support::TestPki::instance().ca_file(), true},
      {"the system bundle", "/etc/ssl/certs/ca-certificates.crt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the client of this row is built and gone before the next row begins, so rows
    // cannot influence each other.
    const support::ScopedCertFile scoped(c.cert_file);
    Client client;
    const auto answer = client.send(Request{Method::Get, site.url("/api"), {}, std::nullopt});
    EXPECT_EQ(answer.has_value(), c.accepted) << (answer ? "" : answer.error().message);
  }
  // Clients that do not trust the certificate give up in the handshake, before any request is
  // written, so one of three attempts is recorded.
  EXPECT_EQ(site.requests().size(), 1u) << "only the trusted request got through";
}

TEST(HttpsClient, SendsJsonAndHeadersAndReadsTheAnswer) {
  // The reply repeats the request's target, so each body proves which request it belongs to.
  HttpsTestServer site([](const support::HttpRequest& request) {
    return HttpReply::json(request.method == "POST" ? 201 : 404,
                           "{\"seen\":\"" + request.target + "\"}");
  });
  const auto trust = support::trust_test_ca();
  Client client;
  const auto posted =
      client.send(Request{Method::Post, site.url("/api/x"), {{"x-one", "1", false}}, "{\"a\":1}"});
  // A 404 is still an answer: the outer result holds a value and the status is left to the caller.
  const auto got = client.send(Request{Method::Get, site.url("/api/y"), {}, std::nullopt});

  ASSERT_TRUE(posted.has_value()) << posted.error().message;
  EXPECT_EQ(posted->status, 201);
  EXPECT_EQ(posted->body.value_or(""), R"({"seen":"/api/x"})");
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(got->status, 404);

  const auto requests = site.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  // The test did not set this header: the client adds it when a body is given, and the GET without
  // one goes out without it.
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].header("x-one"), "1");
  EXPECT_EQ(requests[0].body, R"({"a":1})");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].header("content-type"), std::nullopt);
}

TEST(HttpsClient, AnswerCutShortIsABodyErrorWithItsStatus) {
  // Status and headers arrive whole and just the body breaks off, so the caller gets the status
  // and finds the error in the body.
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

// A site that stops half-way, or sends more than any answer of the API
// needs, cannot hold the task or fill the memory: the request fails once the
// phase's time or the body's bound runs out, reading no further.
TEST(HttpsClient, AnswersMustBeginInTimeAndEndInTimeAndInBounds) {
  using std::chrono::milliseconds;
  const auto trust = support::trust_test_ca();
  // Builds a reply that misbehaves as the mode says; the announced size is given only by the row
  // that claims a huge body.
  const auto reply = [](HttpReply::Mode mode, std::string body, std::size_t announced = 0) {
    HttpReply r = HttpReply::json(200, std::move(body));
    r.mode = mode;
    r.announced = announced;
    return r;
  };
  // 64 * 1024 is 65536, the same number as the 1 << 16 in the limits, so this body fits exactly
  // and one more byte does not.
  const std::string bound(64 * 1024, 'x');
  struct Case {
    const char* name;
    HttpReply reply;
    // In order: the time for the answer to begin, the time for the body, and the most bytes of
    // body. The timeout rows shorten one time to 200 ms and leave the other at 20 s, so the error
    // shows which limit ran out.
    network::https::Limits limits;
    // At most one of the two errors is set in a row; with neither, the whole body must arrive.
    std::optional<std::string> request_error;
    std::optional<std::string> body_error;
  };
  const Case cases[] = {
      {"never answers",
       reply(HttpReply::Mode::Silent, ""),
       {milliseconds(200), milliseconds(20'000), 1 << 16},
       "no answer within 200 ms",
       std::nullopt},
      {"body stalls",
       reply(HttpReply::Mode::StallBody, "{\"a\":"),
       {milliseconds(20'000), milliseconds(200), 1 << 16},
       std::nullopt,
       "the body did not arrive within 200 ms"},
      {"endless body",
       reply(HttpReply::Mode::Endless, std::string(1000, 'x')),
       {milliseconds(20'000), milliseconds(20'000), 1 << 16},
       std::nullopt,
       "the body is longer than 65536 bytes"},
      {"announced beyond the bound",
       reply(HttpReply::Mode::Oversized, std::string(1000, 'x'), std::size_t{1} << 30),
       {milliseconds(20'000), milliseconds(20'000), 1 << 16},
       std::nullopt,
       "the body is longer than 65536 bytes"},
      {"one byte beyond the bound",
       HttpReply::json(200, bound + "x"),
       {milliseconds(20'000), milliseconds(20'000), 1 << 16},
       std::nullopt,
       "the body is longer than 65536 bytes"},
      {"exactly the bound",
       HttpReply::json(200, bound),
       {milliseconds(20'000), milliseconds(20'000), 1 << 16},
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpsTestServer site([&](const support::HttpRequest&) { return c.reply; });
    // The limits belong to the client, so each row needs its own.
    Client client(c.limits);
    const auto answer = client.send(Request{Method::Get, site.url("/api"), {}, std::nullopt});
    if (c.request_error) {
      ASSERT_FALSE(answer.has_value());
      EXPECT_EQ(answer.error().message, *c.request_error);
      // Without an answer there is no status or body left to check.
      continue;
    }
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(answer->status, 200);
    if (c.body_error) {
      ASSERT_FALSE(answer->body.has_value());
      EXPECT_EQ(answer->body.error().message, *c.body_error);
    } else {
      EXPECT_EQ(answer->body.value_or("").size(), bound.size());
    }
  }
}

TEST(HttpsHeader, DebugFormHidesSensitiveValues) {
  EXPECT_EQ(fmt::format("{}", Header{"authorization", "Bearer s3cret", true}),
            "authorization: Sensitive");
  // An ordinary value is printed in quotes with inner quotes escaped, so a"b appears as "a\"b".
  EXPECT_EQ(fmt::format("{}", Header{"x-trace", "a\"b", false}), R"(x-trace: "a\"b")");
}

}  // namespace
