#include "network/messages/codec.hpp"

#include <algorithm>

#include "logging.hpp"

namespace network::messages {

namespace {
constexpr std::size_t kLengthBytes = 2;
}

void FrameBuffer::append(std::span<const std::uint8_t> bytes) {
  // Reclaim the consumed front before growing, when it is the larger part; this keeps each
  // byte moved at most a bounded number of times.
  if (start_ > 0 && start_ >= size()) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void FrameBuffer::consume(std::size_t n) {
  start_ += std::min(n, size());
  if (start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  }
}

DecodeResult GameMessageCodec::decode(FrameBuffer& buffer) const {
  const auto bytes = buffer.unread();
  if (bytes.size() < kLengthBytes) return std::nullopt;
  const std::size_t length = bytes[0] | (std::size_t{bytes[1]} << 8);
  if (bytes.size() < kLengthBytes + length) return std::nullopt;
  // The body is read in place, then the whole frame leaves the buffer, whatever the outcome.
  auto message = decode_message(bytes.subspan(kLengthBytes, length));
  buffer.consume(kLengthBytes + length);
  if (!message) return std::unexpected(message.error());
  // Built in place: each move of the message variant costs a dispatch.
  return DecodeResult(std::in_place, std::move(*message));
}

std::expected<void, MessageEncodeError> GameMessageCodec::encode(
    const ClientMessage& message, std::vector<std::uint8_t>& out) const {
  const std::size_t start = out.size();
  out.resize(start + kLengthBytes);
  message.encode_body(out);
  const std::size_t body = out.size() - start - kLengthBytes;
  if (body > kMaxFrameBody) {
    // A truncated length would make the server read the rest of the body as further
    // frames; refuse the request instead and leave the buffer as it was.
    out.resize(start);
    MessageEncodeError error{body};
    logging::logger("network::messages")
        ->error("refusing to send {}: {}", message.kind_name(), error);
    return std::unexpected(error);
  }
  out[start] = static_cast<std::uint8_t>(body);
  out[start + 1] = static_cast<std::uint8_t>(body >> 8);
  return {};
}

}  // namespace network::messages
