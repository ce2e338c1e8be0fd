// Reading sprite descriptions from "sprite.json" entries.
#include <limits>

#include "core/json_fields.hpp"
#include "core/sprite.hpp"

namespace core::sprite {

namespace {

using json_fields::as_u64;
using json_fields::Json;
using json_fields::member;
using json_fields::required_string;
using json_fields::required_u64;

template <class T>
using Result = std::expected<T, std::string>;

// The first `n` elements of an array, each a non-negative integer.
Result<std::vector<std::uint64_t>> leading_numbers(const Json& value, std::size_t n,
                                                   std::string_view what) {
  // The size test comes before any indexing. Longer arrays pass and their tail is ignored, so five
  // numbers read with `n` = 4 yield the first four. With `n` = 0 an empty array passes, but a
  // value that is no array still fails.
  if (!value.is_array() || value.size() < n) {
    return std::unexpected(fmt::format("{} is not an array of at least {} numbers", what, n));
  }
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < n; ++i) {
    auto number = as_u64(value[i]);
    // One bad element fails the whole read; the numbers gathered so far are dropped, so callers
    // never see a short list.
    if (!number)
      return std::unexpected(
          fmt::format("{} holds a value that is not a non-negative integer", what));
    out.push_back(*number);
  }
  return out;
}

// Durations in the file are whole milliseconds of 64 bits; anything past what
// the clock type holds is clamped, which no animation can tell apart.
std::chrono::milliseconds millis(std::uint64_t ms) {
  // The clock's count is signed, so the limit is applied while the value is still unsigned.
  // Casting first could turn a huge duration into a negative one.
  constexpr auto max =
      static_cast<std::uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max());
  return std::chrono::milliseconds{static_cast<std::chrono::milliseconds::rep>(std::min(ms, max))};
}

// Only "COUNTED" goes on to look up "loop_count"; the other kinds return before it and carry a
// count of 0. A kind that is neither "PINGPONG" nor "COUNTED" loops forever instead of failing.
Result<LoopType> read_loop_type(const Json& anim) {
  auto kind = member(anim, "loop_type");
  if (!kind) return std::unexpected("animation: " + kind.error());
  if (**kind == "PINGPONG") return LoopType{LoopType::Kind::PingPong, 0};
  if (**kind != "COUNTED") return LoopType{LoopType::Kind::Infinite, 0};
  auto count = member(anim, "loop_count");
  if (!count) return std::unexpected("animation: " + count.error());
  // A count that is not a non-negative integer reads as 1, and 0 is raised to 1, so a counted loop
  // has a count of at least 1. The zero test follows the narrowing to 32 bits and therefore judges
  // the value that is stored.
  auto n = static_cast<std::uint32_t>(as_u64(**count).value_or(1));
  return LoopType{LoopType::Kind::Counted, n == 0 ? 1 : n};
}

// The type of "phases" picks the form: an array gives a pair of numbers per phase, anything else
// falls through to one count and one duration for all phases. The lookup of "phases" must succeed
// even for the uniform form.
Result<SpriteAnimation> read_animation(const Json& anim) {
  auto loop = read_loop_type(anim);
  if (!loop) return std::unexpected(loop.error());
  auto phases = member(anim, "phases");
  if (!phases) return std::unexpected("animation: " + phases.error());
  if ((*phases)->is_array()) {
    // An empty array is accepted and gives an animation without phases.
    PhasedAnimation out{*loop, {}};
    for (const auto& phase : **phases) {
      auto pair = leading_numbers(phase, 2, "an animation phase");
      if (!pair) return std::unexpected(pair.error());
      out.phases.push_back(
          {static_cast<std::uint32_t>((*pair)[0]), static_cast<std::uint32_t>((*pair)[1])});
    }
    return SpriteAnimation{std::move(out)};
  }
  auto count = required_u64(anim, "phase_count");
  if (!count) return std::unexpected("animation: " + count.error());
  auto duration = required_u64(anim, "phase_duration");
  if (!duration) return std::unexpected("animation: " + duration.error());
  return SpriteAnimation{
      UniformAnimation{static_cast<std::uint32_t>(*count), millis(*duration), *loop}};
}

}  // namespace

// Stops at the first field that fails and returns its message. The id is read first because
// `context` puts it in front of every later message; an error about the id itself has no such
// prefix.
std::expected<SpriteConfig, std::string> read_sprite_config(const Json& value) {
  SpriteConfig c;
  auto id = required_u64(value, "id");
  if (!id) return std::unexpected(id.error());
  c.id = static_cast<std::uint16_t>(*id);
  auto context = [&](const std::string& what) { return fmt::format("sprite {}: {}", c.id, what); };

  auto group = required_string(value, "group");
  if (!group) return std::unexpected(context(group.error()));
  c.group = std::move(*group);

  // Each key is paired with the address of its field, so the four required numbers share one check
  // and one error path.
  for (auto [key, field] :
       {std::pair{"pattern_x", &c.pattern_x}, std::pair{"pattern_y", &c.pattern_y},
        std::pair{"pattern_z", &c.pattern_z}, std::pair{"layers", &c.layers}}) {
    auto number = required_u64(value, key);
    if (!number) return std::unexpected(context(number.error()));
    *field = static_cast<std::uint32_t>(*number);
  }

  auto ids = member(value, "sprite_ids");
  if (!ids) return std::unexpected(context(ids.error()));
  // Passing the array's own size takes every element. A value that is no array is passed with 0
  // and refused by the type test in `leading_numbers`.
  auto numbers = leading_numbers(**ids, (*ids)->is_array() ? (*ids)->size() : 0, "\"sprite_ids\"");
  if (!numbers) return std::unexpected(context(numbers.error()));
  for (auto n : *numbers) c.sprite_ids.push_back(static_cast<std::uint32_t>(n));

  // A missing animation, or one that is not an object, leaves the field at its default. An object
  // that cannot be read fails the whole sprite.
  if (auto anim = value.find("animation"); anim != value.end() && anim->is_object()) {
    auto animation = read_animation(*anim);
    if (!animation) return std::unexpected(context(animation.error()));
    c.animation = std::move(*animation);
  }

  auto boxes = member(value, "boxes");
  if (!boxes) return std::unexpected(context(boxes.error()));
  if (!(*boxes)->is_array()) return std::unexpected(context("\"boxes\" is not an array"));
  // The list itself is required but may be empty; elements past the fourth in a box are ignored.
  for (const auto& box : **boxes) {
    auto four = leading_numbers(box, 4, "a box");
    if (!four) return std::unexpected(context(four.error()));
    const auto& b = *four;
    c.boxes.push_back({static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                       static_cast<float>(b[3])});
  }

  // Optional like the animation, but an array shorter than two, or one holding a negative number,
  // is an error.
  if (auto shift = value.find("shift"); shift != value.end() && shift->is_array()) {
    auto two = leading_numbers(*shift, 2, "\"shift\"");
    if (!two) return std::unexpected(context(two.error()));
    c.shift = {static_cast<float>((*two)[0]), static_cast<float>((*two)[1])};
  }
  return c;
}

}  // namespace core::sprite
