/*
 * Defines the text read, which moves the cursor only once the length check has passed.
 */
#include "network/messages/reader.hpp"

#include "network/messages/utf8.hpp"

namespace network::messages {

std::expected<std::string, MessageDecodeError> Reader::read_string(std::size_t n) {
  if (remaining() < n) return std::unexpected(MessageDecodeError::payload_ended(n));
  auto text = utf8::decode_lossy(body_.subspan(pos_, n));
  // Advances by wire bytes, since replacement characters can change the text's size.
  pos_ += n;
  return text;
}

}  // namespace network::messages
