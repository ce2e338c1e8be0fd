// Test helpers for the protocol tests: the builder of little-endian wire
// bytes, readable printing of decoded messages in failure output, and a
// capture of the codec's log lines.
#pragma once

#include "support/log_capture.hpp"
#include "support/wire_bytes.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "network/messages/client.hpp"
#include "network/messages/server.hpp"

namespace network::messages {

inline void PrintTo(const ServerMessage& m, std::ostream* os) { *os << m.debug_form(); }
inline void PrintTo(const ClientMessage& m, std::ostream* os) { *os << m.debug_form(); }

}  // namespace network::messages

namespace wire {

/// Routes the codec's log lines into a string for the lifetime of the capture.
// Everything logged while the test runs, as "level target: text" lines.
class LogCapture {
 public:
  std::string text() const { return capture_.all(); }

 private:
  support::LogCapture capture_;
};

}  // namespace wire
