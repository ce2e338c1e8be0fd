// The development server's certificates: made once in the data folder with a
// private key only its owner can read, kept across starts, made anew when
// unusable, and accepted by the client's TLS set-up under both local names.
#include "tools/devserver/pki.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "network/tls.hpp"
#include "running_server.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using devserver::pki::Identity;

// A file that cannot be opened reads as an empty string rather than failing.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Pki, MakesTheIdentityOnceWithAPrivateKeyAndKeepsIt) {
  support::TempDir dir;
  support::LogCapture quiet;
  // Neither folder exists yet, so ensure_identity has to make both levels itself.
  const auto made = devserver::pki::ensure_identity(dir.path() / "data" / "nested");
  ASSERT_TRUE(made.has_value()) << made.error();
  // Permissions are compared for equality, so one extra bit for the group or for others fails the
  // test: the folder must be exactly 0700 and the key file 0600.
  EXPECT_EQ(fs::status(dir.path() / "data" / "nested").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(made->key_file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(made->ca_file.is_absolute());
  // Taken before the second call, so that the comparison further down would notice a rewritten CA
  // file.
  const std::string ca = read(made->ca_file);
  EXPECT_TRUE(ca.starts_with("-----BEGIN CERTIFICATE-----"));
  EXPECT_EQ(ca.find("PRIVATE KEY"), std::string::npos);
  // Nothing in the folder can sign: no file besides the server's own key holds a key.
  for (const auto& entry : fs::directory_iterator(dir.path() / "data" / "nested")) {
    if (entry.path() != made->key_file) {
      EXPECT_EQ(read(entry.path()).find("PRIVATE KEY"), std::string::npos) << entry.path();
    }
  }

  const auto again = devserver::pki::ensure_identity(dir.path() / "data" / "nested");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(read(again->ca_file), ca);
  EXPECT_EQ(read(again->key_file), read(made->key_file));
}

// Each case starts from a good identity in its own folder, spoils one file and asks again. A
// folder whose files do not belong together must be replaced and not reported as an error.
TEST(Pki, MakesANewIdentityWhenTheFilesAreUnusable) {
  support::LogCapture quiet;
  const std::pair<std::string, std::function<void(const Identity&)>> damages[] = {
      {"key missing", [](const Identity& id) { fs::remove(id.key_file); }},
      {"authority missing", [](const Identity& id) { fs::remove(id.ca_file); }},
      {"key of another certificate",
       [](const Identity& id) {
         // The key copied here is valid in itself but belongs to another certificate, so checking
         // that the file exists or can be parsed is not enough. The second folder lives only until
         // the lambda returns, which is why the copy is made inside it.
         support::TempDir other;
         fs::copy_file(devserver::pki::ensure_identity(other.path())->key_file, id.key_file,
                       fs::copy_options::overwrite_existing);
       }},
      {"certificate of another authority",
       [](const Identity& id) {
         support::TempDir other;
         fs::copy_file(devserver::pki::ensure_identity(other.path())->ca_file, id.ca_file,
                       fs::copy_options::overwrite_existing);
       }},
      {"garbage certificate",
       [](const Identity& id) { std::ofstream(id.certificate_file) << "not a certificate"; }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    support::TempDir dir;
    const auto first = devserver::pki::ensure_identity(dir.path());
    ASSERT_TRUE(first.has_value());
    // Read before the damage, because some cases remove or overwrite this very file.
    const std::string old_ca = read(first->ca_file);
    damage(*first);
    const auto second = devserver::pki::ensure_identity(dir.path());
    ASSERT_TRUE(second.has_value());
    // No file keeps the authority's key, so the old authority cannot sign a replacement for a
    // damaged part; a new identity therefore comes with a new CA.
    EXPECT_NE(read(second->ca_file), old_ca);
  }
}

TEST(Pki, TheClientTrustsTheServerUnderBothLocalNamesWithTheCaAsExtraCa) {
  devserver_test::RunningServer server;
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    // The server listens on a free port picked at start, so the address is put together from the
    // port it reports.
    const std::string address = host + ":" + std::to_string(server.server().game_port());
    EXPECT_TRUE(network::tls::connect(address, server.ca_file()).has_value());
    // Without the development CA the same certificate is refused.
    EXPECT_FALSE(network::tls::connect(address, std::nullopt).has_value());
  }
}

}  // namespace
