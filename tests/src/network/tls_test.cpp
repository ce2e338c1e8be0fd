/*
 * Checks the TLS client from the inside out: splitting a server address, building the trust
 * settings, then connecting to a real local server. The larger tests walk tables of cases, and a
 * trace names the row that failed. Where a local server runs, a test compares the client's result
 * with what the server counted or saw, so a failure has to appear at the right stage: setup,
 * resolve, connect or handshake. A failed connection carries its stage as a kind, plus the inner
 * setup error when the configuration was at fault.
 */
#include "network/tls.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "support/closed_port.hpp"
#include "support/temp_dir.hpp"
#include "support/test_pki.hpp"
#include "support/tls_server.hpp"

namespace {

using network::tls::ConnectError;
using network::tls::TlsSetupError;
using support::TestPki;
using support::TlsServerOptions;
using support::TlsTestServer;

// `error` decides which half of a row is read. When it is set, only the kind and `message` are
// compared; when it is empty, `message` is ignored and the parsed parts are compared.
struct AddressCase {
  std::string_view input;
  // Expected on success:
  std::string_view host;
  std::string_view port;
  bool ip;
  // Empty when the port text is not a number from 0 to 65535: "65536" and "-1" give no number,
  // while "0" gives 0.
  std::optional<std::uint16_t> port_number;
  // Expected on failure (empty when the address is accepted):
  std::optional<TlsSetupError::Kind> error;
  // An owning string, because the last row builds its message from `long_label` and a view of that
  // temporary would dangle.
  std::string message;
};

// Cutting at the last colon turns a bare "::1" into host ":" and port "1", so it fails as a bad
// name and not as a bad address. Brackets are stripped before the host is judged, even when
// doubled: "[[::1]]:7" gives "::1".
TEST(ServerAddress, SplitsAtTheLastColonAndChecksTheHost) {
  using Kind = TlsSetupError::Kind;
  // A DNS label holds at most 63 bytes, so 64 letters is the shortest label that is too long.
  const std::string long_label(64, 'a');
  // Named so that it outlives the table: `input` is only a view into it.
  const std::string long_name = long_label + ".test:1";
  const AddressCase cases[] = {
      {"localhost:5555", "localhost", "5555", false, 5555, {}, {}},
      {"game.example.com:443", "game.example.com", "443", false, 443, {}, {}},
      {"127.0.0.1:80", "127.0.0.1", "80", true, 80, {}, {}},
      {"[::1]:5555", "::1", "5555", true, 5555, {}, {}},
      {"[[::1]]:7", "::1", "7", true, 7, {}, {}},
      {"localhost.:1", "localhost.", "1", false, 1, {}, {}},
      {"under_score.test:0", "under_score.test", "0", false, 0, {}, {}},
      // The port is only looked at when connecting.
      {"game.test:abc", "game.test", "abc", false, std::nullopt, {}, {}},
      {"game.test:65536", "game.test", "65536", false, std::nullopt, {}, {}},
      {"game.test:", "game.test", "", false, std::nullopt, {}, {}},
      {"game.test:-1", "game.test", "-1", false, std::nullopt, {}, {}},
      {"localhost", {}, {}, false, {}, Kind::Address, "localhost is not host:port"},
      {"", {}, {}, false, {}, Kind::Address, " is not host:port"},
      {"::1", {}, {}, false, {}, Kind::ServerName, ": is not a valid server name"},
      {":5555", {}, {}, false, {}, Kind::ServerName, " is not a valid server name"},
      {"bad host:1", {}, {}, false, {}, Kind::ServerName, "bad host is not a valid server name"},
      {"-lead.test:1",
       {},
       {},
       false,
       {},
       Kind::ServerName,
       "-lead.test is not a valid server name"},
      {"a..b:1", {}, {}, false, {}, Kind::ServerName, "a..b is not a valid server name"},
      {"1.2.3:1", {}, {}, false, {}, Kind::ServerName, "1.2.3 is not a valid server name"},
      {long_name,
       {},
       {},
       false,
       {},
       Kind::ServerName,
       long_label + ".test is not a valid server name"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.input);
    const auto parsed = network::tls::parse_server_address(c.input);
    if (c.error) {
      // A fatal check, since the lines below read an error that exists only when parsing failed.
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().kind, *c.error);
      EXPECT_EQ(parsed.error().message(), c.message);
      continue;
    }
    // The streamed text is evaluated only when the assertion fails, which is when there is an
    // error to read.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->is_ip_literal, c.ip);
    // Parsing keeps the port as text and this call converts it, which is why "game.test:abc"
    // parses and still has no number.
    EXPECT_EQ(parsed->port_number(), c.port_number);
  }
}

// Everything wrong with the configuration is found before the first
// connection attempt: the listening server must never see a connection.
TEST(TlsConnect, ConfigurationErrorsComeBeforeAnyTraffic) {
  TlsTestServer server([](support::ServerConnection&) {});
  support::TempDir dir;
  const TestPki& pki = TestPki::instance();
  const std::string missing = (dir.path() / "missing.pem").string();
  const std::string empty = dir.write("empty.pem", "");
  // Readable PEM that holds a key and no certificate, so it must be reported like the empty file
  // and not as a parse error.
  const std::string key_only = dir.write("key.pem", pki.ca_key_pem());
  // The first half of the text keeps the opening line and loses the closing one.
  const std::string cut = dir.write("cut.pem", pki.ca_pem().substr(0, pki.ca_pem().size() / 2));
  // The `*` is outside the base64 alphabet and stands third in the body, hence "offset 2" in the
  // expected message.
  const std::string bad_base64 =
      dir.write("b64.pem", "-----BEGIN CERTIFICATE-----\nAB*D\n-----END CERTIFICATE-----\n");
  // The opening line lacks its five closing dashes, so the section start itself is refused.
  const std::string bad_start =
      dir.write("start.pem", "-----BEGIN CERTIFICATE\nQUJD\n-----END CERTIFICATE-----\n");
  // The body is valid base64 for three bytes, too few for a certificate. The PEM reading passes
  // and the failure comes one step later, as kind `Tls` instead of `ExtraCa`.
  const std::string not_der =
      dir.write("der.pem", "-----BEGIN CERTIFICATE-----\nQUJD\n-----END CERTIFICATE-----\n");
  const std::string folder = dir.path().string();

  struct Case {
    std::string address;
    std::optional<std::string> extra_ca;
    ConnectError::Kind kind;
    // Set for configuration failures only. The resolve rows leave it empty, and their inner error
    // is not looked at.
    std::optional<TlsSetupError::Kind> setup;
    std::string message;  // exact, or a prefix when `prefix_only`
    // Loosens only the comparison of the message; the kinds are still compared in full.
    bool prefix_only = false;
  };
  using Kind = ConnectError::Kind;
  using Setup = TlsSetupError::Kind;
  // A reachable address, so in the rows that use it the extra CA is the only thing wrong. If the
  // CA were read after connecting, the server's count would show it.
  const std::string at = server.address("localhost");
  const Case cases[] = {
      {"localhost", pki.ca_file(), Kind::Setup, Setup::Address, "localhost is not host:port"},
      {"::1", pki.ca_file(), Kind::Setup, Setup::ServerName, ": is not a valid server name"},
      {at, missing, Kind::Setup, Setup::ExtraCa,
       "cannot read the extra CA " + missing + ": I/O error: No such file or directory"},
      {at, folder, Kind::Setup, Setup::ExtraCa,
       "cannot read the extra CA " + folder + ": I/O error: Is a directory"},
      {at, empty, Kind::Setup, Setup::EmptyExtraCa,
       "the extra CA " + empty + " contains no certificates"},
      {at, key_only, Kind::Setup, Setup::EmptyExtraCa,
       "the extra CA " + key_only + " contains no certificates"},
      {at, cut, Kind::Setup, Setup::ExtraCa,
       "cannot read the extra CA " + cut +
           ": missing section end marker: \"-----END CERTIFICATE-----\""},
      {at, bad_base64, Kind::Setup, Setup::ExtraCa,
       "cannot read the extra CA " + bad_base64 +
           ": base64 decode error: invalid symbol \"*\" at offset 2"},
      {at, bad_start, Kind::Setup, Setup::ExtraCa,
       "cannot read the extra CA " + bad_start +
           ": illegal section start: \"-----BEGIN CERTIFICATE\""},
      {at, not_der, Kind::Setup, Setup::Tls, "", true},
      {"localhost:abc", pki.ca_file(), Kind::Resolve, std::nullopt, "invalid port value"},
      {"localhost:70000", pki.ca_file(), Kind::Resolve, std::nullopt, "invalid port value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + " / " + c.extra_ca.value_or("-"));
    const auto stream = network::tls::connect(c.address, c.extra_ca);
    ASSERT_FALSE(stream.has_value());
    EXPECT_EQ(stream.error().kind, c.kind);
    if (c.setup) {
      // Must be fatal, because the next lines dereference the inner error.
      ASSERT_TRUE(stream.error().setup.has_value());
      EXPECT_EQ(stream.error().setup->kind, *c.setup);
      EXPECT_EQ(stream.error().message, stream.error().setup->message());
    }
    if (c.prefix_only) {
      EXPECT_TRUE(stream.error().message.starts_with(c.message)) << stream.error().message;
    } else {
      EXPECT_EQ(stream.error().message, c.message);
    }
  }
  EXPECT_EQ(server.connections(), 0);
}

// OpenSSL takes its default trust locations from these two variables. Both are pointed at nothing,
// since a default left in place for either could still supply roots. The extra CA alone is then
// enough to build a context.
TEST(TlsConnect, ExtraCaAddsToTheSystemRootsWhichMustNotBeEmpty) {
  support::TempDir empty_dir;
  // Copied at once, because `setenv` may invalidate the pointer that `getenv` returned. The
  // optional keeps "not set" apart from "set to an empty value".
  const std::optional<std::string> saved_file =
      std::getenv("SSL_CERT_FILE") ? std::optional<std::string>(std::getenv("SSL_CERT_FILE"))
                                   : std::nullopt;
  const std::optional<std::string> saved_dir =
      std::getenv("SSL_CERT_DIR") ? std::optional<std::string>(std::getenv("SSL_CERT_DIR"))
                                  : std::nullopt;
  ::setenv("SSL_CERT_FILE", (empty_dir.path() / "none.pem").c_str(), 1);
  ::setenv("SSL_CERT_DIR", empty_dir.path().c_str(), 1);

  // Both contexts are built under the changed environment but checked only after it is restored. A
  // fatal assertion returns from the test, and before the restore it would leave later tests
  // without system roots.
  const auto without = network::tls::build_client_context(std::nullopt);
  const auto with = network::tls::build_client_context(TestPki::instance().ca_file());

  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  };
  restore("SSL_CERT_FILE", saved_file);
  restore("SSL_CERT_DIR", saved_dir);

  ASSERT_FALSE(without.has_value());
  EXPECT_EQ(without.error().kind, TlsSetupError::Kind::Tls);
  EXPECT_EQ(without.error().message(), "No CA certificates were loaded from the system");
  EXPECT_TRUE(with.has_value());
  // With the environment restored the same call succeeds, so the roots are read for each build.
  // This needs a machine that has system roots.
  EXPECT_TRUE(network::tls::build_client_context(std::nullopt).has_value());
}

struct HandshakeCase {
  const char* name;
  const char* host;  // as written in the server address
  // Chooses which certificate the server presents: the one for another name, or the one for
  // localhost.
  bool other_name_certificate;
  bool trust_test_ca;
  int server_max_version;
  bool ipv6;
  bool close_before_handshake;
  // Expected: no error message means success; else a prefix of it.
  std::optional<std::string_view> error;
  // Empty for IP literals, because the SNI extension carries only host names.
  std::string_view sni;  // what the server saw, on success
};

TEST(TlsConnect, HandshakeChecksTrustNameAndVersion) {
  const HandshakeCase cases[] = {
      {"trusted through the extra CA",
       "localhost",
       false,
       true,
       TLS1_3_VERSION,
       false,
       false,
       {},
       "localhost"},
      {"IPv4 literal, no SNI", "127.0.0.1", false, true, TLS1_3_VERSION, false, false, {}, ""},
      {"IPv6 literal in brackets", "[::1]", false, true, TLS1_3_VERSION, true, false, {}, ""},
      {"system roots only", "localhost", false, false, TLS1_3_VERSION, false, false,
       "invalid peer certificate: unable to get local issuer certificate", ""},
      {"certificate for another name", "localhost", true, true, TLS1_3_VERSION, false, false,
       "invalid peer certificate: hostname mismatch", ""},
      {"certificate without this address", "127.0.0.1", true, true, TLS1_3_VERSION, false, false,
       "invalid peer certificate: IP address mismatch", ""},
      {"server limited to TLS 1.2", "localhost", false, true, TLS1_2_VERSION, false, false,
       "tlsv1 alert protocol version", ""},
      {"server closes at once", "localhost", false, true, TLS1_3_VERSION, false, true,
       "tls handshake eof", ""},
  };
  const TestPki& pki = TestPki::instance();
  for (const HandshakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker that tells a handler that never ran from one that saw no SNI.
    std::string seen_sni = "(none)";
    TlsServerOptions options;
    options.identity = c.other_name_certificate ? &pki.other_name() : &pki.localhost();
    // TLS 1.2 is always allowed, so the row capped at 1.2 leaves the server just that version. The
    // client must not accept it, and the expected text is the alert the server sends back.
    options.min_version = TLS1_2_VERSION;
    options.max_version = c.server_max_version;
    options.ipv6 = c.ipv6;
    options.close_before_handshake = c.close_before_handshake;
    {
      TlsTestServer server(
          [&](support::ServerConnection& connection) {
            seen_sni = connection.server_name();
            connection.write_all("hello");
          },
          options);
      const auto extra_ca = c.trust_test_ca ? std::optional(pki.ca_file()) : std::nullopt;
      auto stream = network::tls::connect(server.address(c.host), extra_ca);
      if (c.error) {
        ASSERT_FALSE(stream.has_value());
        // The server was listening, so the failure must be placed after the TCP connection and not
        // in `Connect`.
        EXPECT_EQ(stream.error().kind, ConnectError::Kind::Handshake);
        EXPECT_TRUE(stream.error().message.starts_with(*c.error)) << stream.error().message;
        EXPECT_EQ(server.handshakes(), 0);
        // Leaving the block here also stops this row's server; `seen_sni` is not compared for
        // failures.
        continue;
      }
      ASSERT_TRUE(stream.has_value()) << stream.error().message;
      std::uint8_t buffer[5];
      // A read error becomes 0 and fails the comparison. The five bytes show that the session
      // carries data after the handshake.
      ASSERT_EQ(stream->read_some(buffer).value_or(0), 5u);
      EXPECT_EQ(std::string(buffer, buffer + 5), "hello");
    }  // the server stops, so its handler's view is complete
    EXPECT_EQ(seen_sni, c.sni);
  }
}

TEST(TlsConnect, ClosedPortIsAConnectError) {
  const support::ClosedPort closed;
  // An IP literal needs no name lookup and gives a single address to try, so the refusal belongs
  // to the connect stage alone.
  const auto stream = network::tls::connect(fmt::format("127.0.0.1:{}", closed.port()),
                                            TestPki::instance().ca_file());
  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error().kind, ConnectError::Kind::Connect);
  EXPECT_EQ(stream.error().message, "Connection refused");
}

}  // namespace
