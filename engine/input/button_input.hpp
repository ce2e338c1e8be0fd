// The held / just-pressed / just-released state of a set of buttons (keys or
// mouse buttons) for one frame. Just-pressed keeps arrival order, because
// readers such as hotkey routing must see two keys pressed in one frame in the
// order the player pressed them. A button is held at most once.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <vector>

namespace engine {

/// Button state for one frame. `T` needs only equality; the sets stay small
/// (the keys a player holds at once), so they are plain vectors.
template <class T>
class ButtonInput {
 public:
  /// Marks `button` held. Only a press of a button not yet held counts as
  /// just pressed, so key repeat never re-triggers it.
  void press(T button) {
    if (contains(pressed_, button)) return;
    pressed_.push_back(button);
    if (!contains(just_pressed_, button)) just_pressed_.push_back(button);
  }

  /// Marks `button` released; a button that was not held is ignored.
  void release(T button) {
    auto it = std::find(pressed_.begin(), pressed_.end(), button);
    if (it == pressed_.end()) return;
    pressed_.erase(it);
    if (!contains(just_released_, button)) just_released_.push_back(button);
  }

  /// Releases every held button, reporting each as just released.
  void release_all() {
    for (const T& b : pressed_) {
      if (!contains(just_released_, b)) just_released_.push_back(b);
    }
    pressed_.clear();
  }

  bool pressed(T button) const { return contains(pressed_, button); }
  bool just_pressed(T button) const { return contains(just_pressed_, button); }
  bool just_released(T button) const { return contains(just_released_, button); }

  /// True when any of `buttons` is held (e.g. either Ctrl key).
  bool any_pressed(std::initializer_list<T> buttons) const {
    return std::any_of(buttons.begin(), buttons.end(), [&](const T& b) { return pressed(b); });
  }

  /// Held buttons, in the order they were pressed.
  std::span<const T> get_pressed() const { return pressed_; }
  /// Buttons pressed this frame, in arrival order.
  std::span<const T> get_just_pressed() const { return just_pressed_; }
  /// Buttons released this frame, in arrival order.
  std::span<const T> get_just_released() const { return just_released_; }

  /// Ends the frame: forgets just-pressed and just-released, keeps what is held.
  void clear_just() {
    just_pressed_.clear();
    just_released_.clear();
  }

  /// Forgets everything, held buttons included, without reporting releases.
  void reset_all() {
    pressed_.clear();
    clear_just();
  }

 private:
  static bool contains(const std::vector<T>& v, const T& b) {
    return std::find(v.begin(), v.end(), b) != v.end();
  }

  std::vector<T> pressed_;
  std::vector<T> just_pressed_;
  std::vector<T> just_released_;
};

}  // namespace engine
