/*
 * Runs the client's TLS stream against a local TLS server and checks what callers rely on: data in
 * both directions, how the end of a connection is told, time limits, and failure after a close.
 * Each test gives the server a small script, connects through connect_to with the test CA as trust
 * anchor, and inspects the results. A clean close reads as zero bytes, while a cut connection and
 * an expired wait are errors of different kinds.
 */
#include "network/tls_stream.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <engine/testing/wait.hpp>

#include "network/tls.hpp"
#include "support/test_pki.hpp"
#include "support/tls_server.hpp"

namespace {

using namespace std::chrono_literals;
using network::tls::StreamError;
using network::tls::TlsStream;
using support::ServerConnection;
using support::TlsTestServer;

TlsStream connect_to(const TlsTestServer& server) {
  auto stream =
      network::tls::connect(server.address("localhost"), support::TestPki::instance().ca_file());
  // Throws because ASSERT macros cannot be used in a function that returns a value; gtest reports
  // the exception as a failure of the test.
  if (!stream) throw std::runtime_error(stream.error().message);
  return std::move(*stream);
}

// The span only points into the text, which must outlive the call it is passed to.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One read may return less than asked, so this loops until size bytes are there. It never asks for
// more than is still missing, and returns what it has on an error, a timeout or a close.
std::string read_text(TlsStream& stream, std::size_t size) {
  std::string out;
  std::uint8_t buffer[256];
  while (out.size() < size) {
    auto got =
        stream.read_some(std::span(buffer, std::min(sizeof buffer, size - out.size())), 5000ms);
    if (!got || *got == 0) break;
    out.append(buffer, buffer + *got);
  }
  return out;
}

TEST(TlsStream, NagleIsOff) {
  TlsTestServer server([](ServerConnection&) {});
  TlsStream stream = connect_to(server);
  int value = 0;
  socklen_t size = sizeof value;
  ASSERT_EQ(::getsockopt(stream.native_handle(), IPPROTO_TCP, TCP_NODELAY, &value, &size), 0);
  EXPECT_EQ(value, 1);
}

TEST(TlsStream, CarriesBytesBothWaysUntilACleanClose) {
  TlsTestServer server([](ServerConnection& connection) {
    std::uint8_t request[4];
    if (!connection.read_exact(request)) return;
    connection.write_all(std::string(request, request + 4) + "-pong");
    connection.close_notify();
  });
  TlsStream stream = connect_to(server);
  ASSERT_TRUE(stream.write_all(bytes("ping")).has_value());
  EXPECT_EQ(read_text(stream, 9), "ping-pong");
  std::uint8_t buffer[8];
  const auto end = stream.read_some(buffer, 5000ms);
  ASSERT_TRUE(end.has_value()) << end.error().message;
  EXPECT_EQ(*end, 0u);
}

TEST(TlsStream, TcpCloseWithoutCloseNotifyIsAnError) {
  TlsTestServer server([](ServerConnection& connection) { connection.close_abruptly(); });
  TlsStream stream = connect_to(server);
  std::uint8_t buffer[8];
  const auto result = stream.read_some(buffer, 5000ms);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, StreamError::Kind::UnexpectedEof);
}

TEST(TlsStream, WaitsNoLongerThanAsked) {
  // Holds the server back until the client has seen its timeout. The future is shared so that the
  // server's lambda can hold a copy.
  std::promise<void> send_now;
  auto go = send_now.get_future().share();
  TlsTestServer server([go](ServerConnection& connection) {
    go.wait();
    connection.write_all("late");
    std::uint8_t hold[1];
    connection.read_some(hold);  // keep the connection open until the client leaves
  });
  TlsStream stream = connect_to(server);
  std::uint8_t buffer[8];

  const auto nothing = stream.read_some(buffer, 50ms);
  ASSERT_FALSE(nothing.has_value());
  EXPECT_EQ(nothing.error().kind, StreamError::Kind::TimedOut);
  // The fallback of true makes an error fail the check as well, not only a stream that is
  // readable.
  EXPECT_EQ(stream.wait_readable(0ms).value_or(true), false);

  send_now.set_value();
  // Readiness may come from TLS records without data (session tickets), so
  // wait and try until the data shows up, as a multiplexing caller would.
  std::string got;
  // At most 50 waits of 100 ms, about 5 s, so missing data fails the test instead of hanging it.
  for (int tries = 0; tries < 50 && got.empty(); ++tries) {
    if (!stream.wait_readable(100ms).value_or(false)) continue;
    // With a limit of 0 ms the read does not wait; a timeout simply leads to another try.
    if (auto n = stream.read_some(buffer, 0ms); n && *n > 0) got.assign(buffer, buffer + *n);
  }
  EXPECT_EQ(got, "late");
}

TEST(TlsStream, WritingToAVanishedServerFailsWithoutKillingTheProgram) {
  TlsTestServer server([](ServerConnection& connection) { connection.close_abruptly(); });
  TlsStream stream = connect_to(server);
  const std::string block(16384, 'x');
  std::optional<StreamError> failure;
  // The first writes may still land in the kernel's buffer; once the peer's
  // reset arrives, a write fails (EPIPE), which must not raise SIGPIPE.
  ASSERT_TRUE(engine::testing::wait_until([&] {
    if (auto written = stream.write_all(bytes(block)); !written) failure = written.error();
    return failure.has_value();
  }));
  EXPECT_EQ(failure->kind, StreamError::Kind::Failed);
}

TEST(TlsStream, ClosedStreamRefusesWork) {
  TlsTestServer server([](ServerConnection&) {});
  TlsStream stream = connect_to(server);
  stream.close();
  EXPECT_FALSE(stream.is_open());
  std::uint8_t buffer[4];
  // Refusal means an error value, not zero bytes, which would look like a clean close by the
  // server.
  EXPECT_FALSE(stream.read_some(buffer).has_value());
  EXPECT_FALSE(stream.write_all(bytes("x")).has_value());
}

}  // namespace
