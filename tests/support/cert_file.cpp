#include "support/cert_file.hpp"

#include <chrono>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include <openssl/x509.h>

#include <engine/tasks/task_pool.hpp>

#include "support/test_pki.hpp"

namespace support {
namespace {

// The name OpenSSL itself looks up, "SSL_CERT_FILE" on every build so far.
const char* variable() { return X509_get_default_cert_file_env(); }

void set_or_unset(const std::optional<std::string>& value) {
  if (value) {
    ::setenv(variable(), value->c_str(), 1);
  } else {
    ::unsetenv(variable());
  }
}

}  // namespace

ScopedCertFile::ScopedCertFile(const std::optional<std::string>& file) {
  if (const char* now = std::getenv(variable())) previous_ = now;
  set_or_unset(file);
}

ScopedCertFile::~ScopedCertFile() {
  // A request the test abandoned (a superseded sign-in, say) may still be on
  // the shared pool, about to read the variable; changing the environment
  // under it is a data race. Its own deadlines end it well within the limit.
  if (!engine::IoTaskPool::get().wait_idle(std::chrono::seconds(30))) {
    spdlog::warn("background work still running as the test's trust ends");
  }
  set_or_unset(previous_);
}

ScopedCertFile trust_test_ca() { return ScopedCertFile(TestPki::instance().ca_file()); }

}  // namespace support
