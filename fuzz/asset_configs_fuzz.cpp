// Feeds arbitrary bytes to the readers of the asset configuration files: the
// first byte chooses the file (sprite.json, sheets.json, items.json), the
// rest is its text, after the same UTF-8 check the file read makes. Errors are
// rendered as the start-up would show them. Any crash, sanitizer report or
// leak is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <spdlog/spdlog.h>

#include "conf/text_file.hpp"
#include "core/assets.hpp"
#include "logging.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The item reader logs each slot it reads, which under fuzzing floods the
  // output. The client's loggers take their level from their target when
  // first made, so that logger is made and silenced here.
  spdlog::set_level(spdlog::level::off);
  logging::logger("core::items")->set_level(spdlog::level::off);
  return 0;
}

template <class Parsed>
void render(const Parsed& parsed) {
  if (!parsed) (void)fmt::format("{}", parsed.error());
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace assets = core::assets;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!conf::text_file::is_utf8(text)) return 0;
  switch (data[0] % 3) {
    case 0: render(assets::parse_sprites(text)); break;
    case 1: render(assets::parse_sheets(text)); break;
    default: render(assets::parse_items(text)); break;
  }
  return 0;
}
