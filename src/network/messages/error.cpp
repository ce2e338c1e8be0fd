/*
 * Builds the display texts of the codec errors from their kind and sizes alone.
 */
#include "network/messages/error.hpp"

namespace network::messages {

std::string MessageDecodeError::message() const {
  switch (kind) {
    case Kind::ReadError: return "Read error";
    case Kind::WrongSequence: return "Wrong sequence";
    case Kind::PayloadEnded: return "Payload ended mid-field";
    case Kind::UnreadBytes: return fmt::format("{} unread byte(s) left in the payload", size);
  }
  // Reached only if kind holds a value outside the enumerators, as each named case returns above.
  return "Read error";
}

std::string MessageEncodeError::message() const {
  return fmt::format("message body of {} bytes does not fit in one frame (at most 65535)",
                     body_size);
}

}  // namespace network::messages
