// Trust set through OpenSSL's SSL_CERT_FILE, the way a deployment would aim
// the client at another authority. The web client reads the variable for
// every request and the game link when it builds its context, so a test sets
// it for its own span; the value found before is put back afterwards.
#pragma once

#include <optional>
#include <string>

namespace support {

/// Sets SSL_CERT_FILE for the lifetime of the object. Not movable: the
/// restore must happen exactly once, where the scope ends, and it first waits
/// for the shared input/output pool to go idle, since its jobs read the
/// variable.
class ScopedCertFile {
 public:
  /// Points SSL_CERT_FILE at `file`, or removes the variable when empty.
  explicit ScopedCertFile(const std::optional<std::string>& file);
  ~ScopedCertFile();
  ScopedCertFile(const ScopedCertFile&) = delete;
  ScopedCertFile& operator=(const ScopedCertFile&) = delete;

 private:
  std::optional<std::string> previous_;
};

/// SSL_CERT_FILE at the test authority of `TestPki` (its only root).
ScopedCertFile trust_test_ca();

}  // namespace support
