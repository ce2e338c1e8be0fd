// The frames a game answer queued, read back with the client's own decoder,
// so tests check what the client would understand rather than raw bytes.
// Every frame must decode; one that does not fails the test and is left out.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "network/messages/server.hpp"
#include "tools/devserver/game/session.hpp"

namespace devserver_test {

/// The messages of `out`'s frames in order, each decoded past its length prefix.
inline std::vector<network::messages::ServerMessage> decoded(const devserver::game::Output& out) {
  std::vector<network::messages::ServerMessage> messages;
  for (const auto& frame : out.frames) {
    auto message = network::messages::decode_message(std::span(frame).subspan(2));
    EXPECT_TRUE(message.has_value());
    if (message) messages.push_back(std::move(*message));
  }
  return messages;
}

}  // namespace devserver_test
