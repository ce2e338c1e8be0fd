// The chat's tab strip: one tab per open tab of the model, the active one
// raised and light, an unread one titled in red, and at the strip's right
// end "×" (closes the active tab when it may be closed) and "+" (opens the
// channels dialog). Tabs are rebuilt once in a frame that opened or closed
// any and restyled in place on every activation; the activation must be recorded first. Tabs
// that do not fit the row scroll inside it (the wheel over the row, and the
// active tab brought into view); the row never widens the panel.
#pragma once

#include <cstdint>
#include <string>

#include <engine/ecs/world.hpp>
#include <engine/ui/pointer.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/panel.hpp"
#include "game_ui/style.hpp"

namespace game_ui::chat::tabs {

/// On each tab.
struct ChannelTab {
  state::ChannelKey key;
};
/// On each tab's title text.
struct ChannelTabTitle {
  state::ChannelKey key;
};

/// The titles of the shown tab, of the others, and of one with unread lines.
inline constexpr engine::Color kActiveTitle = style::kBrightText;
inline constexpr engine::Color kInactiveTitle = style::kDimTitle;
inline constexpr engine::Color kUnreadTitle = style::kUnreadTitle;

/// Spawns one tab, unparented; the caller makes it a child of `TabsRow`.
engine::Entity spawn_tab_entity(engine::Commands& commands, state::ChannelKind kind,
                                std::uint16_t id, const std::string& name, bool is_active,
                                bool is_unread, const assets::GameUiAssets& ui);

/// Replaces every tab with a fresh one per open tab, in order.
void rebuild_tab_strip(engine::World& world);

/// Replaces the children of `buttons` with "×" (when the active tab may be
/// closed) and "+".
void add_channel_buttons(engine::Entity buttons, engine::Commands& commands,
                         const state::ChatState& chat, const assets::GameUiAssets& ui);

/// Logical pixels one wheel line moves the strip.
inline constexpr float kWheelLine = 30.0f;

/// Observer of wheel turns: over `TabsRow`, moves the tabs sideways within
/// the row's content and keeps the turn to itself.
void scroll_tab_strip(engine::World& world,
                      engine::On<engine::ui::Pointer<engine::ui::Scroll>>& on);

/// Update: once the active tab (after an activation or a rebuild) has been
/// laid out, scrolls the row just enough to show it whole; the player's own
/// scrolling is left alone until the active tab changes again.
struct RevealActiveTab {
  engine::Entity revealed = engine::Entity::null();
  void operator()(engine::World& world);
};

/// Set when tabs were opened or closed since the strip was last rebuilt.
struct TabStripStale {
  bool value = false;
};

/// Mark the strip stale: however many tabs open or close in a frame (a
/// burst of strangers' first lines), the strip is rebuilt once.
void rebuild_tabs_on_open(engine::World& world, engine::On<events::ChannelOpenedUi>& on);
void rebuild_tabs_on_close(engine::World& world, engine::On<events::ChannelClosedUi>& on);

/// Update, in the game: rebuilds a stale strip.
void rebuild_stale_tab_strip(engine::World& world);
void restyle_tabs_on_activate(engine::World& world, engine::On<events::ActivateChannel>& on);
void on_message_appended_ui_tabs(engine::World& world, engine::On<events::MessageAppendedUi>& on);

}  // namespace game_ui::chat::tabs
