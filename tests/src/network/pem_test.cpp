/*
 * Checks that network::pem::parse_certificates picks certificates out of mixed PEM text and
 * refuses a section that is too large. The expected values come from OpenSSL itself: der_of
 * encodes the test certificates, and the parser's output must match byte for byte. file_text and
 * with_crlf prepare the input from the test PKI.
 */
#include "network/pem.hpp"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "support/test_pki.hpp"

namespace {

// With a null out pointer, i2d_X509 allocates the buffer and sets out to it, so the bytes are
// copied before OPENSSL_free releases them.
network::pem::Der der_of(X509* cert) {
  unsigned char* out = nullptr;
  const int size = i2d_X509(cert, &out);
  network::pem::Der der(out, out + size);
  OPENSSL_free(out);
  return der;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Files as people keep them: words around the sections, a key in the
// middle, Windows line ends.
TEST(PemCertificates, KeepsCertificatesInFileOrderAndSkipsOtherSections) {
  const auto& pki = support::TestPki::instance();
  const std::string text = "Test authority\n" + pki.ca_pem() + pki.ca_key_pem() + "\nserver:\n" +
                           with_crlf(file_text(pki.localhost().certificate_file)) +
                           "trailing words";

  const auto parsed = network::pem::parse_certificates(text);
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0], der_of(pki.authority().certificate));
  EXPECT_EQ((*parsed)[1], der_of(pki.localhost().certificate));
}

TEST(PemCertificates, OversizedSectionIsRefused) {
  // The body is four characters over the limit and uses only a valid base64 letter, so size is the
  // reason for the refusal.
  const std::string text = "-----BEGIN CERTIFICATE-----\n" +
                           std::string(network::pem::max_section_size + 4, 'A') +
                           "\n-----END CERTIFICATE-----\n";
  const auto parsed = network::pem::parse_certificates(text);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), "PEM section exceeds maximum allowed size of 10 MB");
}

}  // namespace
