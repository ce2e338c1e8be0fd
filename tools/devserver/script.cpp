/*
 * Turns script text into steps whose messages are already encoded as frames. Each line that is
 * neither blank nor a comment is cut at its first colon: the left part becomes a trigger, the
 * right part an action, and both go through the same quote-aware word splitter. A message starts
 * from its defaults, takes its fields by name through overloads chosen by field type, and is
 * encoded last. The first error ends the parse and gains its line number on the way out, so no
 * partial script is returned.
 */
#include "tools/devserver/script.hpp"

#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "tools/devserver/protocol/client_messages.hpp"
#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::script {

namespace {

using namespace protocol;

// Unsupported is kept apart from Bad so that an error can tell a field whose type has no text form
// from a value that is badly written.
enum class Parse { Ok, Bad, Unsupported };

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// Splits at blanks; double quotes group blanks into one word and are removed, with \" \\ \n
// inside them standing for a quote, a backslash and a line break.
std::expected<std::vector<std::string>, std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  // Tracked apart from the word's text so that a pair of quotes with nothing between them still
  // yields an empty word.
  bool in_word = false;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < text.size()) {
        // Any escaped character other than n stands for itself, so \t gives a plain t. Outside
        // quotes a backslash is an ordinary character.
        const char next = text[++i];
        word += next == 'n' ? '\n' : next;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = in_word = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) out.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word is
      // collected.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) return std::unexpected("a quote is not closed");
  if (in_word) out.push_back(std::move(word));
  return out;
}

// The number must fill the whole text: "12x", a leading plus or blank, and a value too large for T
// (256 for a byte) all fail. On failure `out` may already have been written.
template <class T>
bool number(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Fills the fields of a comma list, each a number.
template <class... T>
bool numbers(std::string_view text, T&... out) {
  bool ok = true;
  // Takes the part before the next comma and returns whether a comma followed it. With no comma
  // left, the remaining text is empty, so a missing part fails as a number.
  auto next = [&](auto& field) {
    const std::size_t comma = text.find(',');
    ok = ok && number(text.substr(0, comma), field);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    return comma != std::string_view::npos;
  };
  // Braces evaluate their elements from left to right, which matches parts to fields in order;
  // function arguments would give no such guarantee. For a position, "10,20,7" gives true, true,
  // false and passes, while "10,20,7,1" leaves the last entry true and is refused.
  bool more[] = {next(out)...};
  // Exactly as many parts as fields: every part but the last one ends in a comma.
  for (std::size_t i = 0; i + 1 < sizeof...(T); ++i) ok = ok && more[i];
  return ok && !more[sizeof...(T) - 1];
}

// The fallback for field types that no overload below covers, a vector for example. It lets
// set_field compile for every field and report the type when a script names it.
template <class T>
Parse parse_value(std::string_view, T&) {
  return Parse::Unsupported;
}
template <std::integral T>
Parse parse_value(std::string_view text, T& out) {
  if constexpr (std::same_as<T, bool>) {
    if (text != "true" && text != "false") return Parse::Bad;
    out = text == "true";
    return Parse::Ok;
  } else {
    return number(text, out) ? Parse::Ok : Parse::Bad;
  }
}
template <class E>
requires std::is_enum_v<E> Parse parse_value(std::string_view text, E& out) {
  const auto value = from_name<E>(text);
  if (!value) return Parse::Bad;
  out = *value;
  return Parse::Ok;
}
Parse parse_value(std::string_view text, std::string& out) {
  out = text;
  return Parse::Ok;
}
Parse parse_value(std::string_view text, Position& p) {
  return numbers(text, p.x, p.y, p.z) ? Parse::Ok : Parse::Bad;
}
Parse parse_value(std::string_view text, Outfit& o) {
  return numbers(text, o.id, o.head, o.body, o.legs, o.feet) ? Parse::Ok : Parse::Bad;
}
Parse parse_value(std::string_view text, Points& p) {
  return numbers(text, p.current, p.max) ? Parse::Ok : Parse::Bad;
}
Parse parse_value(std::string_view text, SkillProgress& p) {
  return numbers(text, p.level, p.percent_bp) ? Parse::Ok : Parse::Bad;
}
Parse parse_value(std::string_view text, Rgb& c) {
  return numbers(text, c.red, c.green, c.blue) ? Parse::Ok : Parse::Bad;
}
// The word none is tested first, so an optional string cannot be given that text, even in quotes.
// Other text is parsed into a temporary, which leaves `out` unchanged on failure.
template <class T>
Parse parse_value(std::string_view text, std::optional<T>& out) {
  if (text == "none") {
    out.reset();
    return Parse::Ok;
  }
  T value{};
  const Parse result = parse_value(text, value);
  if (result == Parse::Ok) out = std::move(value);
  return result;
}

// Only the first equals sign separates, so a value may contain more of them.
std::expected<void, std::string> set_field(ServerMessage& message, std::string_view assignment) {
  const std::size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) {
    return std::unexpected(fmt::format("expected field=value, found {}", assignment));
  }
  const std::string_view key = assignment.substr(0, equals);
  const std::string_view text = assignment.substr(equals + 1);
  // Stays empty when no field carries the name, which keeps an unknown field distinct from a
  // failed value.
  std::optional<Parse> result;
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        // The trailing pack accepts whatever further arguments a message's field list passes along
        // with the name and the field.
        M::fields(m, [&](std::string_view name, auto& field, auto...) {
          if (name == key) result = parse_value(text, field);
        });
      },
      message);
  const std::string_view kind = kind_name(message);
  if (!result) return std::unexpected(fmt::format("{} has no field {}", kind, key));
  if (*result == Parse::Unsupported) {
    return std::unexpected(
        fmt::format("the field {} of {} cannot be set from a script", key, kind));
  }
  if (*result == Parse::Bad) return std::unexpected(fmt::format("bad value for {}: {}", key, text));
  return {};
}

// The parts are joined before they are cut into pairs, so "01 00 27" and "010027" give the same
// three bytes; only the total number of digits must be even.
std::expected<std::vector<std::uint8_t>, std::string> hex_bytes(
    const std::vector<std::string>& parts) {
  std::string digits;
  for (const std::string& part : parts) digits += part;
  if (digits.empty() || digits.size() % 2 != 0) {
    return std::unexpected("raw bytes need an even number of hex digits");
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    std::uint8_t byte = 0;
    // Both characters must be consumed. A 0x prefix is therefore refused: in "0x" the parse stops
    // after the zero.
    const auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, byte, 16);
    if (ec != std::errc() || end != digits.data() + i + 2) {
      return std::unexpected(fmt::format("{} is not a hex byte", digits.substr(i, 2)));
    }
    bytes.push_back(byte);
  }
  return bytes;
}

std::expected<Trigger, std::string> parse_trigger(std::string_view text) {
  const auto parts = words(text);
  if (!parts) return std::unexpected(parts.error());
  const auto& w = *parts;
  // Tested before the request kinds, so the word login always means the login trigger.
  if (w.size() == 2 && w[0] == "on" && w[1] == "login")
    return Trigger{Trigger::Kind::Login, {}, {}};
  if (w.size() == 2 && w[0] == "on") {
    if (!is_client_kind(w[1]))
      return std::unexpected(fmt::format("{} is not a request kind", w[1]));
    return Trigger{Trigger::Kind::Request, w[1], {}};
  }
  std::uint32_t ms = 0;
  if (w.size() == 3 && w[0] == "after" && w[2] == "ms" && number(std::string_view(w[1]), ms)) {
    return Trigger{Trigger::Kind::After, {}, std::chrono::milliseconds(ms)};
  }
  return std::unexpected(fmt::format(
      "expected \"on login\", \"on <request>\" or \"after <n> ms\", found \"{}\"", trim(text)));
}

std::expected<Action, std::string> parse_action(std::string_view text) {
  auto parts = words(text);
  if (!parts) return std::unexpected(parts.error());
  std::vector<std::string>& w = *parts;
  // Send is the provisional kind; only a lone close or drop changes it. "close now" therefore
  // falls through to the error below.
  Action action{Action::Kind::Send, {}, std::string(trim(text))};
  if (w.size() == 1 && w[0] == "close") action.kind = Action::Kind::Close;
  if (w.size() == 1 && w[0] == "drop") action.kind = Action::Kind::Drop;
  if (action.kind != Action::Kind::Send) return action;
  if (w.size() < 2 || w[0] != "send") {
    return std::unexpected(fmt::format("expected send, close or drop, found \"{}\"", action.text));
  }
  if (w[1] == "raw") {
    // At least two words are certain here, so the range is valid; a bare "send raw" passes an
    // empty list, which hex_bytes refuses.
    auto bytes = hex_bytes({w.begin() + 2, w.end()});
    if (!bytes) return std::unexpected(bytes.error());
    action.frame = std::move(*bytes);
    return action;
  }
  auto message = make_server_message(w[1]);
  if (!message) return std::unexpected(fmt::format("{} is not a server message", w[1]));
  // Fields are set in the order written, so a repeated field keeps its last value.
  for (std::size_t i = 2; i < w.size(); ++i) {
    if (auto set = set_field(*message, w[i]); !set) return std::unexpected(set.error());
  }
  auto frame = encode_frame(*message);
  // The function needs its namespace because the local variable `message` hides it.
  if (!frame) return std::unexpected(std::string(protocol::message(frame.error())));
  action.frame = std::move(*frame);
  return action;
}

}  // namespace

std::expected<Script, std::string> parse(std::string_view text) {
  Script script;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Trimming also removes the carriage return of a file with Windows line ends.
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so errors give the line's position in
    // the file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // The first colon is the separator, so quoted text in the action may contain colons.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return std::unexpected(fmt::format("script line {}: expected <when>: <what>", number));
    }
    auto trigger = parse_trigger(line.substr(0, colon));
    if (!trigger)
      return std::unexpected(fmt::format("script line {}: {}", number, trigger.error()));
    auto action = parse_action(line.substr(colon + 1));
    if (!action) return std::unexpected(fmt::format("script line {}: {}", number, action.error()));
    script.steps.push_back(Step{std::move(*trigger), std::move(*action)});
  }
  return script;
}

std::expected<Script, std::string> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot read the script {}", path.string()));
  std::ostringstream text;
  // An empty file inserts nothing and leaves the text empty, which parses to a script without
  // steps.
  text << in.rdbuf();
  return parse(text.str());
}

}  // namespace devserver::script
