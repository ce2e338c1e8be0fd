// Where floating texts stand each frame: speech blocks on the player's floor
// are lifted clear of older blocks they would overlap on screen, every text
// takes its offset (plus a number's rise) and is shown only on the player's
// floor with its option on. Lifts are recomputed from scratch for the whole
// floor, so a lifted block drops back once the block under it is gone.
#pragma once

#include <span>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/time/clock.hpp>

namespace core::floating_text {

/// A speech block on screen, in logical pixels with y growing downwards:
/// the centre of its bottom edge, its size and its age.
struct SpeechRect {
  float cx = 0.0f;
  float cy = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  engine::Nanos spawned_at{0};
};

/// The lift of each of `blocks` (same order): oldest first, each block is
/// raised 2 px above the first placed block it overlaps until it overlaps
/// none, giving up after one raise more than the blocks placed before it.
std::vector<float> resolve_offsets(std::span<const SpeechRect> blocks);

/// Lifts the speech blocks of the player's floor apart when a block went,
/// the game view was laid out anew or a block's text changed (PostUpdate,
/// after the text layout). Needs one game view of positive width and one player.
void resolve_speech_collisions(engine::World& world);

/// Places every floating text at its offset (a number also rises 48 px over
/// its life) and shows it only on the player's floor with its option on.
/// Needs exactly one player.
void position_floating_texts(engine::World& world);

/// Despawns every floating text with its root (on leaving the game).
void cleanup_session(engine::World& world);

}  // namespace core::floating_text
