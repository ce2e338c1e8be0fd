// The floating dialog: a framed, non-modal panel the player drags around by
// its title bar (without limits: it may leave the window), with a close
// button that only reports the click. It stays above the docked windows but
// under context menus and modal dialogs (global z-order 90).
#pragma once

#include <string>

#include <engine/ecs/world.hpp>
#include <engine/ui/layout_types.hpp>

#include "game_ui/assets.hpp"

namespace game_ui::floating {

/// On the frame node of a floating dialog.
struct FloatingDialogRoot {};

/// Triggered globally when a floating dialog's close button is clicked. The
/// dialog stays until its owner despawns it.
struct FloatingDialogClosed {
  /// The dialog's frame.
  engine::Entity dialog;
};

/// The frame and the content node of a spawned floating dialog.
struct SpawnedFloatingDialog {
  engine::Entity frame;
  engine::Entity content;
};

/// A floating dialog to open.
struct FloatingDialog {
  std::string title;
  /// Top-left corner of the frame, logical window pixels.
  engine::ui::Point position{};
  /// Width of the frame, logical pixels.
  float width = 300;

  /// Spawns the dialog through `commands`; it exists from the next flush.
  SpawnedFloatingDialog spawn(engine::Commands& commands, const assets::GameUiAssets& ui) &&;
};

}  // namespace game_ui::floating
