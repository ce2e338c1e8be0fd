/*
 * Checks how YAML text becomes a client configuration and how the file holding it is chosen.
 * Parsing gives either a configuration, with defaults for absent keys, or an error with a kind and
 * a message. Reading goes through candidate files in order: an unreadable one is skipped, but a
 * readable one that fails to parse ends the search with the defaults. An extra sink on the
 * module's logger captures its lines, which tell these outcomes apart. The global configuration is
 * checked last, from several threads at once.
 */
#include "config.hpp"

#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "logging.hpp"
#include "support/temp_dir.hpp"

namespace {

using config::ClientConfig;
using config::ParseErrorKind;

// The values go in by position and the first two are both strings, so swapping them would still
// compile.
ClientConfig with(std::string server, std::string site, std::optional<std::string> ca) {
  return ClientConfig{std::move(server), std::move(site), std::move(ca)};
}

TEST(ClientConfig, ParsesTheThreeKeysAndFillsTheRest) {
  // Expected values for absent keys come from this default object, so the table doesn't repeat the
  // built-in addresses.
  const ClientConfig d;
  struct Case {
    const char* name;
    const char* text;
    ClientConfig expected;
  };
  // A bare ~ and an empty value are null and mean no certificate file, while the quoted 'null' is
  // ordinary text. The bracketed address needs its quotes, because an opening bracket would
  // otherwise start a YAML list.
  const Case cases[] = {
      {"empty mapping", "{}", d},
      {"only the site", "site_url: https://example.test\n",
       with(d.server_address, "https://example.test", {})},
      {"all three",
       "server_address: 127.0.0.1:7000\nsite_url: https://s.test\nextra_ca: /etc/ca.pem\n",
       with("127.0.0.1:7000", "https://s.test", "/etc/ca.pem")},
      {"null certificate file is absent", "extra_ca: ~\n", d},
      {"empty certificate value is absent", "extra_ca:\n", d},
      {"quoted values", "server_address: \"[::1]:5555\"\nextra_ca: 'null'\n",
       with("[::1]:5555", d.site_url, "null")},
  };
  for (const auto& c : cases) {
    auto parsed = config::parse(c.text);
    ASSERT_TRUE(parsed) << c.name << ": " << parsed.error().message();
    EXPECT_EQ(*parsed, c.expected) << c.name;
  }
}

// Nine levels of nine aliases each: a few hundred bytes standing for 9^10
// scalars, which a walk that expands aliases would take hours to visit.
std::string alias_bomb() {
  std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x]\n";
  // Each level multiplies the count by nine: a0 stands for 9 scalars, a1 for 81, a2 for 729.
  for (int level = 1; level <= 9; ++level) {
    text += fmt::format("a{}: &a{} [", level, level);
    for (int i = 0; i < 9; ++i) text += fmt::format("{}*a{}", i ? ", " : "", level - 1);
    text += "]\n";
  }
  return text;
}

// A valid one-key text padded with a comment to exactly `size` bytes.
std::string padded_to(std::size_t size) {
  // The text ends inside a comment, so the padding changes its size but not its meaning. The size
  // must be at least the 26 bytes written here, or the resize would cut into the text instead.
  std::string text = "site_url: https://s.test\n#";
  text.resize(size, 'x');
  return text;
}

// The limit is inclusive: 65536 bytes are accepted here, and the table below refuses one byte
// more.
TEST(ClientConfig, TakesATextOfExactlyTheSizeLimit) {
  auto parsed = config::parse(padded_to(config::kMaxBytes));
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(parsed->site_url, "https://s.test");
}

TEST(ClientConfig, RefusesWholeFilesThatBreakTheFormat) {
  struct Case {
    const char* name;
    std::string text;
    ParseErrorKind kind;
  };
  // Several texts break more than one rule, and the expected kind fixes which one is reported. The
  // merge key text also has the unknown keys x and y, yet the anchor wins; a mapping with a
  // repeated key as the server address is reported as repeated, not as a value that isn't text. A
  // null address is an error, unlike a null certificate file.
  const Case cases[] = {
      {"unknown key", "site_url: https://s.test\nport: 5555\n", ParseErrorKind::UnknownKey},
      {"repeated key", "site_url: https://a.test\nsite_url: https://b.test\n",
       ParseErrorKind::RepeatedKey},
      {"repeated nested key", "server_address: {host: a, host: b}\n", ParseErrorKind::RepeatedKey},
      {"repeated key inside a list", "extra_ca: [{a: 1, a: 2}]\n", ParseErrorKind::RepeatedKey},
      {"two documents", "site_url: https://a.test\n---\nsite_url: https://b.test\n",
       ParseErrorKind::SeveralDocuments},
      {"second document empty", "site_url: https://a.test\n---\n",
       ParseErrorKind::SeveralDocuments},
      {"list at the top", "- site_url\n", ParseErrorKind::NotAMapping},
      {"scalar at the top", "hello\n", ParseErrorKind::NotAMapping},
      {"empty text", "", ParseErrorKind::NotAMapping},
      {"not YAML", "site_url: [unclosed\n", ParseErrorKind::Syntax},
      {"list as text", "server_address: [a, b]\n", ParseErrorKind::NotText},
      {"null address", "server_address: ~\n", ParseErrorKind::NotText},
      {"one byte over the limit", padded_to(config::kMaxBytes + 1), ParseErrorKind::TooLarge},
      {"anchored value", "site_url: &s https://a.test\n", ParseErrorKind::AnchorOrAlias},
      {"alias of a value", "site_url: &s https://a.test\nserver_address: *s\n",
       ParseErrorKind::AnchorOrAlias},
      {"anchored mapping", "extra_ca: &m {a: 1}\n", ParseErrorKind::AnchorOrAlias},
      {"merge key", "x: &b {a: 1}\ny: {<<: *b}\n", ParseErrorKind::AnchorOrAlias},
      {"alias bomb", alias_bomb(), ParseErrorKind::AnchorOrAlias},
      // Texts on which the YAML reader would loop for ever.
      {"lone comma", ",", ParseErrorKind::Syntax},
      {"comma before a flow end", ", x]\n", ParseErrorKind::Syntax},
      {"comma after a flow list", "[a],\n", ParseErrorKind::Syntax},
  };
  for (const auto& c : cases) {
    auto parsed = config::parse(c.text);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error().kind, c.kind) << c.name << ": " << parsed.error().message();
  }
}

TEST(ClientConfig, ErrorMessagesNameTheKeyAndItsPlace) {
  EXPECT_EQ(config::parse("site_url: a\nport: 1\n").error().message(),
            "unknown key port at line 2, column 1");
  // The place given is that of the second occurrence. The key is unknown as well, but the
  // repetition is what gets reported.
  EXPECT_EQ(config::parse("a: 1\na: 2\n").error().message(), "repeated key a at line 2, column 1");
  EXPECT_THAT(config::parse("a: [\n").error().message(), testing::HasSubstr("line"));
  // The key, its colon and the space take 16 characters, which puts the anchor at column 17.
  EXPECT_EQ(config::parse("site_url: https://a\nserver_address: &s b\n").error().message(),
            "anchors and aliases are not allowed (line 2, column 17)");
  EXPECT_EQ(config::parse(padded_to(config::kMaxBytes + 1)).error().message(),
            "the file is larger than 65536 bytes");
}

// Collects the configuration module's log lines for one test.
struct CapturedLog {
  // The buffer keeps the latest 16 lines; a test that logs more would lose its earliest ones.
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
      std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  // This is the logger the configuration module writes to, so a sink added to it receives the
  // module's lines.
  std::shared_ptr<spdlog::logger> log = logging::logger("config");

  CapturedLog() {
    // Level and message only: a time in the line would make exact comparison impossible.
    sink->set_pattern("%l %v");
    // The sink list has no lock of its own, so it may change only while no other thread is
    // logging.
    log->sinks().push_back(sink);
  }
  // This removes the last sink, whichever it is, so captures must end in the reverse order of
  // their start.
  ~CapturedLog() { log->sinks().pop_back(); }
  std::vector<std::string> lines() const {
    auto out = sink->last_formatted();
    // Formatted lines end with a line break, which is cut off here. A line of nothing but breaks
    // becomes empty, because npos + 1 wraps to 0.
    for (auto& l : out) l.erase(l.find_last_not_of('\n') + 1);
    return out;
  }
};

struct ReadFrom : testing::Test {
  // The folder has to be declared before the two paths, whose initialisers use it.
  support::TempDir dir;
  CapturedLog captured;
  const std::filesystem::path beside = dir / "exe/client_conf.yaml";
  const std::filesystem::path working = dir / "cwd/client_conf.yaml";

  // Only the folders are created, so a test starts with both candidate files missing.
  ReadFrom() {
    std::filesystem::create_directories(dir / "exe");
    std::filesystem::create_directories(dir / "cwd");
  }
  ClientConfig read() const {
    const std::filesystem::path candidates[] = {beside, working};
    return config::read_from(candidates);
  }
};

TEST_F(ReadFrom, PrefersTheFileNextToTheExecutable) {
  support::write_file(beside, "site_url: https://beside.test\n");
  support::write_file(working, "site_url: https://working.test\n");
  EXPECT_EQ(read().site_url, "https://beside.test");
  // Matching the whole list also shows that nothing was logged about the second file.
  EXPECT_THAT(captured.lines(), testing::ElementsAre("info loaded " + beside.string()));
}

TEST_F(ReadFrom, SkipsCandidatesThatAreNotReadableText) {
  struct Case {
    const char* name;
    void (*prepare)(const std::filesystem::path&);
  };
  const Case cases[] = {
      {"missing", [](const std::filesystem::path&) {}},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"not UTF-8",
       [](const std::filesystem::path& p) { support::write_file(p, "site_url: caf\xE9\n"); }},
  };
  support::write_file(working, "site_url: https://working.test\n");
  for (const auto& c : cases) {
    // The previous case may have left a file or a folder here; remove_all handles both, and a
    // missing path too.
    std::filesystem::remove_all(beside);
    c.prepare(beside);
    EXPECT_EQ(read().site_url, "https://working.test") << c.name;
  }
}

TEST_F(ReadFrom, BrokenChosenFileGivesDefaultsEvenWithAGoodOneLater) {
  support::write_file(beside, "site_url: https://beside.test\nport: 5555\n");
  support::write_file(working, "site_url: https://working.test\n");

  // The valid site_url in the broken file is dropped as well: a file is taken whole or not at all.
  EXPECT_EQ(read(), ClientConfig{});
  const auto defaults = ClientConfig{}.server_address;
  EXPECT_THAT(
      captured.lines(),
      testing::ElementsAre(
          "error failed to parse " + beside.string() + ": unknown key port at line 2, column 1",
          "info no usable client_conf.yaml, using built-in defaults (" + defaults + ")"));
}

TEST_F(ReadFrom, OversizedChosenFileGivesDefaultsEvenWithAGoodOneLater) {
  // Being too large counts as a broken file, not an unreadable one, so the good file after it
  // isn't used.
  support::write_file(beside, padded_to(config::kMaxBytes + 1));
  support::write_file(working, "site_url: https://working.test\n");

  EXPECT_EQ(read(), ClientConfig{});
  EXPECT_THAT(captured.lines(),
              testing::ElementsAre("error failed to parse " + beside.string() +
                                       ": the file is larger than 65536 bytes",
                                   testing::StartsWith("info no usable client_conf.yaml")));
}

TEST_F(ReadFrom, NothingReadableGivesDefaults) {
  EXPECT_EQ(read(), ClientConfig{});
  // Missing files are no error: the only line is the one about using the defaults.
  EXPECT_THAT(captured.lines(),
              testing::ElementsAre(testing::StartsWith("info no usable client_conf.yaml")));
}

TEST(ClientConfig, DefaultsUseTheGamePortOnTheSiteHost) {
  const ClientConfig d;
  EXPECT_TRUE(d.server_address.ends_with(":5555"));
  // The last colon is the one before the port, so the cut stays right even if the host contains
  // colons itself.
  const auto host = d.server_address.substr(0, d.server_address.rfind(':'));
  EXPECT_EQ(d.site_url, "https://" + host);
  EXPECT_FALSE(d.extra_ca);
}

TEST(ClientConfig, CandidatesAreBesideTheExecutableThenTheWorkingDirectory) {
  const auto paths = config::candidate_paths();
  ASSERT_EQ(paths.size(), 2U);
  // On Linux this link points to the running executable. The second candidate is a relative path,
  // so it follows the working directory.
  EXPECT_EQ(paths[0].parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
  EXPECT_EQ(paths[1], std::filesystem::path("client_conf.yaml"));
}

TEST(ClientConfig, GlobalIsReadOnceEvenUnderConcurrentFirstUse) {
  // The capture has to start before the first use of the global in this process, or the line
  // logged by the read would be missed.
  CapturedLog captured;
  // The vector has its full size before the threads start, so their references stay valid and each
  // thread writes a slot of its own.
  std::vector<const ClientConfig*> seen(8);
  {
    // The threads are joined when this vector goes out of scope, so all slots are written before
    // they are compared.
    std::vector<std::jthread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &*config::CONFIG; });
  }
  for (const auto* p : seen) EXPECT_EQ(p, &config::CONFIG.get());
  EXPECT_EQ(captured.lines().size(), 1U) << "one read logs exactly one line here";
}

}  // namespace
