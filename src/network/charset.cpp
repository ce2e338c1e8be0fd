#include "network/charset.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <span>
#include <utility>

#include <iconv.h>

#include "network/messages/utf8.hpp"

namespace network::charset {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The charsets the web uses, by the labels answers name them with, and the
// converter's name for each. Only these reach the converter: a site cannot
// pick an arbitrary one of the system's many converters.
struct Known {
  std::string_view label;
  const char* converter;
};

constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kUtf16Le = "UTF-16LE";
constexpr const char* kUtf16Be = "UTF-16BE";

constexpr Known kKnown[] = {
    {"utf-8", kUtf8},
    {"utf8", kUtf8},
    {"unicode-1-1-utf-8", kUtf8},
    {"utf-16", kUtf16Le},
    {"utf-16le", kUtf16Le},
    {"unicode", kUtf16Le},
    {"ucs-2", kUtf16Le},
    {"utf-16be", kUtf16Be},
    // Browsers read every Latin-1 label as windows-1252, its superset.
    {"windows-1252", "CP1252"},
    {"cp1252", "CP1252"},
    {"x-cp1252", "CP1252"},
    {"iso-8859-1", "CP1252"},
    {"iso8859-1", "CP1252"},
    {"iso_8859-1", "CP1252"},
    {"latin1", "CP1252"},
    {"l1", "CP1252"},
    {"us-ascii", "CP1252"},
    {"ascii", "CP1252"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"windows-1250", "CP1250"},
    {"windows-1251", "CP1251"},
    {"windows-1253", "CP1253"},
    {"windows-1254", "CP1254"},
    {"windows-1255", "CP1255"},
    {"windows-1256", "CP1256"},
    {"windows-1257", "CP1257"},
    {"windows-1258", "CP1258"},
    {"windows-874", "CP874"},
    {"koi8-r", "KOI8-R"},
    {"koi8-u", "KOI8-U"},
    {"ibm866", "CP866"},
    {"macintosh", "MACINTOSH"},
    {"gbk", "GBK"},
    {"gb2312", "GBK"},
    {"gb18030", "GB18030"},
    {"big5", "BIG5-HKSCS"},
    {"euc-jp", "EUC-JP"},
    {"shift_jis", "SHIFT_JIS"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"euc-kr", "CP949"},
};

const char* converter_for(std::string_view label) {
  for (const Known& known : kKnown) {
    if (known.label == label) return known.converter;
  }
  return kUtf8;
}

// A byte-order mark and the charset it announces; none when the body has none.
std::pair<const char*, std::size_t> byte_order_mark(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) return {kUtf8, 3};
  if (body.starts_with("\xFF\xFE")) return {kUtf16Le, 2};
  if (body.starts_with("\xFE\xFF")) return {kUtf16Be, 2};
  return {nullptr, 0};
}

std::string utf8_lossy(std::string_view bytes) {
  return messages::utf8::decode_lossy(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Converts with the system's converter, putting U+FFFD for each unit it
// cannot read and going on after it.
std::string convert(std::string_view bytes, const char* from) {
  iconv_t cd = ::iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_lossy(bytes);
  const std::size_t unit = (from == kUtf16Le || from == kUtf16Be) ? 2 : 1;
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    char* to = buffer;
    std::size_t to_left = sizeof buffer;
    const std::size_t done = ::iconv(cd, &in, &in_left, &to, &to_left);
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (error == 0 || error == E2BIG) continue;
    if (error != EILSEQ && error != EINVAL) break;
    out += "\xEF\xBF\xBD";
    // A sequence cut off at the end (EINVAL) has nothing after it.
    const std::size_t skip = error == EINVAL ? in_left : std::min(unit, in_left);
    in += skip;
    in_left -= skip;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
  }
  // A stateful charset may owe the bytes that end its shift state.
  for (;;) {
    char* to = buffer;
    std::size_t to_left = sizeof buffer;
    const std::size_t done = ::iconv(cd, nullptr, nullptr, &to, &to_left);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1) || errno != E2BIG) break;
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

std::string charset_of(std::string_view content_type) {
  std::size_t start = content_type.find(';');
  while (start != std::string_view::npos) {
    const std::size_t end = content_type.find(';', start + 1);
    const std::string_view parameter = trim(content_type.substr(
        start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
    start = end;
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos || lower(trim(parameter.substr(0, equals))) != "charset")
      continue;
    std::string_view value = trim(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return lower(trim(value));
  }
  return {};
}

std::string decode_text(std::string_view body, std::string_view content_type) {
  auto [from, mark] = byte_order_mark(body);
  if (from == nullptr) from = converter_for(charset_of(content_type));
  body.remove_prefix(mark);
  if (from == kUtf8) return utf8_lossy(body);
  return convert(body, from);
}

}  // namespace network::charset
