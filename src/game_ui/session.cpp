/*
 * Freezes a session and later resets its state. `freeze_session` inserts `SessionEnding`, and
 * `cleanup_session` removes it again, so a freeze does not carry over into the next game.
 */
#include "game_ui/session.hpp"

#include <engine/ui/focus.hpp>

#include "core/session.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/shop/plugin.hpp"
#include "game_ui/skills/plugin.hpp"
#include "game_ui/toppanel.hpp"
#include "game_ui/window/components.hpp"

namespace game_ui::session {

void freeze_session(engine::World& world) {
  engine::Commands& commands = world.commands();
  commands.insert_resource(core::session::SessionEnding{});
  commands.trigger(chat::state::ExitChatMode{});
  // The focus is cleared at once, while the two commands above wait for the queue to be applied.
  if (auto focus = world.resource_mut<engine::ui::InputFocus>()) {
    if (focus->has()) focus.edit().clear();
  }
}

void cleanup_session(engine::World& world) {
  engine::Commands& commands = world.commands();
  commands.insert_resource(chat::state::ChatState{});
  commands.insert_resource(chat::state::ChatMode{false});
  // Restarts the count, so the next dialog gets order 1 again.
  commands.insert_resource(modal::ModalOrder{0});
  commands.insert_resource(window::CurrentDockHover{});
  commands.insert_resource(skills::SkillsState{});
  commands.insert_resource(shop::ShopState{});
  commands.remove_resource<toppanel::BarEntities>();
  commands.remove_resource<core::session::SessionEnding>();
}

}  // namespace game_ui::session
