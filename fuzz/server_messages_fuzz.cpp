// Feeds arbitrary server bytes through the frame decoder, in two reads split at
// a point the input chooses, and renders every decoded message in both of its
// log forms. Any crash, sanitizer report or leak is a finding.
#include <cstddef>
#include <cstdint>
#include <span>

#include <spdlog/spdlog.h>

#include "logging.hpp"
#include "network/messages/codec.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The decoder warns once per bad field it skips (an unknown skill id, say),
  // which under fuzzing floods the output. The client's loggers take their
  // level from their target when first made, not from spdlog's global level,
  // so the decoder's own logger is made and silenced here.
  spdlog::set_level(spdlog::level::off);
  logging::logger("network::messages")->set_level(spdlog::level::off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using network::messages::FrameBuffer;
  using network::messages::GameMessageCodec;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data + 1, size - 1);
  const std::size_t split = std::min<std::size_t>(data[0], input.size());

  GameMessageCodec codec;
  FrameBuffer buffer;
  for (auto part : {input.first(split), input.subspan(split)}) {
    buffer.append(part);
    for (;;) {
      auto decoded = codec.decode(buffer);
      if (!decoded) {
        (void)decoded.error().message();
        return 0;  // the connection ends at the first error
      }
      if (!decoded->has_value()) break;
      (void)(*decoded)->compact_text();
      (void)(*decoded)->debug_form();
    }
  }
  return 0;
}
