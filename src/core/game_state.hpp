// The client's top-level mode. It starts waiting for the asset
// configurations, shows the title screen, connects, and runs the game; nearly
// every world system runs only in `InGame`.
#pragma once

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace core {

enum class GameState : std::uint8_t {
  LoadingAssets,
  LoginScreen,
  Connecting,
  InGame,
};

/// The value's name, its text form.
constexpr std::string_view name(GameState s) {
  switch (s) {
    case GameState::LoadingAssets: return "LoadingAssets";
    case GameState::LoginScreen: return "LoginScreen";
    case GameState::Connecting: return "Connecting";
    case GameState::InGame: return "InGame";
  }
  return "Unknown";
}

}  // namespace core

template <>
struct fmt::formatter<core::GameState> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(core::GameState s, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(core::name(s), ctx);
  }
};
