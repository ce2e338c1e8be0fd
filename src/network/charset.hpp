// The text of a web answer: its bytes decoded by the charset its content
// type names, as a browser would read them. A byte-order mark at the start
// overrides the named charset; a charset this client does not know, or none,
// means UTF-8. Decoding never fails: bytes that are not text in the charset
// become U+FFFD, so the result is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace network::charset {

/// The charset parameter of `content_type`, lower-cased and unquoted;
/// empty when it names none.
std::string charset_of(std::string_view content_type);

/// `body` as UTF-8 text, decoded by the charset `content_type` names.
std::string decode_text(std::string_view body, std::string_view content_type);

}  // namespace network::charset
