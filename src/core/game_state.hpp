// The client's top-level mode. It starts waiting for the asset
// configurations, shows the title screen, connects, and runs the game; nearly
// every world system runs only in `InGame`.
#pragma once

#include <cstdint>

#include <fmt/format.h>

#include <engine/util/enum_format.hpp>

namespace core {

enum class GameState : std::uint8_t {
  LoadingAssets,
  LoginScreen,
  Connecting,
  InGame,
};

}  // namespace core

/// Debug form: the value's name ("InGame").
template <>
struct fmt::formatter<core::GameState> : engine::EnumNameFormatter<core::GameState> {};
