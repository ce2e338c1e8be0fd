// Feeds arbitrary server bytes through the frame decoder, in two reads split at
// a point the input chooses, renders every decoded message in both of its log
// forms and checks that its weight is at least the heap it gives back when it
// goes (the incoming channel's budget counts that weight). Any crash,
// sanitizer report, leak or message heavier than its weight is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include <sanitizer/allocator_interface.h>
#include <spdlog/spdlog.h>

#include "logging.hpp"
#include "network/messages/codec.hpp"
#include "network/messages/weight.hpp"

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
      const std::size_t weight = network::messages::message_weight(**decoded);
      // Only the message's own memory goes between the two counts.
      const std::size_t before = __sanitizer_get_current_allocated_bytes();
      decoded->reset();
      const std::size_t held = before - __sanitizer_get_current_allocated_bytes();
      if (weight < sizeof(network::messages::ServerMessage) + held) {
        std::fprintf(stderr, "message weighs %zu but held %zu bytes on the heap\n", weight, held);
        std::abort();
      }
    }
  }
  return 0;
}
