// The development server's command line.
#include "tools/devserver/devserver.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The transcript and the script stay unset unless asked for, so a server started without flags
// writes no transcript and plays no script.
TEST(Options, DefaultsServeTheDemoAccountOnTheUsualPorts) {
  const auto options = devserver::parse_options({});
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->port_web, 8080);
  EXPECT_EQ(options->port_game, 5555);
  EXPECT_EQ(options->data_dir, "devserver-data");
  // RunningServer never sets the e-mail or the password, so its server runs with these defaults;
  // kEmail and kPassword in running_server.hpp repeat them and have to change along with them.
  EXPECT_EQ(options->email, "demo@velmoran.test");
  EXPECT_EQ(options->password, "demo");
  EXPECT_FALSE(options->outdated);
  EXPECT_FALSE(options->transcript.has_value());
  EXPECT_FALSE(options->script.has_value());
}

// The ports 0 and 65535 are the two ends of the accepted range.
TEST(Options, ReadsEveryFlagWithItsValueApartOrAfterAnEqualsSign) {
  const auto options = devserver::parse_options(
      {"--port-web", "0", "--port-game=65535", "--data-dir", "d", "--transcript=t.txt", "--script",
       "s.txt", "--outdated", "--email", "a@b.test", "--password=p=q"});
  ASSERT_TRUE(options.has_value()) << options.error();
  EXPECT_EQ(options->port_web, 0);
  EXPECT_EQ(options->port_game, 65535);
  EXPECT_EQ(options->data_dir, "d");
  EXPECT_EQ(options->transcript, "t.txt");
  EXPECT_EQ(options->script, "s.txt");
  EXPECT_TRUE(options->outdated);
  EXPECT_EQ(options->email, "a@b.test");
  // Only the first equals sign parts the name from the value, so --password=p=q yields p=q.
  EXPECT_EQ(options->password, "p=q");
}

// A missing value and an empty one are told apart: --port-web alone needs a value, while
// --port-web= has one that is no number.
TEST(Options, RefusesWhatItDoesNotKnow) {
  const std::pair<std::vector<std::string>, std::string> refusals[] = {
      {{"--verbose"}, "unknown option --verbose"},
      {{"--outdated=yes"}, "unknown option --outdated=yes"},
      {{"--port-web"}, "--port-web needs a value"},
      {{"--port-game", "65536"}, "--port-game needs a port number from 0 to 65535, not \"65536\""},
      {{"--port-web=web"}, "--port-web needs a port number from 0 to 65535, not \"web\""},
      {{"--port-web="}, "--port-web needs a port number from 0 to 65535, not \"\""},
  };
  for (const auto& [args, error] : refusals) {
    const auto options = devserver::parse_options(args);
    ASSERT_FALSE(options.has_value()) << error;
    EXPECT_EQ(options.error(), error);
  }
}

}  // namespace
