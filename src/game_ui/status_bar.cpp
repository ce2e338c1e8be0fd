/*
 * Requests the icon strip at startup, then shows or hides each icon by testing its bit in the
 * player's status flags.
 */
#include "game_ui/status_bar.hpp"

#include <engine/assets/server.hpp>
#include <engine/ui/node.hpp>

#include "core/status.hpp"

namespace game_ui::status_bar {

void setup_status_assets(engine::World& world) {
  auto& server = world.res_mut<engine::assets::AssetServer>().bypass();
  world.commands().insert_resource(
      StatusAssets{server.load<engine::assets::Image>("ui/statuses.png"),
                   engine::assets::TextureAtlasLayout::from_grid({9, 9}, 8, 1)});
}

void update_status_icons(engine::World& world) {
  const auto* statuses = world.resource<core::status::PlayerStatuses>();
  // A world without `PlayerStatuses` counts as one with no flag set, which hides the icons.
  const std::uint32_t flags = statuses ? statuses->flags : 0;
  for (auto [icon, node] : world.query<const StatusIcon, engine::ui::Node>()) {
    // The remainder keeps the shift below 32, since shifting a 32-bit value further is undefined.
    // For flags 0b1000, bit 3 gives 1 and bit 2 gives 0.
    const bool set = (flags >> (icon.bit % 32)) & 1u;
    const auto display = set ? engine::ui::Display::Flex : engine::ui::Display::None;
    if (node->style.display != display) node.edit().style.display = display;
  }
}

}  // namespace game_ui::status_bar
