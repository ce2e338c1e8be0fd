// A certificate authority made at test time, and the server certificates it
// issued: one for this machine ("localhost", 127.0.0.1, ::1) and one for
// another name. Keys and certificates exist in memory and as PEM files in a
// private folder that lives as long as the process.
#pragma once

#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace support {

/// A certificate with its private key.
struct TestIdentity {
  X509* certificate = nullptr;
  EVP_PKEY* key = nullptr;
  std::string certificate_file;
  std::string key_file;
};

class TestPki {
 public:
  /// The process-wide set, made on first use.
  static const TestPki& instance();

  /// PEM file holding only the authority's certificate: the trust to add.
  const std::string& ca_file() const { return authority_.certificate_file; }
  /// The authority itself (its certificate is in `ca_file`).
  const TestIdentity& authority() const { return authority_; }
  /// Issued for DNS "localhost" and the addresses 127.0.0.1 and ::1.
  const TestIdentity& localhost() const { return localhost_; }
  /// Issued for DNS "other.test" only: valid, but for another server.
  const TestIdentity& other_name() const { return other_name_; }
  /// PEM text of the authority's private key (a file with no certificate).
  const std::string& ca_key_pem() const { return ca_key_pem_; }
  /// PEM text of the authority's certificate.
  const std::string& ca_pem() const { return ca_pem_; }

  ~TestPki();

 private:
  TestPki();

  TestIdentity authority_;
  TestIdentity localhost_;
  TestIdentity other_name_;
  std::string ca_key_pem_;
  std::string ca_pem_;
};

}  // namespace support
