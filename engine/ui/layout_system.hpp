// The UI layout pass on the ECS (PostUpdate, set `EngineSet::UiLayout`). It
// mirrors the node entities into a `LayoutTree` — rebuilt when nodes come,
// go or move, updated in place when styles or contents change — lays every
// root out in the `UiViewport`, and writes each `ComputedNode` (only when it
// differs) and the `UiStack`. A frame in which nothing that the layout reads
// changed skips the layout itself.
#pragma once

#include <memory>

#include <engine/ecs/world.hpp>

namespace engine::ui {

/// The layout pass as a system: keep one per app (it holds the tree).
class UiLayoutSystem {
 public:
  UiLayoutSystem();
  ~UiLayoutSystem();
  UiLayoutSystem(UiLayoutSystem&&) noexcept;
  UiLayoutSystem& operator=(UiLayoutSystem&&) noexcept;

  void operator()(World& world);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine::ui
