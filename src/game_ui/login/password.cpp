// The masking overlay of the password input: bullets for the characters on
// either side of the input's caret, and a caret of its own between them.
#include <algorithm>
#include <chrono>
#include <cmath>

#include <engine/ecs/query.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text_edit.hpp>
#include <engine/ui/text_input.hpp>

#include "game_ui/login/form.hpp"

namespace game_ui::login::form {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

// UTF-8 marks continuation bytes with the top bits 10. For "é", bytes C3 A9, the mask gives C0 and
// 80, so just the second byte matches and the character counts once.
constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Counted over the bytes, skipping continuation bytes; nothing is decoded.
std::size_t count_chars(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return !is_continuation(static_cast<unsigned char>(c));
  }));
}

template <class Marker>
Entity single_entity(World& world) {
  auto found = world.query<Entity>(engine::With<Marker>{}).single();
  return found ? *found : Entity::null();
}

float elapsed_seconds(const World& world) {
  const auto* time = world.resource<engine::Time>();
  return time ? std::chrono::duration<float>(time->elapsed()).count() : 0.0f;
}

}  // namespace

// Works on byte offsets. In "aé", three bytes long, caret 1 gives 1, caret 2 falls inside "é" and
// gives the full 2, and caret 9 is cut to 3 and also gives 2.
std::size_t chars_before_caret(std::string_view text, std::size_t caret) {
  const std::size_t end = std::min(caret, text.size());
  if (end == 0) return 0;
  // The size test comes first because `text[end]` is a valid index only while the caret lies
  // before the end.
  if (caret < text.size() && is_continuation(static_cast<unsigned char>(text[end])))
    return count_chars(text);
  return count_chars(text.substr(0, end));
}

bool caret_blink_on(float elapsed, float interval) {
  // Written as a negated comparison so that a NaN interval also returns here.
  if (!(interval > 0)) return true;
  const float period = 2 * interval;
  float r = std::fmod(elapsed, period);
  // `fmod` keeps the sign of `elapsed`, so a negative remainder is moved into the period. With
  // interval 0.5 the period is 1: 1.25 s leaves 0.25 and shows the caret, 1.75 s leaves 0.75 and
  // hides it.
  if (r < 0) r += period;
  return r < interval;
}

void set_bullets(engine::Mut<UiText> text, std::size_t count) {
  // Compares lengths, not contents, so the node must hold nothing but bullets.
  if (count_chars(text->text) == count) return;
  text.edit().text = bullets(count);
}

void update_password_display(World& world) {
  auto password = world
                      .query<Entity, const TextInputValue, const TextInputCursor, const TextInput>(
                          engine::With<PasswordField>{})
                      .single();
  if (!password) return;
  const auto& [input, value, cursor, settings] = *password;
  const Entity pre = single_entity<PasswordBulletsPre>(world);
  const Entity post = single_entity<PasswordBulletsPost>(world);
  const Entity caret = single_entity<PasswordCaret>(world);
  if (pre.is_null() || post.is_null() || caret.is_null()) return;

  const std::size_t before = chars_before_caret(value.text, cursor.caret);
  const std::size_t total = count_chars(value.text);
  const float interval = settings.blink_interval;
  if (auto text = world.get_mut<UiText>(pre)) set_bullets(std::move(text), before);
  // Cannot wrap below zero, since `before` counts part of the same text: four characters with the
  // caret after the first give 1 and 3.
  if (auto text = world.get_mut<UiText>(post)) set_bullets(std::move(text), total - before);

  // The bullets stand where the field's own (masked, unseen) text stands,
  // so they scroll with it and the caret stays inside the frame.
  if (const Entity display = single_entity<PasswordDisplay>(world); !display.is_null()) {
    const auto* scroll = world.get<TextInputScroll>(input);
    // A scroll of 10 puts the overlay at 3 - 10 = -7.
    const Length left = px(kOverlayLeft - (scroll ? scroll->x : 0.0f));
    if (auto node = world.get_mut<Node>(display); node && node->style.left != left)
      node.edit().style.left = left;
  }

  const auto* focus = world.resource<InputFocus>();
  // The blink follows the app's running time, so neither typing nor gaining the focus restarts it.
  const bool shown = focus && focus->is(input) && caret_blink_on(elapsed_seconds(world), interval);
  const engine::Visibility want =
      shown ? engine::Visibility::Inherited : engine::Visibility::Hidden;
  if (auto node = world.get_mut<Node>(caret); node && node->visibility != want)
    node.edit().visibility = want;
}

}  // namespace game_ui::login::form
