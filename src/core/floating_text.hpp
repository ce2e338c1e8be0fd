// Texts floating over tiles: hit-point numbers that rise and fade within a
// second, and speech blocks of up to five lines over a speaker's tile. Each
// text is the only child of a `FloatingTextRoot` standing at its tile; the
// root is HUD-scaled so the text's offsets are logical pixels. A speech
// block lives while one of its lines does; a hit-point number exactly 1 s.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include <engine/ecs/entity.hpp>
#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/types.hpp>
#include <engine/time/clock.hpp>
#include <engine/time/timer.hpp>

#include "camera.hpp"
#include "core/floating_text_type.hpp"
#include "map/position.hpp"
#include "network/messages/fields.hpp"

namespace network::events {
struct ShowFloatingText;
}

namespace core::floating_text {

/// Every floating text's root stands at the screen messages' depth, above
/// everything else the HUD camera draws.
inline constexpr float kFloatingTextDepth = camera::kViewportTextDepth;
/// How far above its tile's centre a speech block's root stands, in world units.
inline constexpr float kSpeechLift = 24.0f;
/// How far a hit-point number rises over its life, in logical pixels.
inline constexpr float kHitPointsRise = 48.0f;
/// A speech block's line count limit and its wrap width.
inline constexpr std::size_t kMaxSpeechLines = 5;
inline constexpr float kSpeechWidth = 180.0f;

/// Colours from the server are sRGB; the built-in white is linear. The two
/// never compare equal, so a server's white number never merges with ours.
enum class ColorSpace : std::uint8_t { Linear, Srgb };

/// A text colour with the space it was given in.
struct TextColor {
  engine::render::Color color;
  ColorSpace space = ColorSpace::Linear;
  friend bool operator==(const TextColor&, const TextColor&) = default;
};

/// The colour of a new text: the event's colour when it has one, else by type.
TextColor floating_text_color(const std::optional<network::messages::Rgb>& rgb,
                              FloatingTextType type);

/// Marker of the root of one floating text.
struct FloatingTextRoot {};

/// What every floating text entity (the root's child) carries.
struct FloatingText {
  std::optional<std::string> speaker;
  /// The game clock's elapsed time at creation; orders speech blocks.
  engine::Nanos spawned_at{0};
  /// Vertical offset within the root, in logical pixels: a hit-point
  /// number's stacking height or a speech block's lift.
  float offset = 0.0f;
  map::position::Position position;
  FloatingTextType kind = FloatingTextType::HitPoints;
};

/// A hit-point number.
struct HitPointsText {
  /// The number shown, when the text is one.
  std::optional<std::int64_t> value;
  engine::Timer timer;
  /// The full colour; the shown one fades its alpha.
  TextColor color;
};

/// A speech block: an optional header over up to five lines, oldest first.
struct SpeechBlock {
  struct Line {
    std::string text;
    engine::Timer timer;
  };
  std::optional<std::string> header;
  std::deque<Line> lines;

  /// The header (if any) and the lines joined by line feeds, none at the end.
  std::string compose() const;
};

/// The signed decimal number `text` holds once trimmed ("+" allowed, nothing
/// else, no overflow); none otherwise.
std::optional<std::int64_t> parse_hit_points(std::string_view text);

/// How long a speech line lives: 60 ms per character (not byte), 3..8 s.
engine::Nanos speech_line_life(std::string_view text);

/// The alpha of a hit-point number at progress `p` of its life: opaque for
/// the first 83 %, then fading linearly to 0.
float hit_points_alpha(float p);

/// How far through its timer `timer` is (1 when its duration is zero).
float timer_progress(const engine::Timer& timer);

/// One existing hit-point text of a tile, as the merge step sees it.
struct LiveHitPoints {
  std::optional<std::int64_t> value;
  engine::Nanos spawned_at{0};
  engine::Entity entity;
  TextColor color;
  float offset = 0.0f;
  float progress = 0.0f;
};

/// Merge into this text, adding the new value to its own.
struct MergeInto {
  engine::Entity entity;
  std::int64_t value = 0;
};
/// Spawn a new text at this stack offset.
struct StackAt {
  float offset = 0.0f;
};

/// Where a new hit-point number goes among the `live` ones of its tile.
std::variant<MergeInto, StackAt> plan_hit_points(std::span<const LiveHitPoints> live,
                                                 std::optional<std::int64_t> value,
                                                 const TextColor& color);

/// Observer of `ShowFloatingText`: merges a number into a fresh one of the
/// same colour on its tile or stacks a new one; adds a speech line to the
/// speaker's block on the tile or spawns a new block. Needs the UI assets.
void on_floating_text(engine::World& world, engine::On<network::events::ShowFloatingText>& on);

/// Ages speech lines by the frame's delta: expired lines go, the text is
/// recomposed, and a block without lines goes with its root (Update, in the game).
void tick_speech_blocks(engine::World& world);

/// Ages hit-point numbers: fades each over the end of its second and
/// despawns it with its root when done (Update, in the game).
void tick_hit_points(engine::World& world);

}  // namespace core::floating_text
