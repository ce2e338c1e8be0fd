#include "game_ui/window/ids.hpp"

#include <mutex>

namespace game_ui::window {

namespace {

template <class T>
struct Counter {
  std::mutex mutex;
  T value = 1;

  T take() {
    std::lock_guard lock(mutex);
    const T current = value;
    value = static_cast<T>(value + 1);  // the dock counter wraps from 255 to 0
    return current;
  }
};

Counter<std::uint64_t>& window_counter() {
  static Counter<std::uint64_t> counter;
  return counter;
}

Counter<std::uint8_t>& dock_counter() {
  static Counter<std::uint8_t> counter;
  return counter;
}

}  // namespace

WindowId WindowId::next() { return WindowId{window_counter().take()}; }

DockId DockId::next() { return DockId{dock_counter().take()}; }

}  // namespace game_ui::window
