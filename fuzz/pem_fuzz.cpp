// Feeds arbitrary bytes to the reader of the PEM file of extra trusted
// certificates as its text. Any crash, sanitizer report or leak is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "network/pem.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto certificates = network::pem::parse_certificates(text);
  if (!certificates) (void)certificates.error().size();
  return 0;
}
