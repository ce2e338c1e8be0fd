// Feeds arbitrary bytes to the reader of client_conf.yaml as the text of the
// file, after the same UTF-8 check the file read makes, and renders any error.
// Any crash, sanitizer report, leak or slow input is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conf/text_file.hpp"
#include "config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!conf::text_file::is_utf8(text)) return 0;
  auto parsed = config::parse(text);
  if (!parsed) (void)parsed.error().message();
  return 0;
}
