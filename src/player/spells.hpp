// Spell casts: a request to cast becomes the server request as it stands,
// with no check of the spell book or the cooldowns (the server decides).
// Cooldowns start only when the server confirms a cast, on the real-time
// clock: the spell's own, and its group's when the spell is in the book.
#pragma once

#include <optional>
#include <string>

#include <engine/ecs/observer.hpp>

#include "core/spells.hpp"

namespace engine {
class World;
}
namespace network::events {
struct SpellCast;
}

namespace player::spells {

/// Asks to cast `spell_id` at `target`; `param` is passed on unchanged.
struct CastSpellRequested {
  core::spells::SpellId spell_id = 0;
  core::spells::SpellTarget target;
  std::optional<std::string> param;
};

/// Sends the cast request.
void on_cast_spell_requested(engine::World& world, engine::On<CastSpellRequested>& event);
/// Starts the confirmed spell's cooldown and its group's.
void on_spell_cast(engine::World& world, engine::On<network::events::SpellCast>& event);

}  // namespace player::spells
