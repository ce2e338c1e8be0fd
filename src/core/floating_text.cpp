/*
 * Turns floating-text events into text entities over tiles and ages them until they are removed.
 * The observer picks a colour and the current clock time, then either merges or stacks a hit-point
 * number, or extends or spawns a speech block. What is on screen is found again by querying the
 * entities themselves, so the position, offset, timer and value stored on them at spawn are what
 * later events decide by. Two per-frame ticks advance the timers, rewrite the shown text or colour
 * and remove a finished text through its root. Parsing, timing and stack planning work on plain
 * values and never touch the world.
 */
#include "core/floating_text.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/render/components.hpp>
#include <engine/text/utf8.hpp>
#include <engine/time/time.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/pointer.hpp>
#include <text_outline/component.hpp>

#include "camera.hpp"
#include "core/effects.hpp"
#include "game_ui/assets.hpp"
#include "logging.hpp"
#include "network/events.hpp"
#include "overlay.hpp"

namespace core::floating_text {

namespace {

using engine::Entity;
using engine::Nanos;
using engine::render::Color;
using engine::render::Text2d;

constexpr float kFontSize = 11.0f;
/// A number older than this share of its life no longer takes others in.
constexpr float kMergeWindow = 0.4f;
/// Stacked numbers stand this far apart; a stack goes no higher than 36.
constexpr float kStackStep = 12.0f;
constexpr float kStackTop = 36.0f;
/// Where a number starts fading.
constexpr float kFadeStart = 0.83f;
constexpr Nanos kSpeechPerChar = std::chrono::milliseconds{60};
constexpr Nanos kSpeechMin = std::chrono::seconds{3};
constexpr Nanos kSpeechMax = std::chrono::seconds{8};
constexpr Nanos kHitPointsLife = std::chrono::seconds{1};

// Strips ASCII white space from both ends; a blank text gives an empty string. The result is an
// owned copy, so a caller that takes views of it must keep it in a named variable.
std::string trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(kSpace);
  return std::string(s.substr(first, last - first + 1));
}

Text2d floating_text2d(std::string text, const game_ui::assets::GameUiAssets& ui,
                       const TextColor& color) {
  Text2d t;
  t.text = std::move(text);
  t.font = ui.font_bold;
  t.size = kFontSize;
  t.color = color.color;
  // New texts start opaque whatever alpha the colour came with; for hit-point numbers the tick
  // sets the alpha from then on.
  t.color.a = 1.0f;
  // The text grows upwards from its tile, so stacked numbers and longer
  // speech blocks never cover the tile itself.
  t.anchor = engine::render::Anchor::bottom_center();
  t.antialias = true;
  return t;
}

// Spawns the root at (x, y) and `text_components` as its only child.
template <class... C>
void spawn_floating(engine::Commands& commands, std::array<float, 2> at, C&&... text_components) {
  const Entity root = commands.spawn(
      FloatingTextRoot{}, overlay::HudScaled{},
      engine::Transform::from_xyz(at[0], at[1], kFloatingTextDepth), engine::Visibility::Inherited,
      engine::render::RenderLayers::layer(camera::kHudLayer), engine::ui::Pickable::ignore());
  const Entity text = commands.spawn(
      std::forward<C>(text_components)..., text_outline::TextOutline{1.0f, Color::black()},
      engine::render::RenderLayers::layer(camera::kHudLayer), engine::ui::Pickable::ignore());
  commands.add_child(root, text);
}

// Despawns the root of a floating text (and so the text); a text without a
// root goes alone.
void despawn_floating(engine::Commands& commands, engine::World& world, Entity text) {
  const Entity root = world.parent(text);
  if (root.is_null()) {
    logging::logger("core::floating_text")->warn("floating text {} has no root", text.index);
    commands.despawn(text);
    return;
  }
  commands.despawn(root);
}

// Numbers on a tile are matched by position alone, not by speaker, so hits reported by different
// speakers on one tile can merge. A text that is no number still gets its place and is shown as it
// came.
void show_hit_points(engine::World& world, const network::events::ShowFloatingText& event,
                     const TextColor& color, const game_ui::assets::GameUiAssets& ui, Nanos now) {
  const auto value = parse_hit_points(event.text);
  std::vector<LiveHitPoints> live;
  for (auto [entity, floating, hp] : world.query<Entity, const FloatingText, const HitPointsText>(
           engine::Without<SpeechBlock>{})) {
    if (floating.position != event.position) continue;
    live.push_back({hp.value, floating.spawned_at, entity, hp.color, floating.offset,
                    timer_progress(hp.timer)});
  }

  const auto plan = plan_hit_points(live, value, color);
  if (const auto* merge = std::get_if<MergeInto>(&plan)) {
    // The value and the shown text must change together, since the next merge adds to the value.
    // The timer is left running: 3 merged into a 5 that is 0.3 s old shows 8 for the remaining 0.7
    // s. A leading plus sign is lost, as the sum is printed afresh.
    world.get_mut<HitPointsText>(merge->entity).edit().value = merge->value;
    world.get_mut<Text2d>(merge->entity).edit().text = fmt::format("{}", merge->value);
    return;
  }
  const float offset = std::get<StackAt>(plan).offset;
  const auto centre = effects::placement(event.position, {32.0f, 32.0f});
  // The offset goes into both the transform, which places the text, and `FloatingText`, which
  // later plans read; the two must agree.
  spawn_floating(
      world.commands(), centre, floating_text2d(event.text, ui, color),
      engine::Transform::from_xyz(0.0f, offset, 0.0f),
      FloatingText{event.speaker, now, offset, event.position, FloatingTextType::HitPoints},
      HitPointsText{value, engine::Timer(kHitPointsLife, engine::TimerMode::Once), color});
}

// A line joins a block only if tile, type and speaker all match; two events without a speaker
// count as the same one. The joined block keeps the colour it was spawned with, so the colour of a
// later line has no effect.
void show_speech(engine::World& world, const network::events::ShowFloatingText& event,
                 const TextColor& color, const game_ui::assets::GameUiAssets& ui, Nanos now) {
  const Nanos life = speech_line_life(event.text);
  for (auto [floating, block, text] :
       world.query<const FloatingText, SpeechBlock, Text2d>(engine::Without<HitPointsText>{})) {
    if (floating.position != event.position || floating.kind != event.text_type ||
        floating.speaker != event.speaker)
      continue;
    auto& b = block.edit();
    // Each line has its own timer, so a new one does not prolong the older ones. A sixth line
    // pushes out the oldest even if that still has time left.
    b.lines.push_back({event.text, engine::Timer(life, engine::TimerMode::Once)});
    while (b.lines.size() > kMaxSpeechLines) b.lines.pop_front();
    text.edit().text = b.compose();
    return;
  }

  SpeechBlock block;
  // Only players' lines name their speaker; a creature's never does.
  if (event.text_type == FloatingTextType::PlayerMessage && event.speaker)
    block.header = fmt::format("{} says:", *event.speaker);
  block.lines.push_back({event.text, engine::Timer(life, engine::TimerMode::Once)});
  // Composed here, before the block is moved into the spawn below.
  Text2d text = floating_text2d(block.compose(), ui, color);
  text.justify = engine::text::Justify::Center;
  text.line_break = engine::text::LineBreak::WordWrap;
  text.bounds_width = kSpeechWidth;

  auto at = effects::placement(event.position, {32.0f, 32.0f});
  at[1] += kSpeechLift;
  spawn_floating(world.commands(), at, std::move(text), engine::Transform{},
                 FloatingText{event.speaker, now, 0.0f, event.position, event.text_type},
                 std::move(block));
}

}  // namespace

TextColor floating_text_color(const std::optional<network::messages::Rgb>& rgb,
                              FloatingTextType type) {
  // A colour sent with the event wins over the type's own and is tagged sRGB, which matters later
  // because merging compares the space too.
  if (rgb) return {Color::rgba8(rgb->red, rgb->green, rgb->blue), ColorSpace::Srgb};
  switch (type) {
    case FloatingTextType::HitPoints: return {Color::white(), ColorSpace::Linear};
    case FloatingTextType::PlayerMessage:
      return {Color{0.94f, 0.94f, 0.0f, 1.0f}, ColorSpace::Srgb};
    case FloatingTextType::CreatureSay:
      return {Color{0.996f, 0.396f, 0.0f, 1.0f}, ColorSpace::Srgb};
  }
  return {Color::white(), ColorSpace::Linear};
}

std::string SpeechBlock::compose() const {
  std::string out;
  bool first = true;
  // A flag rather than a test for empty output decides on the line feed, so an empty first line
  // still keeps its row.
  auto add = [&](const std::string& line) {
    if (!first) out += '\n';
    out += line;
    first = false;
  };
  if (header) add(*header);
  for (const auto& line : lines) add(line.text);
  return out;
}

// Examples: " +12 " gives 12 and "-7" gives -7, while "", "+", "+-5" and "1.5" give none. A plus
// sign is cut off before parsing because `std::from_chars` does not accept one.
std::optional<std::int64_t> parse_hit_points(std::string_view text) {
  const std::string trimmed = trim(text);
  std::string_view digits = trimmed;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Parsed with its sign so the most negative number fits.
  const std::string_view signed_form =
      negative ? std::string_view(trimmed).substr(trimmed.size() - digits.size() - 1) : digits;
  std::int64_t value = 0;
  const auto [end, error] =
      std::from_chars(signed_form.data(), signed_form.data() + signed_form.size(), value);
  if (error != std::errc{} || end != signed_form.data() + signed_form.size()) return std::nullopt;
  return value;
}

Nanos speech_line_life(std::string_view text) {
  const auto characters = static_cast<std::int64_t>(engine::text::decode_utf8_lossy(text).size());
  // Up to 50 characters get the minimum of 3 s, 100 get 6 s, and from 134 on the maximum of 8 s
  // applies.
  return std::clamp(Nanos{kSpeechPerChar.count() * characters}, kSpeechMin, kSpeechMax);
}

float hit_points_alpha(float p) {
  if (p < kFadeStart) return 1.0f;
  // At p = 0.915 this is 0.085 / 0.17, so half transparent. The clamp keeps a progress past 1 from
  // giving a negative alpha.
  return std::min(1.0f, std::max(0.0f, (1.0f - p) / (1.0f - kFadeStart)));
}

float timer_progress(const engine::Timer& timer) {
  if (timer.duration() == Nanos{0}) return 1.0f;
  // Divided as doubles because nanosecond counts soon exceed what a float holds exactly.
  return static_cast<float>(static_cast<double>(timer.elapsed().count()) /
                            static_cast<double>(timer.duration().count()));
}

// Tries to merge first and stacks only if that fails. Stacking therefore matters for numbers of
// different colours, texts that are no number and sums that overflow.
std::variant<MergeInto, StackAt> plan_hit_points(std::span<const LiveHitPoints> live,
                                                 std::optional<std::int64_t> value,
                                                 const TextColor& color) {
  if (value) {
    std::vector<const LiveHitPoints*> newest_first;
    for (const auto& l : live) newest_first.push_back(&l);
    std::stable_sort(newest_first.begin(), newest_first.end(),
                     [](const LiveHitPoints* a, const LiveHitPoints* b) {
                       return a->spawned_at > b->spawned_at;
                     });
    for (const LiveHitPoints* l : newest_first) {
      // Skips a candidate of another colour, one at 0.4 of its life or later, and one without a
      // value; an older one may still match.
      if (l->color != color || !(l->progress < kMergeWindow) || !l->value) continue;
      std::int64_t sum = 0;
      // A sum past the 64-bit range cannot be shown: the new number stands
      // on its own instead.
      if (__builtin_add_overflow(*l->value, *value, &sum)) break;
      return MergeInto{l->entity, sum};
    }
  }
  if (live.empty()) return StackAt{0.0f};
  float highest = 0.0f;
  bool crowded = false;
  for (const auto& l : live) {
    // The height a number is taken to have reached by now. One spawned at offset 0 clears the
    // 12-pixel step after a quarter of its life: 0.25 * 48 = 12.
    const float height = l.offset + l.progress * kHitPointsRise;
    if (height < kStackStep) crowded = true;
    highest = std::max(highest, height);
  }
  if (!crowded) return StackAt{0.0f};
  const float next = highest + kStackStep;
  // With one number at height 4.8 the new one goes to 16.8. If the highest stands at 30, the next
  // would be 42, past the limit, so it starts at 0 and may overlap.
  return StackAt{next <= kStackTop ? next : 0.0f};
}

void on_floating_text(engine::World& world, engine::On<network::events::ShowFloatingText>& on) {
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  // Without the UI assets there is no font to draw with, and the event is dropped rather than kept
  // for later.
  if (!ui) return;
  const auto& event = on.event();
  const TextColor color = floating_text_color(event.color, event.text_type);
  const Nanos now = world.res<engine::Time>().elapsed();
  if (event.text_type == FloatingTextType::HitPoints)
    show_hit_points(world, event, color, *ui, now);
  else show_speech(world, event, color, *ui, now);
}

void tick_speech_blocks(engine::World& world) {
  const Nanos delta = world.res<engine::Time>().delta();
  auto& commands = world.commands();
  for (auto [entity, block, text] :
       world.query<Entity, SpeechBlock, Text2d>(engine::Without<HitPointsText>{})) {
    // Ticked without marking: only the shown text matters to others.
    auto& lines = block.bypass().lines;
    const std::size_t before = lines.size();
    // `std::erase_if` calls the predicate once per line, so each timer advances by exactly one
    // delta per frame.
    std::erase_if(lines,
                  [delta](SpeechBlock::Line& line) { return line.timer.tick(delta).finished(); });
    if (lines.empty()) {
      despawn_floating(commands, world, entity);
    } else if (lines.size() != before) {
      // The access above bypassed change marking, so a block that lost lines is marked by hand.
      block.set_changed();
      text.edit().text = block->compose();
    }
  }
}

void tick_hit_points(engine::World& world) {
  const Nanos delta = world.res<engine::Time>().delta();
  auto& commands = world.commands();
  for (auto [entity, hp, text] :
       world.query<Entity, HitPointsText, Text2d>(engine::Without<SpeechBlock>{})) {
    auto& h = hp.bypass();
    if (h.timer.tick(delta).finished()) {
      despawn_floating(commands, world, entity);
      continue;
    }
    Color shown = h.color.color;
    // Computed from the stored full colour each frame, so the fade does not build on the previous
    // frame's alpha.
    shown.a = hit_points_alpha(timer_progress(h.timer));
    // Written only when it differs, so a number at full colour is not laid out again.
    if (text->color != shown) text.edit().color = shown;
  }
}

}  // namespace core::floating_text
