// The development server's TLS identity: a certificate authority of its own
// and a server certificate it issued for localhost and 127.0.0.1, kept in the
// server's data folder and made at the first start (or again when the files
// are unusable or about to expire). The authority's private key is dropped
// right after signing, so nothing on disk can issue further certificates.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace devserver::pki {

struct Identity {
  /// The authority's certificate: the file the client adds as its extra CA.
  std::filesystem::path ca_file;
  std::filesystem::path certificate_file;
  /// Readable by the owner only.
  std::filesystem::path key_file;
};

/// The identity in `data_dir`, made there first when it is missing or unusable.
std::expected<Identity, std::string> ensure_identity(const std::filesystem::path& data_dir);

}  // namespace devserver::pki
