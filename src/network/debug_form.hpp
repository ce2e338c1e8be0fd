// Debug forms of values for log lines. C++ has no derived debug output, so
// the types that are logged format themselves with these helpers; text is
// shown quoted with its quotes, backslashes and control bytes escaped, so a
// log line always shows where a value begins and ends.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace network {

/// A time span as log lines and error texts show it: "30 s", or "250 ms"
/// when it is not whole seconds.
inline std::string span_text(std::chrono::milliseconds span) {
  if (span.count() % 1000 == 0) return fmt::format("{} s", span.count() / 1000);
  return fmt::format("{} ms", span.count());
}

/// `text` in double quotes, escaped for a single log line.
inline std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace network
