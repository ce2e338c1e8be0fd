// Modal dialogs: a framed panel with a title bar, a content area the caller
// fills and a row of buttons, centred over a full-window root that takes
// every pointer event, so nothing below can be clicked. Buttons and the
// Escape and Enter keys never close a dialog themselves: they trigger
// `DialogButtonPressed` and the dialog's owner decides. Each dialog draws
// above all earlier ones (global z-order 100 + its order number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/ui/style.hpp>

#include "game_ui/assets.hpp"

namespace game_ui::modal {

/// What a dialog button stands for.
struct DialogResponse {
  enum class Kind : std::uint8_t { Ok, Cancel, Custom };

  Kind kind = Kind::Ok;
  /// The caller's identifier of a `Custom` button ("clear"); empty otherwise.
  std::string custom{};

  static DialogResponse ok() { return {Kind::Ok, {}}; }
  static DialogResponse cancel() { return {Kind::Cancel, {}}; }
  static DialogResponse custom_of(std::string id) { return {Kind::Custom, std::move(id)}; }

  friend bool operator==(const DialogResponse&, const DialogResponse&) = default;
};

/// On a dialog's root node.
struct ModalDialogRoot {
  /// The response of the first button; none without buttons.
  std::optional<DialogResponse> default_response{};
  /// The value of `ModalOrder` after this dialog's increment (1 for the first).
  std::uint64_t order = 0;
  /// Some button answers `Cancel`.
  bool has_cancel = false;
};

/// On the node the caller fills with the dialog's content.
struct ModalContent {};

/// Resource: how many dialogs were opened; never goes down when one closes,
/// so a later dialog always lies above an earlier one.
struct ModalOrder {
  std::uint64_t value = 0;
};

/// Triggered globally when a dialog button is clicked or its key pressed.
struct DialogButtonPressed {
  DialogResponse response;
  /// The root of the dialog it was chosen in.
  engine::Entity root;
};

/// The nodes of the framed panel that `spawn_frame` builds.
struct Frame {
  engine::Entity frame;
  engine::Entity title_bar;
  engine::Entity inner_box;
  engine::Entity content;
};

/// Builds the framed panel (raised frame, dark title bar with `title`, the
/// light body with its inset box and the content node) with `layout` for the
/// outermost node. Nothing is attached to a parent.
Frame spawn_frame(engine::Commands& commands, const assets::GameUiAssets& ui, std::string title,
                  engine::ui::Style layout);

/// The root and the content node of a spawned dialog.
struct SpawnedDialog {
  engine::Entity root;
  engine::Entity content;
};

/// A dialog to open.
struct ModalDialog {
  std::string title;
  /// Width of the frame; most dialogs are 300 pixels wide.
  engine::ui::Length width = engine::ui::Length::px(300);
  /// Left to right; the first one is the default (Enter).
  std::vector<std::pair<DialogResponse, std::string>> buttons;

  /// Spawns the dialog through `commands` (it exists from the next flush)
  /// and counts it in `order`.
  SpawnedDialog spawn(engine::Commands& commands, const assets::GameUiAssets& ui,
                      ModalOrder& order) &&;

  /// A 300-pixel notice showing `message` with one "Ok" button; gives its root.
  static engine::Entity message(std::string title, std::string message, engine::Commands& commands,
                                const assets::GameUiAssets& ui, ModalOrder& order);
};

/// Update system: Escape and Enter answer the topmost dialog. Escape gives
/// `Cancel` when it has such a button, else `Ok` when that is its default;
/// Enter gives the default unless some node has the keyboard focus.
void modal_keyboard(engine::World& world);

}  // namespace game_ui::modal
