/*
 * Keeps a small certificate authority and a server certificate for localhost in the data folder.
 * `ensure_identity` reads the three files back and returns their paths if `usable` accepts them as
 * a set; otherwise `make_identity` makes new keys, lets `make_certificate` build first the
 * authority and then the server certificate it signs, and writes them out. The set is replaced as
 * a whole, never one file alone. OpenSSL objects are held in owning pointers, so every early
 * return frees them.
 */
#include "tools/devserver/pki.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "tools/devserver/log.hpp"

namespace devserver::pki {

namespace {

namespace fs = std::filesystem;

// One deleter with an overload per OpenSSL type, so each `unique_ptr` picks the matching free
// function by its pointer type.
struct Free {
  void operator()(X509* p) const { X509_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(BIGNUM* p) const { BN_free(p); }
};
using Cert = std::unique_ptr<X509, Free>;
using Key = std::unique_ptr<EVP_PKEY, Free>;

constexpr long kDay = 24L * 3600;
/// Both certificates are valid this long; they are made anew before they run out.
constexpr long kValidity = 2 * 365 * kDay;
/// Certificates with less than this left are replaced at start.
constexpr long kRenewBefore = 7 * kDay;

// The context gives OpenSSL both certificates, from which it works out values such as "hash" and
// "keyid". `X509_add_ext` stores a copy, appended at the end by -1, so `ext` is still ours to
// free.
bool add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// With 127 bits the top bit of the 16 bytes stays clear, so the number is positive and needs no
// extra byte. It is written straight into the certificate's own serial field.
bool random_serial(X509* cert) {
  std::unique_ptr<BIGNUM, Free> serial(BN_new());
  return serial && BN_rand(serial.get(), 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
         BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr;
}

// Issued by `issuer` with `issuer_key`, or self-signed when `issuer` is null.
Cert make_certificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key) {
  Cert cert(X509_new());
  // The version field counts from zero: 2 means X.509 version 3, the one that allows extensions.
  if (!cert || X509_set_version(cert.get(), 2) != 1 || !random_serial(cert.get())) return nullptr;
  // An hour of slack for clocks that differ a little.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidity);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The order matters: the subject identifier is a hash of the public key, so the key must be set
  // by now, and the authority identifier is copied from the signer's subject identifier. In a
  // self-signed certificate that is the one added just before.
  bool ok = add_extension(cert.get(), signer, NID_subject_key_identifier, "hash") &&
            add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (issuer == nullptr) {
    // A path length of 0 lets this authority sign server certificates but no further authorities.
    ok = ok &&
         add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
         add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Clients match the host against the alternative names, so both the name and the address are
    // listed; a connection by any other name fails the check.
    ok = ok && add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
         add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature") &&
         add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
         add_extension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  }
  // Signing comes last because the signature covers all the fields above; a later change would
  // make it invalid. `X509_sign` returns the signature's size, or 0 when it fails.
  if (!ok || X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) <= 0) {
    return nullptr;
  }
  return cert;
}

std::string pem_of(X509* cert) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  // `data` points into the BIO's own buffer, so the text is copied into the string before `bio` is
  // freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string pem_of(EVP_PKEY* key) {
  std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted and only the file's rights protect it.
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// Writes through a temporary file renamed into place, so a crash never leaves half a file.
std::expected<void, std::string> write_file(const fs::path& path, const std::string& text,
                                            mode_t mode) {
  // The temporary file lies in the same folder, since a rename replaces its target in one step
  // only within one file system.
  const fs::path temp = path.string() + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0)
    return std::unexpected(fmt::format("cannot write {}: {}", temp.string(), std::strerror(errno)));
  // A leftover temporary file keeps its old rights through O_TRUNC: set them again.
  const bool ok = ::fchmod(fd, mode) == 0 &&
                  ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                  ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    return std::unexpected(fmt::format("cannot write {}: {}", path.string(), std::strerror(errno)));
  }
  return {};
}

// A missing file and a damaged one both give null, so `usable` treats them alike and a new
// identity is made.
Cert read_certificate(const fs::path& path) {
  std::unique_ptr<BIO, Free> bio(BIO_new_file(path.c_str(), "r"));
  return Cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Key read_key(const fs::path& path) {
  std::unique_ptr<BIO, Free> bio(BIO_new_file(path.c_str(), "r"));
  return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// `X509_cmp_time` returns 0 on an error, which counts as not lasting. With seven days as the
// limit, a certificate with six days left is replaced and one with eight is kept.
bool lasts(X509* cert) {
  time_t soon = time(nullptr) + kRenewBefore;
  return X509_cmp_time(X509_get0_notAfter(cert), &soon) > 0;
}

// The files form a usable identity: the key fits the certificate, the authority signed it,
// and neither runs out soon.
bool usable(const Identity& id) {
  const Cert ca = read_certificate(id.ca_file);
  const Cert cert = read_certificate(id.certificate_file);
  const Key key = read_key(id.key_file);
  if (!ca || !cert || !key) return false;
  EVP_PKEY* ca_public = X509_get0_pubkey(ca.get());
  return ca_public != nullptr && X509_check_private_key(cert.get(), key.get()) == 1 &&
         X509_verify(cert.get(), ca_public) == 1 && lasts(ca.get()) && lasts(cert.get());
}

// The authority's private key is never written and is gone on return, so this authority can't sign
// again and a renewal needs a new one. Both certificates are built before the first file is
// written, so a failure up to there leaves the old files as they were.
std::expected<void, std::string> make_identity(const Identity& id) {
  const Key ca_key(EVP_EC_gen("P-256"));
  const Key key(EVP_EC_gen("P-256"));
  if (!ca_key || !key) return std::unexpected("cannot make a key pair");
  const Cert ca = make_certificate(ca_key.get(), "Velmoran development CA", nullptr, nullptr);
  if (!ca) return std::unexpected("cannot make the authority's certificate");
  const Cert cert = make_certificate(key.get(), "localhost", ca.get(), ca_key.get());
  if (!cert) return std::unexpected("cannot make the server certificate");
  // The key first: a certificate must never sit next to a key it does not belong to.
  if (auto r = write_file(id.key_file, pem_of(key.get()), 0600); !r) return r;
  // If the program ends between these writes, the files no longer match: a new key fails against
  // the old certificate, or a new certificate against the old authority. `usable` then turns the
  // set down at the next start.
  if (auto r = write_file(id.certificate_file, pem_of(cert.get()), 0644); !r) return r;
  return write_file(id.ca_file, pem_of(ca.get()), 0644);
}

}  // namespace

std::expected<Identity, std::string> ensure_identity(const fs::path& data_dir) {
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec)
    return std::unexpected(
        fmt::format("cannot make the data folder {}: {}", data_dir.string(), ec.message()));
  fs::permissions(data_dir, fs::perms::owner_all, ec);
  // Made absolute so the returned paths still hold if the working directory changes.
  const fs::path dir = fs::absolute(data_dir, ec);
  Identity id{dir / "ca.pem", dir / "server.pem", dir / "server-key.pem"};
  // Reusing the files keeps `ca.pem` the same from start to start, so a client that already trusts
  // it goes on working.
  if (usable(id)) return id;
  logger("devserver::pki")
      ->info("making a new certificate authority and server certificate in {}", dir.string());
  if (auto made = make_identity(id); !made) return std::unexpected(made.error());
  return id;
}

}  // namespace devserver::pki
