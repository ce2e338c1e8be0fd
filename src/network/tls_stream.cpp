/*
 * Runs a TLS client over a non-blocking socket while looking blocking to its callers. Handshake,
 * read and write share one loop: try the OpenSSL call, let need_of turn its result into a
 * direction to wait for or an error, wait in wait_socket against one fixed deadline, and try
 * again. OpenSSL reaches the socket through a BIO defined here that only borrows the descriptor;
 * the stream owns the descriptor and the SSL object and releases them together. Once closed, a
 * stream answers reads, writes and waits with an error.
 */
#include "network/tls_stream.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "network/debug_form.hpp"

namespace network::tls {
namespace {

using Clock = std::chrono::steady_clock;
// `no_deadline` waits as long as it takes.
using Deadline = Clock::time_point;
constexpr Deadline no_deadline = Deadline::max();

// Turns a relative wait into a fixed point in time, so that the repeated waits of one call share a
// single budget: with 500 ms allowed and 300 ms spent in a first wait, the next gets at most 200
// ms. A timeout too long for the clock becomes no_deadline.
Deadline deadline_after(std::optional<std::chrono::milliseconds> timeout) {
  const auto now = Clock::now();
  // Compared in milliseconds so that neither side can overflow.
  const auto room = std::chrono::duration_cast<std::chrono::milliseconds>(no_deadline - now);
  if (!timeout || *timeout >= room) return no_deadline;
  return now + *timeout;
}

// OpenSSL's own socket BIO writes with write(2), which raises SIGPIPE when
// the server has gone and would end the whole program. This BIO sends with
// MSG_NOSIGNAL instead, so a vanished peer is an ordinary write error.
int socket_of(BIO* bio) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

// A short send is passed on as it is, and OpenSSL calls again for the rest. A full socket buffer
// must set the retry flag: it makes SSL_get_error report WANT_WRITE, where a plain -1 counts as a
// hard error.
int bio_write(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  ssize_t n;
  do {
    n = ::send(socket_of(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_write(bio);
    return -1;
  }
  return static_cast<int>(n);
}

int bio_read(BIO* bio, char* out, int size) {
  BIO_clear_retry_flags(bio);
  ssize_t n;
  do {
    n = ::recv(socket_of(bio), out, static_cast<std::size_t>(size), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) BIO_set_retry_read(bio);
    return -1;
  }
  // Kept for the BIO_CTRL_EOF query in bio_ctrl, by which OpenSSL can tell a closed connection
  // from a failed read.
  if (n == 0) BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
  return static_cast<int>(n);
}

long bio_ctrl(BIO* bio, int cmd, long, void*) {
  switch (cmd) {
    // The handshake flushes its BIO and takes 0 for a failure, so this command must not fall
    // through to the default.
    case BIO_CTRL_FLUSH: return 1;  // nothing is buffered here
    case BIO_CTRL_EOF: return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0 ? 1 : 0;
    default: return 0;
  }
}

int bio_create(BIO* bio) {
  // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* socket_bio_method() {
  // Made once and kept for the life of the process.
  static BIO_METHOD* const method = [] {
    // No destroy callback is set, so freeing a BIO leaves the socket open; closing it is left to
    // TlsStream::close().
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "game link socket");
    BIO_meth_set_write(m, bio_write);
    BIO_meth_set_read(m, bio_read);
    BIO_meth_set_ctrl(m, bio_ctrl);
    BIO_meth_set_create(m, bio_create);
    return m;
  }();
  return method;
}

StreamError failed(std::string message) {
  return StreamError{StreamError::Kind::Failed, std::move(message)};
}

// Waits until the socket is ready for `events`; false when the deadline passed.
std::expected<bool, StreamError> wait_socket(int fd, short events, Deadline deadline) {
  for (;;) {
    int wait_ms = -1;
    if (deadline != no_deadline) {
      // Worked out afresh on each pass, so interrupted polls do not prolong the wait. Rounding up
      // makes 0.4 ms left a wait of 1 ms instead of a spin of zero-length polls. A deadline
      // already passed is clamped to 0, which still polls once; a negative number would wait
      // without limit.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      wait_ms = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    }
    pollfd pfd{fd, events, 0};
    const int n = ::poll(&pfd, 1, wait_ms);
    // POLLERR and POLLHUP end up here too, as poll() reports them unasked; the caller's next
    // OpenSSL call then meets the error itself.
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return std::unexpected(failed(std::strerror(errno)));
  }
}

// The library's reason for the newest queued error, or a fallback.
std::string library_error(const char* fallback) {
  const unsigned long code = ERR_peek_last_error();
  if (code == 0) return fallback;
  if (const char* reason = ERR_reason_error_string(code)) return reason;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// A connection cut without close-notify shows in one of two ways: a system-call error with errno 0
// and an empty error queue, or a TLS error with its own reason code. The first test holds only if
// the caller cleared both errno and the queue before the OpenSSL call.
bool is_unexpected_eof(int ssl_error, int saved_errno) {
  if (ssl_error == SSL_ERROR_SYSCALL) return saved_errno == 0 && ERR_peek_error() == 0;
  if (ssl_error == SSL_ERROR_SSL) {
    return ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
  }
  return false;
}

// What the TLS layer needs before the operation can go on, or its failure.
enum class Need { Read, Write };

std::expected<Need, StreamError> need_of(int ssl_error, int saved_errno, bool handshaking,
                                         SSL* ssl) {
  if (ssl_error == SSL_ERROR_WANT_READ) return Need::Read;
  if (ssl_error == SSL_ERROR_WANT_WRITE) return Need::Write;
  if (ssl_error == SSL_ERROR_ZERO_RETURN || is_unexpected_eof(ssl_error, saved_errno)) {
    if (handshaking) return std::unexpected(failed("tls handshake eof"));
    return std::unexpected(
        StreamError{StreamError::Kind::UnexpectedEof,
                    "the server closed the connection without a TLS close-notify"});
  }
  if (ssl_error == SSL_ERROR_SYSCALL && saved_errno != 0) {
    return std::unexpected(failed(std::strerror(saved_errno)));
  }
  if (handshaking) {
    // The verify result names the exact cause, such as an expired certificate, where the error
    // queue says only that verification failed.
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
      return std::unexpected(failed(
          fmt::format("invalid peer certificate: {}", X509_verify_cert_error_string(verify))));
    }
  }
  return std::unexpected(failed(library_error("TLS error")));
}

}  // namespace

std::expected<TlsStream, StreamError> TlsStream::handshake(
    int fd, SSL* ssl, std::optional<std::chrono::milliseconds> timeout) {
  TlsStream stream(fd, ssl);  // owns both from here, also on the failure paths
  const Deadline deadline = deadline_after(timeout);
  // The socket must be non-blocking before SSL_connect runs: otherwise a silent server would hold
  // the thread inside recv() and the deadline would not be looked at.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    return std::unexpected(failed(std::strerror(errno)));
  }
  BIO* bio = BIO_new(socket_bio_method());
  if (bio == nullptr) return std::unexpected(failed(library_error("cannot create the socket BIO")));
  // The descriptor number itself is stored in the pointer, so there is nothing to allocate or
  // free; socket_of reverses the cast.
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
  // One BIO serves both directions, and SSL_set_bio takes over its single reference, so SSL_free
  // releases it.
  SSL_set_bio(ssl, bio, bio);

  for (;;) {
    // SSL_get_error also consults this thread's error queue, where an old entry would pass for a
    // failure of this call. errno is zeroed because need_of reads 0 as a closed connection.
    ERR_clear_error();
    errno = 0;
    const int result = SSL_connect(ssl);
    if (result == 1) return stream;
    // Copied at once, since the calls that follow may change errno.
    const int saved_errno = errno;
    auto need = need_of(SSL_get_error(ssl, result), saved_errno, true, ssl);
    if (!need) return std::unexpected(need.error());
    auto ready = wait_socket(fd, *need == Need::Read ? POLLIN : POLLOUT, deadline);
    if (!ready) return std::unexpected(ready.error());
    if (!*ready) {
      // A wait can run out only when there is a deadline, so the timeout is present here.
      const std::string why =
          fmt::format("the TLS handshake did not finish within {}", span_text(*timeout));
      return std::unexpected(StreamError{StreamError::Kind::TimedOut, why});
    }
  }
}

TlsStream::TlsStream(TlsStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), ssl_(std::exchange(other.ssl_, nullptr)) {}

TlsStream& TlsStream::operator=(TlsStream&& other) noexcept {
  // Without this test, assigning a stream to itself would close its own link.
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    ssl_ = std::exchange(other.ssl_, nullptr);
  }
  return *this;
}

TlsStream::~TlsStream() { close(); }

void TlsStream::close() {
  // SSL_free sends nothing: the link ends without a close-notify alert.
  if (ssl_ != nullptr) SSL_free(std::exchange(ssl_, nullptr));
  // Each member is reset as it is released, so a second call, or the destructor after a call, does
  // nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

std::expected<std::size_t, StreamError> TlsStream::read_some(
    std::span<std::uint8_t> buffer, std::optional<std::chrono::milliseconds> timeout) {
  if (ssl_ == nullptr) return std::unexpected(failed("the stream is closed"));
  // A result of 0 also stands for the end of the stream, so a caller that looks for the end has to
  // pass a buffer with room.
  if (buffer.empty()) return 0;
  const Deadline deadline = deadline_after(timeout);
  for (;;) {
    ERR_clear_error();
    errno = 0;
    std::size_t got = 0;
    const int result = SSL_read_ex(ssl_, buffer.data(), buffer.size(), &got);
    if (result == 1) return got;
    const int saved_errno = errno;
    const int ssl_error = SSL_get_error(ssl_, result);
    // Tested before need_of, which treats the same code as an error.
    if (ssl_error == SSL_ERROR_ZERO_RETURN) return 0;  // clean close-notify
    auto need = need_of(ssl_error, saved_errno, false, ssl_);
    if (!need) return std::unexpected(need.error());
    // The direction comes from OpenSSL, not from the operation: a read may first have to send a
    // protocol message and so wait for room to write. Being ready may still yield only part of a
    // record, hence the loop.
    auto ready = wait_socket(fd_, *need == Need::Read ? POLLIN : POLLOUT, deadline);
    if (!ready) return std::unexpected(ready.error());
    if (!*ready)
      return std::unexpected(
          StreamError{StreamError::Kind::TimedOut, "timed out waiting for data"});
  }
}

std::expected<void, StreamError> TlsStream::write_all(
    std::span<const std::uint8_t> data, std::optional<std::chrono::milliseconds> timeout) {
  if (ssl_ == nullptr) return std::unexpected(failed("the stream is closed"));
  const Deadline deadline = deadline_after(timeout);
  // Without partial writes, a retried SSL_write_ex gets the same arguments and
  // reports the whole length once every record is out.
  while (!data.empty()) {
    ERR_clear_error();
    errno = 0;
    std::size_t written = 0;
    const int result = SSL_write_ex(ssl_, data.data(), data.size(), &written);
    if (result == 1) {
      // The span moves on only after a success, which keeps the arguments of a retry unchanged.
      data = data.subspan(written);
      continue;
    }
    const int saved_errno = errno;
    auto need = need_of(SSL_get_error(ssl_, result), saved_errno, false, ssl_);
    if (!need) return std::unexpected(need.error());
    auto ready = wait_socket(fd_, *need == Need::Read ? POLLIN : POLLOUT, deadline);
    if (!ready) return std::unexpected(ready.error());
    if (!*ready) {
      return std::unexpected(
          StreamError{StreamError::Kind::TimedOut,
                      fmt::format("the server took no data for {}", span_text(*timeout))});
    }
  }
  return {};
}

// SSL_has_pending also counts bytes taken from the socket but not yet processed, so true does not
// promise application data.
bool TlsStream::has_buffered_data() const { return ssl_ != nullptr && SSL_has_pending(ssl_) == 1; }

std::expected<bool, StreamError> TlsStream::wait_readable(std::chrono::milliseconds timeout) {
  if (ssl_ == nullptr) return std::unexpected(failed("the stream is closed"));
  if (has_buffered_data()) return true;
  return wait_socket(fd_, POLLIN, deadline_after(timeout));
}

}  // namespace network::tls
