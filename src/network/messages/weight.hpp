// The memory a decoded server message holds, as the incoming channel and the
// messages held back before the player's description count it. It walks the
// same field lists the decoder fills, so every text and list a message can
// carry is weighed; a field of a type this walk does not know fails to
// compile rather than weighing nothing.
#pragma once

#include <cstddef>

#include "network/messages/server.hpp"

namespace network::messages {

/// The bytes `message` holds: its own size and every allocation of its texts
/// and lists, never less than what they take on the heap.
std::size_t message_weight(const ServerMessage& message);

}  // namespace network::messages
