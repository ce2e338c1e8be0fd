// Pointer picking (PreUpdate, after input): visits the nodes under the cursor
// in the previous frame's layout from the top of the stack down — hoverable
// ones are hovered, the first that blocks ends the walk, the topmost hovered
// one is the target — keeps `Interaction` and `Hovered` current, and fires
// this frame's events in a fixed order: drag cancel, out, over, press, drag
// start, drag, release, click, drag end, scroll. A press goes to what lay
// where the button went down, even when the pointer moved on before the frame
// took it in. A pressed entity that went away is forgotten before anything
// else, so nothing more goes to it and a drag begun on it is cancelled.
#pragma once

#include <memory>

#include <engine/ecs/world.hpp>
#include <engine/ui/layout_types.hpp>

namespace engine::ui {

/// The picking pass as a system: keep one per app (it remembers the target,
/// the pressed nodes and the drags in progress).
class UiPickingSystem {
 public:
  UiPickingSystem();
  ~UiPickingSystem();
  UiPickingSystem(UiPickingSystem&&) noexcept;
  UiPickingSystem& operator=(UiPickingSystem&&) noexcept;

  void operator()(World& world);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine::ui
