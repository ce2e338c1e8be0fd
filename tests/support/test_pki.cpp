/*
 * Creates EC keys and X.509 certificates with OpenSSL and writes each pair as PEM into one static
 * folder. The constructor issues the self-signed authority first and then signs both server
 * certificates with its key. For each identity, issue makes the key, has make_certificate build
 * and sign the certificate, and stores both files. The raw OpenSSL objects belong to TestPki until
 * its destructor releases them.
 */
#include "support/test_pki.hpp"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "support/temp_dir.hpp"

namespace support {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  check(X509_add_ext(cert, ext, -1) == 1, "add extension");
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// Issued by `issuer` (or self-signed when it is null), valid from an hour ago
// for thirty days.
X509* make_certificate(EVP_PKEY* key, const char* common_name, long serial, X509* issuer,
                       EVP_PKEY* issuer_key, const char* subject_alt_names) {
  X509* cert = X509_new();
  check(cert != nullptr, "new certificate");
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  // A self-signed certificate is its own signer, so its subject name must be set before the issuer
  // name is copied from it.
  X509* signer = issuer != nullptr ? issuer : cert;
  X509_set_issuer_name(cert, X509_get_subject_name(signer));
  add_extension(cert, signer, NID_subject_key_identifier, "hash");
  // Copies the signer's subject key identifier, so for a self-signed certificate the line above
  // has to come first.
  add_extension(cert, signer, NID_authority_key_identifier, "keyid:always");
  // The absence of alternative names is what selects an authority, which may sign certificates;
  // with names, the result is a TLS server certificate that may not.
  if (subject_alt_names == nullptr) {
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert, signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert, signer, NID_subject_alt_name, subject_alt_names);
  }
  // Signing comes last because the signature covers the fields and extensions set above.
  check(X509_sign(cert, issuer_key != nullptr ? issuer_key : key, EVP_sha256()) > 0, "sign");
  return cert;
}

std::string to_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // data points into the BIO's own buffer and has no terminating zero, so it is copied by size
  // before BIO_free.
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

std::string to_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

TempDir& folder() {
  // First used while TestPki is being constructed, so this static is finished earlier and
  // destroyed later than that instance.
  static TempDir dir;
  return dir;
}

TestIdentity issue(const char* file_stem, const char* common_name, long serial,
                   const TestIdentity* issuer, const char* subject_alt_names) {
  TestIdentity id;
  id.key = EVP_EC_gen("P-256");
  check(id.key != nullptr, "key");
  id.certificate =
      make_certificate(id.key, common_name, serial, issuer ? issuer->certificate : nullptr,
                       issuer ? issuer->key : nullptr, subject_alt_names);
  id.certificate_file = folder().write(std::string(file_stem) + ".crt", to_pem(id.certificate));
  id.key_file = folder().write(std::string(file_stem) + ".key", to_pem(id.key));
  return id;
}

void release(TestIdentity& id) {
  X509_free(id.certificate);
  EVP_PKEY_free(id.key);
}

}  // namespace

const TestPki& TestPki::instance() {
  static const TestPki pki;
  return pki;
}

// Members initialise in declaration order, so authority_ is complete before the server
// certificates are issued from it.
TestPki::TestPki()
    : authority_(issue("ca", "Velmoran Test CA", 1, nullptr, nullptr)),
      localhost_(
          issue("localhost", "localhost", 2, &authority_, "DNS:localhost,IP:127.0.0.1,IP:::1")),
      other_name_(issue("other", "other.test", 3, &authority_, "DNS:other.test")),
      ca_key_pem_(to_pem(authority_.key)),
      ca_pem_(to_pem(authority_.certificate)) {}

TestPki::~TestPki() {
  release(authority_);
  release(localhost_);
  release(other_name_);
}

}  // namespace support
