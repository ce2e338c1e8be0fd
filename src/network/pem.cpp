/*
 * Turns PEM text into the binary contents of its CERTIFICATE sections, in the order they appear. A
 * file is read whole and then parsed line by line; the body of the open section is gathered as
 * base64 and decoded once its end marker is reached. Sections with other labels must be closed
 * properly too, but their bodies are dropped undecoded. The first error ends the parse and
 * discards the certificates found so far, while text without a section gives an empty list.
 */
#include "network/pem.hpp"

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "network/debug_form.hpp"

namespace network::pem {
namespace {

constexpr std::string_view begin_prefix = "-----BEGIN ";
constexpr std::string_view end_prefix = "-----END ";
constexpr std::string_view dashes = "-----";

// Removes the CR of a CRLF line end and trailing blanks, without which the exact comparison with
// the end marker would fail.
std::string_view trim_right(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard alphabet with padding, as PEM bodies are written.
std::expected<Der, std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::unexpected(fmt::format("invalid length {}", text.size()));
  }
  std::size_t padding = 0;
  if (text.ends_with("==")) {
    padding = 2;
  } else if (text.ends_with('=')) {
    padding = 1;
  }
  Der out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Padding counts as zero bits, and an equals sign elsewhere is an invalid symbol. For "TQ=="
    // the values 19, 16, 0, 0 give the bytes 4D 00 00, and the last two are erased below.
    const bool in_padding = i >= text.size() - padding;
    const int value = in_padding ? 0 : base64_value(text[i]);
    if (value < 0) {
      return std::unexpected(
          fmt::format("invalid symbol {} at offset {}", debug_quoted(text.substr(i, 1)), i));
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(value);
    if (i % 4 == 3) {
      out.push_back(static_cast<std::uint8_t>(acc >> 16));
      out.push_back(static_cast<std::uint8_t>(acc >> 8));
      out.push_back(static_cast<std::uint8_t>(acc));
      acc = 0;
    }
  }
  // Every quantum added three bytes, so the padding is within them; erasing
  // (rather than resizing) also keeps GCC from warning of a growth that
  // cannot happen.
  out.erase(out.end() - static_cast<std::ptrdiff_t>(padding), out.end());
  return out;
}

}  // namespace

std::expected<std::vector<Der>, std::string> parse_certificates(std::string_view text) {
  std::vector<Der> certificates;
  std::optional<std::string> label;  // set while inside a section
  std::string body;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = trim_right(text.substr(pos, eol - pos));
    pos = eol + 1;

    if (!label) {
      if (!line.starts_with(begin_prefix)) continue;  // text between sections is ignored
      // The shortest accepted line has 11 + 5 = 16 characters and an empty label; the size check
      // keeps the label's length from wrapping below zero.
      if (!line.ends_with(dashes) || line.size() < begin_prefix.size() + dashes.size()) {
        return std::unexpected(fmt::format("illegal section start: {}", debug_quoted(line)));
      }
      label = std::string(
          line.substr(begin_prefix.size(), line.size() - begin_prefix.size() - dashes.size()));
      body.clear();
      continue;
    }

    const std::string end_marker = fmt::format("{}{}{}", end_prefix, *label, dashes);
    if (line.starts_with(begin_prefix)) {
      // A new section opens before the current one was closed.
      return std::unexpected(
          fmt::format("missing section end marker: {}", debug_quoted(end_marker)));
    }
    if (line == end_marker) {
      if (*label == "CERTIFICATE") {
        auto der = decode_base64(body);
        if (!der) return std::unexpected(fmt::format("base64 decode error: {}", der.error()));
        certificates.push_back(std::move(*der));
      }
      label.reset();
      continue;
    }
    // Blanks are dropped and lines joined, so the offset in a decoding error counts within the
    // joined body, not within the file.
    for (char c : line) {
      if (c != ' ' && c != '\t') body += c;
    }
    // Checked after each body line whatever the label, so an endless section stops early; a body
    // of exactly the limit passes.
    if (body.size() > max_section_size) {
      return std::unexpected(std::string("PEM section exceeds maximum allowed size of 10 MB"));
    }
  }
  if (label) {
    return std::unexpected(
        fmt::format("missing section end marker: {}",
                    debug_quoted(fmt::format("{}{}{}", end_prefix, *label, dashes))));
  }
  return certificates;
}

std::expected<std::vector<Der>, std::string> read_certificates(const std::string& path) {
  const auto io_error = [] {
    return std::unexpected(fmt::format("I/O error: {}", std::strerror(errno)));
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_error();
  std::string text;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal interrupted the read before it got data, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The message is built before the file is closed, because close may overwrite errno.
      auto failed = io_error();
      ::close(fd);
      return failed;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return parse_certificates(text);
}

}  // namespace network::pem
