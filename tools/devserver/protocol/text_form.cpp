/*
 * Appends the text form of the basic protocol types to a caller's string. Texts are quoted and
 * escaped byte by byte, and the small structures are formatted directly from their numbers.
 */
#include "tools/devserver/protocol/text_form.hpp"

#include <fmt/format.h>

namespace devserver::protocol {

void append_value(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20; as
    // unsigned they are copied unchanged, which keeps UTF-8 text readable.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Control bytes would break the one-line-per-frame layout of a transcript.
        if (byte < 0x20 || byte == 0x7F) {
          // Two hex digits are always written, so byte 0x1B becomes \x1b.
          out += fmt::format("\\x{:02x}", byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_value(std::string& out, const Position& p) {
  out += fmt::format("Position {{ x: {}, y: {}, z: {} }}", p.x, p.y, p.z);
}

void append_value(std::string& out, const Outfit& o) {
  out += fmt::format("Outfit {{ id: {}, head: {}, body: {}, legs: {}, feet: {} }}", o.id, o.head,
                     o.body, o.legs, o.feet);
}

void append_value(std::string& out, const Rgb& c) {
  out += fmt::format("({}, {}, {})", c.red, c.green, c.blue);
}

void append_value(std::string& out, const ItemEntry& e) {
  out += fmt::format("({}, {})", e.id, e.count);
}

void append_value(std::string& out, Redacted) { out += "<redacted>"; }

}  // namespace devserver::protocol
