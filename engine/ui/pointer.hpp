// Pointer events on UI nodes and the per-node picking settings. Every event
// is a `Pointer<E>` triggered on the entity under the pointer (for drags: the
// entity the drag began on) and bubbles up `ChildOf` until an observer stops
// it; `On::original_target()` names where it began. Positions are logical
// window pixels, origin top left, y down. A drag whose entity goes away is
// cancelled at once, so every drag ends, by `DragEnd` or by `DragCancel`.
#pragma once

#include <cstdint>
#include <optional>

#include <engine/input/events.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/layout_types.hpp>

namespace engine::ui {

/// The buttons pointer events report.
enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };

/// A pointer event: what happened (`E`), where, and with which button.
template <class E>
struct Pointer {
  static constexpr bool kBubbles = true;

  /// The pointer's position in logical window pixels when the event happened.
  WindowPoint position{};
  /// The button of a press, release, click or drag; none for over, out and scroll.
  std::optional<PointerButton> button{};
  E event{};
  /// The modifier keys held when the event happened: for a press, as the
  /// button went down; for a release, click and drag end, as it went up,
  /// though a key may have gone up since within the same frame; for the
  /// others, as the frame's input left them.
  Modifiers modifiers{};

  E* operator->() { return &event; }
  const E* operator->() const { return &event; }
};

/// The pointer came onto the entity (or onto a descendant, when bubbled).
struct Over {};
/// The pointer left the entity. In a frame where the target changes, the
/// old target's `Out` comes before the new one's `Over`.
struct Out {};
/// A button went down over the entity. Its position is where it went down,
/// even when the pointer moved on within the same frame.
struct Press {};
/// A button went up over the entity.
struct Release {};
/// A button went up over the entity it went down on. On a release, the
/// click comes after the release and before the drag end.
struct Click {};
/// The pointer moved for the first time while a button pressed on the
/// entity was held. A `Drag` for that first movement follows at once.
struct DragStart {
  /// Where the button went down: what the drag is about lay there, though
  /// the pointer may be well away by now.
  WindowPoint press_position{};
};
/// The pointer moved while the drag lasts. Logical pixels.
struct Drag {
  /// Movement since the previous drag event (since the press for the first).
  Point delta{};
  /// Movement since the press.
  Point distance{};
};
/// The button of a started drag went up (wherever the pointer is).
struct DragEnd {
  /// Movement since the press.
  Point distance{};
};
/// The entity a drag began on went away (it was despawned) before the
/// button went up: the drag is over, nothing is dropped, and no drag end
/// follows. Triggered on the nearest entity that was its ancestor when the
/// button went down and is still there, and bubbles up from it;
/// `On::original_target()` is that ancestor. A drag whose whole line of
/// ancestors went too ends without an event.
struct DragCancel {
  /// Movement since the press.
  Point distance{};
};
/// A wheel turn over the entity: lines or pixels; positive y scrolls up
/// (away from the player), positive x to the right.
struct Scroll {
  MouseScrollUnit unit = MouseScrollUnit::Line;
  float x = 0;
  float y = 0;
};

/// How a node takes part in picking. Nodes without it block and hover.
struct Pickable {
  /// Nodes under this one, in the stack, are not reached.
  bool should_block = true;
  /// The node can be the pointer's target and counts as hovered.
  bool is_hoverable = true;

  /// Neither a target nor a blocker: the pointer sees through it.
  static constexpr Pickable ignore() { return {false, false}; }
  friend bool operator==(const Pickable&, const Pickable&) = default;
};

/// The button state of a node, kept on nodes that carry it. Hovered while
/// the pointer is over the node or a descendant; pressed while, in addition,
/// the primary button is held after going down there.
enum class Interaction : std::uint8_t { None, Hovered, Pressed };

/// Kept on nodes that carry it: whether the pointer is over the node or any
/// of its descendants.
struct Hovered {
  bool value = false;
  friend bool operator==(const Hovered&, const Hovered&) = default;
};

}  // namespace engine::ui
