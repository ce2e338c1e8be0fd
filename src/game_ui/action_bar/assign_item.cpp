/*
 * Decides what becomes of a picked object from its config's flags: open the aim dialog, write the
 * slot at once, or show a refusal. The dialog event carries the unaimed action along with the
 * slot.
 */
#include "game_ui/action_bar/assign_item.hpp"

#include <engine/ecs/world.hpp>

#include "core/text.hpp"
#include "game_ui/action_bar/state.hpp"
#include "network/events.hpp"

namespace game_ui::action_bar::assign_item {

void on_object_picked(engine::World& world,
                      engine::On<player::interaction::mode::ObjectPicked>& event) {
  using items::item::ItemFlag;
  using state::SlotAction;
  const auto& config = event->item.config;
  auto& commands = world.commands();
  // Tested before `Usable`, so an item with both flags goes to the dialog. An item without a
  // config fails both tests and is refused.
  if (config && config->has_flag(ItemFlag::Multiuse)) {
    commands.trigger(state::OpenTargetDialog{
        event->slot, SlotAction{SlotAction::Item{config->id, std::nullopt}}});
  } else if (config && config->has_flag(ItemFlag::Usable)) {
    if (auto bar = world.resource_mut<state::ActionBar>()) {
      bar.edit().set_action(event->slot, SlotAction{SlotAction::Item{config->id, std::nullopt}});
    }
  } else {
    commands.trigger(network::events::ShowTextMessage{
        {"This object cannot be used.", core::text::TextMessageType::ActionDenied}});
  }
}

}  // namespace game_ui::action_bar::assign_item
