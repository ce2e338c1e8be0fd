// The UI plugin, where the UI tree's resources, observers and systems are
// registered. PreUpdate: UiSet::Picking (add the plugin after the input
// plugin, whose step must come first), then UiSet::Input (the focused field
// edits). PostUpdate: UiSet::Content (queued edits, scrollbar thumbs), then
// EngineSet::UiLayout, then UiSet::Draw. Writers of what this frame's layout
// must show run before UiSet::Content; readers of layout after UiLayout.
#pragma once

#include <engine/app/plugin.hpp>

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
/// `UiStack`, `UiDrawList`, `InputFocus`, `Clipboard` (in memory), `UiFonts`
/// and a `UiTextMeasurer` over the real fonts; and the message
/// `TextInputSubmit`.
class UiPlugin : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine::ui
