// The UI plugin, where the UI tree's resources, observers and systems are
// registered. PreUpdate, after the input step: UiSet::Picking (the viewport
// follows the window, pointer events fire), then UiSet::Input (the focused
// field edits). PostUpdate: UiSet::Content (queued edits, scrollbar thumbs),
// then EngineSet::UiLayout, then UiSet::Draw. Writers of what this frame's
// layout must show run before UiSet::Content; its readers after UiLayout.
#pragma once

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

namespace engine {
class App;
}

namespace engine::ui {

/// The UI's own system sets.
enum class UiSet {
  /// PreUpdate: picking and pointer events.
  Picking,
  /// PreUpdate: keyboard editing of the focused text field.
  Input,
  /// PostUpdate: widget writes that the layout of the same frame must see.
  Content,
  /// PostUpdate: the draw list, after layout.
  Draw,
};

/// Registers the UI tree. Inserts, unless present: `UiViewport`,
/// `UiStack`, `UiDrawList`, `InputFocus`, `Clipboard` (in memory until the
/// window plugin backs it), `UiFonts` and a `UiTextMeasurer` over the real
/// fonts; and the message `TextInputSubmit`.
/// Keeps `UiViewport` equal to the primary window's logical size and scale
/// factor (PreUpdate, first in UiSet::Picking).
void sync_ui_viewport(World& world);

class UiPlugin : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine::ui
