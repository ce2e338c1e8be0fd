// The UI plugin: the one place where the UI tree's resources, observers and
// systems are registered, so its frame contract reads in one screen:
//   PreUpdate, after EngineSet::Input: UiSet::Picking (a gone focus is
//     dropped, pointer events fire), then UiSet::Input (the focused text
//     field edits).
//   PostUpdate: UiSet::Content (queued field actions, scrollbar thumbs),
//     then EngineSet::UiLayout (the layout pass), then UiSet::Draw (the
//     draw list).
// Systems that write styles, texts or gradients for this frame's layout run
// before UiSet::Content; systems that read layout run after UiLayout or in
// the next frame.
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
