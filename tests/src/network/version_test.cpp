/*
 * Runs the version fetch against local sites and checks both the outcome it returns and the lines
 * it logs. The tests script the site's answer, or give an address that cannot be asked, and the
 * log tells apart what the outcome alone cannot. An answer that was read in full gives one info
 * line, even when it is unusable, while a failed request or an unreadable body gives one error
 * line. The test CA has to be trusted while a fetch talks to a local site, and the log capture has
 * to exist before the fetch begins.
 */
#include "network/version.hpp"

#include <chrono>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/cert_file.hpp"
#include "support/closed_port.hpp"
#include "support/https_server.hpp"
#include "support/log_capture.hpp"

namespace {

using network::version::VersionCheck;
using support::HttpReply;
using support::HttpsTestServer;
using support::LogCapture;
using Kind = VersionCheck::Kind;

const VersionCheck current{Kind::Current, {}, {}};
// Carries no reason, so tests that care why a check failed have to read the log.
const VersionCheck unreachable{Kind::Unreachable, {}, {}};

// Versions are compared as plain text, with no trimming and no ordering: "0.2.0 ", "v0.2.0" and
// the older "0.1.9" all count as outdated. The rows assume this client is 0.2.0 and have to change
// with its version.
TEST(VersionCheck, ComparesTheRequiredVersionExactly) {
  struct Case {
    const char* name;
    HttpReply reply;
    VersionCheck expected;
    // Left empty in the row whose body cannot be read; that row expects an error line instead.
    std::string info_line;
  };
  // The transfer itself breaks off here. The "not JSON" row differs: its body arrives whole, so it
  // is logged as an ordinary `Unreachable` outcome.
  HttpReply cut_short = HttpReply::json(200, R"({"version":"0.2.0",)");
  cut_short.mode = HttpReply::Mode::CutBody;
  const std::string current_body = R"({"version":"0.2.0","download_url":""})";
  const auto trust = support::trust_test_ca();
  // Only status 200 is accepted. The 201 row has a perfectly good body and is still unreachable.
  const Case cases[] = {
      {"same version", HttpReply::json(200, current_body), current,
       "version check: Current (this client is 0.2.0)"},
      {"other members ignored",
       HttpReply::json(200, R"({"version":"0.2.0","download_url":"u","x":1})"), current,
       "version check: Current (this client is 0.2.0)"},
      {"trailing blank",
       HttpReply::json(200, R"({"version":"0.2.0 ","download_url":"https://dl.test/c"})"),
       VersionCheck::outdated("0.2.0 ", "https://dl.test/c"),
       R"(version check: Outdated { required: "0.2.0 ", download_url: "https://dl.test/c" } (this client is 0.2.0))"},
      {"leading letter", HttpReply::json(200, R"({"version":"v0.2.0","download_url":""})"),
       VersionCheck::outdated("v0.2.0", ""),
       R"(version check: Outdated { required: "v0.2.0", download_url: "" } (this client is 0.2.0))"},
      {"older version", HttpReply::json(200, R"({"version":"0.1.9","download_url":"d"})"),
       VersionCheck::outdated("0.1.9", "d"),
       R"(version check: Outdated { required: "0.1.9", download_url: "d" } (this client is 0.2.0))"},
      {"status 204", HttpReply::json(204, ""), unreachable,
       "version check: Unreachable (this client is 0.2.0)"},
      {"status 201", HttpReply::json(201, current_body), unreachable,
       "version check: Unreachable (this client is 0.2.0)"},
      {"status 404", HttpReply::json(404, current_body), unreachable,
       "version check: Unreachable (this client is 0.2.0)"},
      {"status 500", HttpReply::json(500, current_body), unreachable,
       "version check: Unreachable (this client is 0.2.0)"},
      {"not JSON", HttpReply::json(200, "<html>"), unreachable,
       "version check: Unreachable (this client is 0.2.0)"},
      {"no download address", HttpReply::json(200, R"({"version":"0.2.0"})"), unreachable,
       "version check: Unreachable (this client is 0.2.0)"},
      {"body cut short", cut_short, unreachable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpsTestServer site([&](const support::HttpRequest&) { return c.reply; });
    LogCapture logs;
    // The address is asked for with `//`, yet the request target and the logged address below must
    // contain just one slash before `api`.
    const VersionCheck outcome = network::version::fetch(site.url("//"));

    EXPECT_EQ(outcome, c.expected) << fmt::format("{}", outcome);
    const auto requests = site.requests();
    // Must be fatal, because the next lines index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/client-version");
    EXPECT_EQ(requests[0].header("authorization"), std::nullopt);

    const auto infos = logs.texts("network::version", spdlog::level::info);
    const auto errors = logs.texts("network::version", spdlog::level::err);
    // One fetch logs either an info line or an error line, never both, so each branch also checks
    // that the other list is empty.
    if (c.info_line.empty()) {
      EXPECT_TRUE(infos.empty());
      ASSERT_EQ(errors.size(), 1u);
      // Only the start is compared; the reason that follows is left open.
      const std::string prefix = fmt::format(
          "version check against {}/api/client-version returned 200, but the body could not be "
          "read: ",
          site.url());
      EXPECT_TRUE(errors[0].starts_with(prefix)) << errors[0];
    } else {
      EXPECT_EQ(infos, std::vector<std::string>{c.info_line});
      EXPECT_TRUE(errors.empty());
    }
  }
}

// The answer is text in the charset its content type names.
TEST(VersionCheck, ReadsTheAnswerInItsCharset) {
  // Puts a zero byte after each character, which is little-endian UTF-16 for ASCII input only: `{`
  // becomes 7B 00. No byte order mark is added, so the reader has to assume this order.
  const auto utf16le = [](std::string_view ascii) {
    std::string out;
    for (char c : ascii) out += {c, '\0'};
    return out;
  };
  struct Case {
    const char* name;
    std::string body;
    std::string content_type;
    VersionCheck expected;
  };
  // The accented letter is C3 A9 in UTF-8 and the single byte E9 in Latin-1, and both must come
  // out as the same UTF-8 text. It also makes the version differ from 0.2.0, so the outcome
  // carries the decoded text and can be compared.
  const Case cases[] = {
      {"none named", "{\"version\":\"0.2.0-\xC3\xA9\",\"download_url\":\"\"}", "application/json",
       VersionCheck::outdated("0.2.0-\xC3\xA9", "")},
      {"Latin-1", "{\"version\":\"0.2.0-\xE9\",\"download_url\":\"\"}",
       "application/json; charset=iso-8859-1", VersionCheck::outdated("0.2.0-\xC3\xA9", "")},
      {"UTF-16", utf16le(R"({"version":"0.2.0","download_url":""})"),
       "application/json; charset=utf-16", current},
  };
  const auto trust = support::trust_test_ca();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpReply reply = HttpReply::json(200, c.body);
    // Replaces the content type that the helper set, as the charset is what the row varies.
    reply.content_type = c.content_type;
    HttpsTestServer site([&](const support::HttpRequest&) { return reply; });
    const VersionCheck outcome = network::version::fetch(site.url());
    EXPECT_EQ(outcome, c.expected) << fmt::format("{}", outcome);
  }
}

// A site that answers with more than any version answer needs is cut off
// once the body's bound is passed, and the check fails.
TEST(VersionCheck, EndlessAnswerIsUnreachable) {
  HttpsTestServer site([](const support::HttpRequest&) {
    // Blanks are legal before a JSON value, so the content gives no reason to stop early and only
    // the size bound can end the read.
    HttpReply reply = HttpReply::json(200, std::string(16 * 1024, ' '));
    reply.mode = HttpReply::Mode::Endless;
    return reply;
  });
  const auto trust = support::trust_test_ca();
  LogCapture logs;
  EXPECT_EQ(network::version::fetch(site.url()), unreachable);
  const auto errors = logs.texts("network::version", spdlog::level::err);
  // Comparing the whole list also proves that nothing else was logged as an error. The bound is
  // taken from the constant, so the test follows a change to it.
  EXPECT_EQ(errors,
            std::vector<std::string>{fmt::format("version check against {}/api/client-version "
                                                 "returned 200, but the body could not be read: "
                                                 "the body is longer than {} bytes",
                                                 site.url(), network::https::max_body_size)});
}

// A site address in plain http to another machine is never asked: the check
// fails at once with the one line of a failed request.
TEST(VersionCheck, PlainHttpToAnotherMachineIsRefused) {
  LogCapture logs;
  // No local site or trusted CA is set up, as the address must be refused before any request. The
  // final slash must not be doubled in the logged address.
  EXPECT_EQ(network::version::fetch("http://play.velmoran.net/"), unreachable);
  EXPECT_EQ(logs.texts("network::version", spdlog::level::err),
            std::vector<std::string>{
                "version check against http://play.velmoran.net/api/client-version failed: "
                "refused address: plain http is allowed only to this machine, not to "
                "play.velmoran.net"});
  EXPECT_TRUE(logs.texts("network::version", spdlog::level::info).empty());
}

TEST(VersionCheck, UnreachableSiteLogsTheFailedRequest) {
  // Nothing listens on this port, so the fetch fails before any certificate matters. The line
  // therefore says "failed" and names no status.
  const support::ClosedPort closed;
  const std::string site = fmt::format("https://localhost:{}", closed.port());
  LogCapture logs;
  EXPECT_EQ(network::version::fetch(site), unreachable);
  const auto errors = logs.texts("network::version", spdlog::level::err);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(
      errors[0].starts_with("version check against " + site + "/api/client-version failed: "))
      << errors[0];
  EXPECT_TRUE(logs.texts("network::version", spdlog::level::info).empty());
}

// A site that takes the request and never answers holds the check for the
// whole request time-out, then the check gives up.
TEST(VersionCheck, SilentSiteGivesUpAfterTheTimeout) {
  HttpsTestServer site([](const support::HttpRequest&) {
    HttpReply reply;
    reply.mode = HttpReply::Mode::Silent;
    return reply;
  });
  const auto trust = support::trust_test_ca();
  LogCapture logs;
  // A steady clock, since a wall clock may be adjusted during the wait.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(network::version::fetch(site.url()), unreachable);
  // Allows a second of slack below the time-out and sets no upper limit, so a slow machine cannot
  // fail it. A fetch that gave up at once would.
  EXPECT_GE(std::chrono::steady_clock::now() - started,
            network::https::answer_timeout - std::chrono::seconds(1));
  const auto errors = logs.texts("network::version", spdlog::level::err);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("version check against ")) << errors[0];
}

}  // namespace
