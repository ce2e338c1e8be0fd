// A burst of server traffic through the real game link: the connection task
// on the I/O pool reads from a local TLS peer that writes 10,000 mixed
// messages (creature moves, chat lines, floating and screen texts) in one go,
// while the frame loop steps at 10 frames per second and drains the incoming
// side once a frame, as the client's does. Reported per burst: the messages
// routed per second (from the burst's first byte to its last routed message),
// the time from the peer's last byte to the last message routed, and the
// frames that took part. The peer serves the certificate the tests' authority
// issues for this machine.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <openssl/ssl.h>

#include <engine/ecs/world.hpp>

#include "config.hpp"
#include "core/systems.hpp"
#include "logging.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "support/test_pki.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace events = network::events;
namespace systems = network::systems;

constexpr int kBurst = 10'000;
constexpr auto kFrame = std::chrono::milliseconds(100);  // 10 frames per second

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("link bench: ") + what);
}

// ---- wire bytes of the server's messages --------------------------------

struct Bytes {
  std::vector<std::uint8_t> v;
  Bytes& u8(std::uint8_t b) {
    v.push_back(b);
    return *this;
  }
  Bytes& u16(std::uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  Bytes& u32(std::uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& str(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& pos(std::uint16_t x, std::uint16_t y, std::uint8_t z) { return u16(x).u16(y).u8(z); }
  // Appends `body` behind its 16-bit little-endian length.
  void frame(const Bytes& body) {
    u16(static_cast<std::uint16_t>(body.v.size()));
    v.insert(v.end(), body.v.begin(), body.v.end());
  }
};

Bytes op(std::uint8_t opcode) { return Bytes{}.u8(opcode); }

Bytes describe_player() {
  Bytes b = op(6).u16(7).pos(100, 101, 7).u8(3).str("Bench").u16(12);
  b.u32(50).u32(60).u32(10).u32(20).u16(128).u8(1).u8(2).u8(3).u8(4).u16(220).u32(4000);
  for (int slot = 0; slot < 10; ++slot) b.u16(0xFFFF);
  return b;
}

// The burst: creature moves, chat lines, floating texts and screen texts in turn.
std::vector<std::uint8_t> burst() {
  Bytes all;
  for (int i = 0; i < kBurst; ++i) {
    const auto n = static_cast<std::uint16_t>(i);
    switch (i % 4) {
      case 0:  // MoveAgent: agent, walking direction, from, stack
        all.frame(op(16)
                      .u16(static_cast<std::uint16_t>(1000 + i % 200))
                      .u8(i % 8)
                      .pos(static_cast<std::uint16_t>(100 + i % 17), 100, 7)
                      .u8(1));
        break;
      case 1:  // ChatMessage: author, type, channel, no position, text
        all.frame(op(19).str("Bram").u8(1).u16(0).u8(0).str(
            "the wolves are at the mill again, bring the dogs " + std::to_string(n)));
        break;
      case 2:  // FloatingText: text, position, hit points, no colour
        all.frame(op(22).str(std::to_string(n % 300)).pos(101, 101, 7).u8(1).u8(0));
        break;
      default:  // TextMessage: text, type
        all.frame(op(7).str("You see a wolf. " + std::to_string(n)).u8(3));
        break;
    }
  }
  return all.v;
}

// ---- the peer ------------------------------------------------------------

// A TLS game server on 127.0.0.1 serving one connection at a time: it reads
// the login, describes the player, waits for the go, writes the burst and
// notes when its last byte went out, then reads until the client closes.
class Peer {
 public:
  // The peer answers with the test authority's certificate for this machine.
  Peer() : burst_(burst()) {
    const auto& pki = support::TestPki::instance();
    ca_file_ = pki.ca_file();
    ctx_ = SSL_CTX_new(TLS_server_method());
    check(ctx_ != nullptr && SSL_CTX_use_certificate(ctx_, pki.localhost().certificate) == 1 &&
              SSL_CTX_use_PrivateKey(ctx_, pki.localhost().key) == 1,
          "server context");

    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    check(listen_fd_ >= 0 &&
              ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::listen(listen_fd_, 4) == 0 &&
              ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &size) == 0,
          "listen");
    address_ = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  }
  ~Peer() {
    ::close(listen_fd_);
    SSL_CTX_free(ctx_);
  }

  const std::string& address() const { return address_; }
  const std::string& ca_file() const { return ca_file_; }

  // Serves the next connection on a thread of its own.
  std::thread serve() {
    return std::thread([this] {
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      check(fd >= 0, "accept");
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) play(ssl);
      SSL_free(ssl);
      ::close(fd);
    });
  }

  void go() {
    std::lock_guard lock(mutex_);
    go_ = true;
    changed_.notify_all();
  }
  std::optional<Clock::time_point> first_byte;
  std::optional<Clock::time_point> last_byte;

 private:
  void play(SSL* ssl) {
    std::uint8_t buffer[4096];
    std::size_t got = 0;
    if (SSL_read_ex(ssl, buffer, sizeof buffer, &got) != 1) return;  // the login
    Bytes hello;
    hello.frame(describe_player());
    std::size_t written = 0;
    SSL_write_ex(ssl, hello.v.data(), hello.v.size(), &written);
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return go_; });
      go_ = false;
    }
    first_byte = Clock::now();
    SSL_write_ex(ssl, burst_.data(), burst_.size(), &written);
    last_byte = Clock::now();
    while (SSL_read_ex(ssl, buffer, sizeof buffer, &got) == 1) {}
  }

  std::vector<std::uint8_t> burst_;
  SSL_CTX* ctx_ = nullptr;
  int listen_fd_ = -1;
  std::string address_;
  std::string ca_file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool go_ = false;
};

// ---- the frame loop ----------------------------------------------------------

struct FrameLoop {
  engine::World world;
  int routed = 0;
  bool described = false;
  Clock::time_point last_routed{};

  FrameLoop(const Peer& peer) {
    world.insert_resource(config::ClientConfig{.server_address = peer.address(),
                                               .site_url = "http://127.0.0.1:1",
                                               .extra_ca = peer.ca_file()});
    world.insert_resource(core::systems::PingState{});
    world.add_observer<systems::Connect>(systems::on_connect);
    world.add_observer<systems::SendMessage>(systems::on_send_message);
    world.add_observer<events::ConnectionLost>(systems::on_connection_lost_cleanup);
    world.add_observer<events::SpawnPlayer>(
        [this](engine::World&, engine::On<events::SpawnPlayer>&) { described = true; });
    world.add_observer<events::MoveAgent>(
        [this](engine::World&, engine::On<events::MoveAgent>&) { count(); });
    world.add_observer<events::ChatMessageReceived>(
        [this](engine::World&, engine::On<events::ChatMessageReceived>&) { count(); });
    world.add_observer<events::ShowFloatingText>(
        [this](engine::World&, engine::On<events::ShowFloatingText>&) { count(); });
    world.add_observer<events::ShowTextMessage>(
        [this](engine::World&, engine::On<events::ShowTextMessage>&) { count(); });
  }

  void count() {
    ++routed;
    last_routed = Clock::now();
  }

  // One frame's drain; whether it routed anything.
  bool frame() {
    const int before = routed;
    if (world.has_resource<systems::ConnectionState>()) systems::receive_messages(world);
    world.flush();
    return routed != before;
  }
};

Peer* g_peer = nullptr;

// One burst per iteration over a fresh connection.
void bm_burst_at_10_fps(benchmark::State& state) {
  double rate_sum = 0;
  double after_last_ms_sum = 0;
  double frames_sum = 0;
  for (auto _ : state) {
    std::thread served = g_peer->serve();
    FrameLoop loop(*g_peer);
    loop.world.trigger(systems::Connect{"bench-token"});
    loop.world.flush();
    while (!loop.described) {
      loop.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    g_peer->go();
    int frames = 0;
    auto next = Clock::now();
    while (loop.routed < kBurst) {
      std::this_thread::sleep_until(next);
      next += kFrame;
      if (loop.frame()) ++frames;
      if (!loop.world.has_resource<systems::ConnectionState>()) break;
    }
    if (auto connection = loop.world.remove_resource<systems::ConnectionState>())
      connection->close();
    served.join();
    if (loop.routed < kBurst) {
      state.SkipWithError("the link ended before the burst was routed");
      break;
    }
    const double spread =
        std::chrono::duration<double>(loop.last_routed - *g_peer->first_byte).count();
    rate_sum += kBurst / spread;
    after_last_ms_sum +=
        std::chrono::duration<double, std::milli>(loop.last_routed - *g_peer->last_byte).count();
    frames_sum += frames;
    state.SetIterationTime(spread);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["msgs_per_s"] = rate_sum / n;
  state.counters["last_byte_to_routed_ms"] = after_last_ms_sum / n;
  state.counters["frames_routing"] = frames_sum / n;
}

BENCHMARK(bm_burst_at_10_fps)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The program's own home (every benchmark runs in one, removed at exit)
  // holds the CA file and the link's log, as the client's lines go to its
  // log file. Only to the file: the console is the report's.
  const char* home = std::getenv("HOME");
  if (home == nullptr) return 1;
  const std::filesystem::path folder(home);
  const auto file = logging::file_layer_in(folder / "log");
  if (file == nullptr) return 1;
  for (const char* target : {"network::systems", "network::tls"}) {
    auto& sinks = logging::logger(target)->sinks();
    sinks.assign(1, file);
  }

  benchmark::Initialize(&argc, argv);
  Peer peer;
  g_peer = &peer;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_peer = nullptr;
  return 0;
}
