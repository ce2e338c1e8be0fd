// The spell book every demo character is granted on entering the game: a
// healing spell and an attack spell, both castable from the action bar with
// or without an aim, and a support spell cast without one, each with its own
// and its group's cooldown.
#pragma once

#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game {

/// The spell list sent after the login; its ids are the ones the cast rules know.
protocol::server::SpellList demo_spell_list();

}  // namespace devserver::game
