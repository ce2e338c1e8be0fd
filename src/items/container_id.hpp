// The id of a container the server has opened for the player. Containers are
// known to the client only by this number, which the server chooses; it is
// valid from the server's open message until its close message.
#pragma once

#include <cstdint>

#include <engine/util/strong_id.hpp>

namespace items::container {

/// Id of an open container.
struct ContainerId : engine::StrongId<ContainerId, std::uint16_t> {};

}  // namespace items::container
