// The id of a container the server has opened for the player. Containers are
// known to the client only by this number, which the server chooses; it is
// valid from the server's open message until its close message.
#pragma once

#include <cstdint>
#include <functional>

#include <fmt/format.h>

namespace items::container {

/// Id of an open container.
struct ContainerId {
  std::uint16_t value = 0;
  friend constexpr bool operator==(ContainerId, ContainerId) = default;
  friend constexpr auto operator<=>(ContainerId, ContainerId) = default;
};

}  // namespace items::container

template <>
struct std::hash<items::container::ContainerId> {
  std::size_t operator()(items::container::ContainerId id) const noexcept { return id.value; }
};

/// Debug form: "ContainerId(3)".
template <>
struct fmt::formatter<items::container::ContainerId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(items::container::ContainerId id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "ContainerId({})", id.value);
  }
};
