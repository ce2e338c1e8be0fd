#include "config.hpp"

#include <array>
#include <sstream>
#include <unordered_set>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include "conf/text_file.hpp"
#include "logging.hpp"

namespace config {

namespace {

constexpr std::string_view kTarget = "config";
constexpr std::array<std::string_view, 3> kKeys{"server_address", "site_url", "extra_ca"};

std::string where(const YAML::Mark& mark) {
  return fmt::format("line {}, column {}", mark.line + 1, mark.column + 1);
}

std::string where(const YAML::Node& node) { return where(node.Mark()); }

// The text a key is compared by: a scalar's own text, else its YAML form.
std::string key_text(const YAML::Node& key) {
  return key.IsScalar() ? key.Scalar() : YAML::Dump(key);
}

// Thrown by `PrePass` when the reader's events outnumber what the text can hold.
struct NoProgress {
  YAML::Mark mark;
};

// A first pass over the text's events, before any tree is built:
// - It finds the first anchor or alias. yaml-cpp loads an alias as a second
//   reference to its anchored node, so a short text of nested aliases makes a
//   tree that any walk over it expands exponentially.
// - It stops the reader when it makes no progress. yaml-cpp 0.7 loops for ever
//   on some texts (a ',' outside brackets), sending the same empty node or
//   document again and again; every real event takes at least a byte of text
//   (a key's implied empty value aside), so a budget per byte ends the loop.
class PrePass final : public YAML::EventHandler {
 public:
  explicit PrePass(std::size_t text_size) : budget_(4 * text_size + 16) {}

  std::optional<YAML::Mark> first_anchor;

  void OnDocumentStart(const YAML::Mark& mark) override { count(mark); }
  void OnDocumentEnd() override { count(last_); }
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override { node(mark, anchor); }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override {
    count(mark);
    found(mark);
  }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                const std::string&) override {
    node(mark, anchor);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    node(mark, anchor);
  }
  void OnSequenceEnd() override { count(last_); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    node(mark, anchor);
  }
  void OnMapEnd() override { count(last_); }

 private:
  std::size_t budget_;
  YAML::Mark last_ = YAML::Mark::null_mark();

  void count(const YAML::Mark& mark) {
    last_ = mark;
    if (budget_-- == 0) throw NoProgress{mark};
  }
  void node(const YAML::Mark& mark, YAML::anchor_t anchor) {
    count(mark);
    if (anchor != YAML::NullAnchor) found(mark);
  }
  void found(const YAML::Mark& mark) {
    if (!first_anchor) first_anchor = mark;
  }
};

// yaml-cpp keeps every pair of a mapping, repeats included, and answers
// look-ups with the first; so repeats are searched for here, at every depth.
std::optional<ParseError> find_repeated_key(const YAML::Node& node) {
  if (node.IsMap()) {
    std::unordered_set<std::string> seen;
    for (const auto& pair : node) {
      auto text = key_text(pair.first);
      if (!seen.insert(text).second) {
        return ParseError{ParseErrorKind::RepeatedKey,
                          fmt::format("{} at {}", text, where(pair.first))};
      }
      if (auto err = find_repeated_key(pair.first)) return err;
      if (auto err = find_repeated_key(pair.second)) return err;
    }
  } else if (node.IsSequence()) {
    for (const auto& item : node) {
      if (auto err = find_repeated_key(item)) return err;
    }
  }
  return std::nullopt;
}

std::expected<std::string, ParseError> text_value(const std::string& key, const YAML::Node& value) {
  if (!value.IsScalar()) {
    return std::unexpected(
        ParseError{ParseErrorKind::NotText, fmt::format("{} at {}", key, where(value))});
  }
  return value.Scalar();
}

}  // namespace

std::string ParseError::message() const {
  switch (kind) {
    case ParseErrorKind::Syntax: return detail;
    case ParseErrorKind::SeveralDocuments: return "more than one YAML document";
    case ParseErrorKind::NotAMapping: return "the top level is not a mapping";
    case ParseErrorKind::UnknownKey: return fmt::format("unknown key {}", detail);
    case ParseErrorKind::RepeatedKey: return fmt::format("repeated key {}", detail);
    case ParseErrorKind::NotText: return fmt::format("{} is not a text value", detail);
    case ParseErrorKind::TooLarge:
      return fmt::format("the file is larger than {} bytes", kMaxBytes);
    case ParseErrorKind::AnchorOrAlias:
      return fmt::format("anchors and aliases are not allowed ({})", detail);
  }
  return detail;
}

std::expected<ClientConfig, ParseError> parse(std::string_view text) {
  if (text.size() > kMaxBytes) return std::unexpected(ParseError{ParseErrorKind::TooLarge, {}});
  std::vector<YAML::Node> docs;
  try {
    const std::string owned(text);
    std::istringstream stream(owned);
    YAML::Parser parser(stream);
    PrePass pass(owned.size());
    while (parser.HandleNextDocument(pass)) {}
    if (pass.first_anchor) {
      return std::unexpected(ParseError{ParseErrorKind::AnchorOrAlias, where(*pass.first_anchor)});
    }
    docs = YAML::LoadAll(owned);
  } catch (const YAML::Exception& e) {
    return std::unexpected(ParseError{ParseErrorKind::Syntax, e.what()});
  } catch (const NoProgress& e) {
    return std::unexpected(
        ParseError{ParseErrorKind::Syntax,
                   fmt::format("the YAML reader makes no progress at {}", where(e.mark))});
  }
  if (docs.size() > 1) return std::unexpected(ParseError{ParseErrorKind::SeveralDocuments, {}});
  // An empty text has no document at all; like a null one it is no mapping.
  if (docs.empty() || !docs.front().IsMap()) {
    return std::unexpected(ParseError{ParseErrorKind::NotAMapping, {}});
  }
  const auto& root = docs.front();
  if (auto err = find_repeated_key(root)) return std::unexpected(*err);

  ClientConfig config;
  for (const auto& pair : root) {
    const auto key = key_text(pair.first);
    const auto& value = pair.second;
    if (key == kKeys[0]) {
      auto v = text_value(key, value);
      if (!v) return std::unexpected(v.error());
      config.server_address = *v;
    } else if (key == kKeys[1]) {
      auto v = text_value(key, value);
      if (!v) return std::unexpected(v.error());
      config.site_url = *v;
    } else if (key == kKeys[2]) {
      if (value.IsNull()) continue;
      auto v = text_value(key, value);
      if (!v) return std::unexpected(v.error());
      config.extra_ca = *v;
    } else {
      return std::unexpected(
          ParseError{ParseErrorKind::UnknownKey, fmt::format("{} at {}", key, where(pair.first))});
    }
  }
  return config;
}

ClientConfig read_from(std::span<const std::filesystem::path> candidates) {
  auto log = logging::logger(kTarget);
  for (const auto& path : candidates) {
    auto text = conf::text_file::read_utf8_at_most(path, kMaxBytes);
    if (!text && text.error() == conf::text_file::ReadFailure::Unreadable) continue;
    // A file too large to take is still the chosen one: it is refused like a
    // broken file, not passed over for a later candidate.
    std::expected<ClientConfig, ParseError> parsed =
        text ? parse(*text) : std::unexpected(ParseError{ParseErrorKind::TooLarge, {}});
    if (parsed) {
      log->info("loaded {}", path.string());
      return *parsed;
    }
    log->error("failed to parse {}: {}", path.string(), parsed.error());
    break;
  }
  ClientConfig defaults;
  log->info("no usable {}, using built-in defaults ({})", kFileName, defaults.server_address);
  return defaults;
}

std::vector<std::filesystem::path> candidate_paths() {
  std::vector<std::filesystem::path> paths;
  std::error_code err;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", err);
  if (!err && exe.has_parent_path()) paths.push_back(exe.parent_path() / kFileName);
  paths.emplace_back(kFileName);
  return paths;
}

ClientConfig read_from_file() {
  const auto paths = candidate_paths();
  return read_from(paths);
}

const ClientConfig& LazyConfig::get() const {
  // A function-local static is initialised exactly once, concurrent first
  // callers waiting for it; afterwards reading it takes no lock.
  static const ClientConfig value = read_from_file();
  return value;
}

}  // namespace config
