// Reading of PEM files of trusted certificates (the game link's extra CA).
// Sections are taken in file order; a malformed one stops the read with a
// text that names what is wrong, so the player's log says why the extra
// trust could not be used. Only CERTIFICATE sections are decoded.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace network::pem {

/// The DER bytes of one certificate.
using Der = std::vector<std::uint8_t>;

/// Largest base64 body of one section that is accepted.
inline constexpr std::size_t max_section_size = 10 * 1024 * 1024;

/// Every CERTIFICATE section of a PEM text, in order; other kinds are skipped.
/// Errors: "missing section end marker: {:?}", "illegal section start: {:?}",
/// "base64 decode error: {}", "PEM section exceeds maximum allowed size of 10 MB".
std::expected<std::vector<Der>, std::string> parse_certificates(std::string_view text);

/// Reads the file at `path` whole and parses it as above; a file that cannot
/// be opened or read gives "I/O error: {}" with the operating system's text.
std::expected<std::vector<Der>, std::string> read_certificates(const std::string& path);

}  // namespace network::pem
