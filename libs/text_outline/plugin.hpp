// The outlined-text plugin: hooks the two outline extraction steps into the
// renderer (world-space text) and the UI draw list (text nodes). Added before
// every other plugin of the program, so its steps are registered before any
// text is drawn; registering is all it does, and an app without a renderer
// simply never runs the world-space step.
#pragma once

#include <engine/app/plugin.hpp>

namespace text_outline {

class TextOutlinePlugin final : public engine::Plugin {
 public:
  /// Registers `extract_text2d_outlines` as a render extract step and
  /// `extract_ui_text_outlines` as a UI text hook.
  void build(engine::App& app) override;
};

}  // namespace text_outline
