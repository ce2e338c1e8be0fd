/*
 * Builds the same list on every call; a spell added here alone would cost no mana and get no
 * effect from Session::cast.
 */
#include "tools/devserver/game/spell_book.hpp"

namespace devserver::game {

protocol::server::SpellList demo_spell_list() {
  protocol::server::SpellList list;
  list.spells = {
      {1, "Mend Wounds", "vel mend", 1, 5, true, protocol::SpellGroup::Healing},
      {2, "Ember Bolt", "vel ember", 3, 1, true, protocol::SpellGroup::Attack},
      {3, "Swift Feet", "vel swift", 2, 9, false, protocol::SpellGroup::Support},
  };
  return list;
}

}  // namespace devserver::game
