// Decode throughput of the game link: a stream of realistic server frames
// (map descriptions, creature moves, chat lines) fed to the codec in 16 KiB
// reads, against a plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "network/messages/codec.hpp"

namespace {

struct Bytes {
  // Reserved up front: g++ 12 at -O3 warns falsely on a push_back into an
  // empty vector.
  Bytes() { v.reserve(4096); }
  std::vector<std::uint8_t> v;
  Bytes& u8(std::uint8_t b) {
    v.push_back(b);
    return *this;
  }
  Bytes& u16(std::uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  Bytes& pos(std::uint16_t x, std::uint16_t y, std::uint8_t z) { return u16(x).u16(y).u8(z); }
  Bytes& str(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  void frame_into(std::vector<std::uint8_t>& out) const {
    out.push_back(v.size() & 0xFF);
    out.push_back(static_cast<std::uint8_t>(v.size() >> 8));
    out.insert(out.end(), v.begin(), v.end());
  }
};

// One map description (252 tiles, a ground and sometimes a border or wall on
// each), then 40 creature moves and 10 chat lines; repeated.
std::vector<std::uint8_t> realistic_stream() {
  std::vector<std::uint8_t> out;
  out.reserve(1 << 20);
  for (int round = 0; round < 50; ++round) {
    Bytes map;
    map.u8(2).pos(100, 200, 7).u8(7);
    for (int t = 0; t < 14 * 18; ++t) {
      map.u16(100 + t % 4).u8(0);
      if (t % 3 == 0) map.u16(110 + t % 4).u8(0);
      if (t % 7 == 0) map.u16(120).u8(0);
      map.u16(0xFFFF);
    }
    map.frame_into(out);
    for (int m = 0; m < 40; ++m) {
      Bytes move;
      move.u8(16).u16(static_cast<std::uint16_t>(m)).u8(m % 4).pos(100 + m % 9, 200, 7).u8(1);
      move.frame_into(out);
    }
    for (int c = 0; c < 10; ++c) {
      Bytes chat;
      chat.u8(19)
          .str("Mirela")
          .u8(1)
          .u16(0)
          .u8(1)
          .pos(101, 201, 7)
          .str("selling a blue flask, anyone?");
      chat.frame_into(out);
    }
  }
  return out;
}

constexpr std::size_t kRead = 16 * 1024;

void decode_stream(benchmark::State& state) {
  const auto stream = realistic_stream();
  const network::messages::GameMessageCodec codec;
  std::size_t messages = 0;
  for (auto _ : state) {
    network::messages::FrameBuffer buffer;
    for (std::size_t at = 0; at < stream.size(); at += kRead) {
      const std::size_t n = std::min(kRead, stream.size() - at);
      buffer.append(std::span(stream).subspan(at, n));
      while (true) {
        auto result = codec.decode(buffer);
        if (!result) state.SkipWithError("decode failed");
        if (!result || !*result) break;
        ++messages;
        benchmark::DoNotOptimize(*result);
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.counters["messages"] =
      benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(decode_stream);

void memcpy_stream(benchmark::State& state) {
  const auto stream = realistic_stream();
  std::vector<std::uint8_t> sink(kRead);
  for (auto _ : state) {
    for (std::size_t at = 0; at < stream.size(); at += kRead) {
      const std::size_t n = std::min(kRead, stream.size() - at);
      std::memcpy(sink.data(), stream.data() + at, n);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(memcpy_stream);

}  // namespace

BENCHMARK_MAIN();
