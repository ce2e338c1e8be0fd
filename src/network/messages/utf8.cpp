#include "network/messages/utf8.hpp"

#include <engine/text/utf8.hpp>

namespace network::messages::utf8 {

std::string decode_lossy(std::span<const std::uint8_t> bytes) {
  return engine::text::to_valid_utf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace network::messages::utf8
