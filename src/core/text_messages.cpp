/*
 * Turns text events into line entities, then ages, places and removes them. `on_text_message`
 * clears the lines of the same class and spawns the new one with a default transform and no wrap
 * width; `place_text_messages` supplies both from the current view size. The type stored in
 * `TextMessage` decides the class and the height, and its timer decides when
 * `despawn_text_messages` removes the line.
 */
#include "core/text_messages.hpp"

#include <chrono>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/render/components.hpp>
#include <engine/time/time.hpp>
#include <engine/transform/transform.hpp>
#include <engine/ui/pointer.hpp>
#include <text_outline/component.hpp>

#include "camera.hpp"
#include "game_ui/assets.hpp"
#include "overlay.hpp"

namespace core::text {

namespace {

using engine::Entity;
using engine::render::Color;

constexpr float kFontSize = 11.0f;
/// How far above the view's bottom edge a refusal's top stands, in logical pixels.
constexpr float kRefusalLift = 20.0f;

}  // namespace

engine::Nanos text_message_lifetime(TextMessageType type) {
  return type == TextMessageType::ActionDenied ? engine::Nanos{std::chrono::seconds{2}}
                                               : engine::Nanos{std::chrono::seconds{5}};
}

Color text_message_color(TextMessageType type) {
  return type == TextMessageType::Look ? Color::rgba8(0, 188, 0) : Color::white();
}

// Compares two yes-or-no answers: a look description and a server line are both "not a refusal"
// and so match, while a refusal matches only another refusal.
bool same_message_class(TextMessageType a, TextMessageType b) {
  return (a == TextMessageType::ActionDenied) == (b == TextMessageType::ActionDenied);
}

// Zero is the view's centre and y grows upwards, so the bottom edge is at minus half the height: a
// view 704 high puts a refusal at -352 + 20 = -332.
float text_message_top(TextMessageType type, float view_height) {
  return type == TextMessageType::ActionDenied ? -view_height / 2.0f + kRefusalLift : 0.0f;
}

void on_text_message(engine::World& world, engine::On<network::events::ShowTextMessage>& on) {
  // Checked before anything is despawned, so an event that cannot be shown leaves the old line in
  // place.
  const auto root = world.query<Entity>(engine::With<overlay::ViewportTextRoot>{}).single();
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  if (!root || !ui) return;
  const TextMessageType type = on->message_type;

  auto& commands = world.commands();
  // Runs before the spawn below, so the new line, which is of the same class, is not among those
  // removed.
  for (auto [entity, message] : world.query<Entity, const TextMessage>()) {
    if (same_message_class(message.message_type, type)) commands.despawn(entity);
  }

  engine::render::Text2d text;
  text.text = on->text;
  text.font = ui->font_bold;
  text.size = kFontSize;
  text.color = text_message_color(type);
  // The text hangs down from its position, so a wrapped line grows
  // downwards; `place_text_messages` gives the box the view's width.
  text.anchor = engine::render::Anchor::top_center();
  text.justify = engine::text::Justify::Center;
  text.line_break = engine::text::LineBreak::WordWrap;
  text.antialias = true;
  const Entity line = commands.spawn(
      TextMessage{engine::Timer(text_message_lifetime(type), engine::TimerMode::Once), type},
      std::move(text), text_outline::TextOutline{1.0f, Color::black()}, engine::Transform{},
      engine::render::RenderLayers::layer(camera::kHudLayer), engine::ui::Pickable::ignore());
  commands.add_child(*root, line);
}

void despawn_text_messages(engine::World& world) {
  const auto delta = world.res<engine::Time>().delta();
  auto& commands = world.commands();
  for (auto [entity, message] : world.query<Entity, TextMessage>()) {
    // Ticked without marking: nothing watches the timer for changes.
    if (message.bypass().timer.tick(delta).finished()) commands.despawn(entity);
  }
}

void place_text_messages(engine::World& world) {
  const auto viewport = overlay::game_viewport_size(world);
  if (!viewport) return;
  // Physical to logical pixels: a node 1920 wide at a scale factor of 2 is 960 wide here.
  const float view_width = viewport->width * viewport->inverse_scale_factor;
  // Written as a negation so that NaN is refused along with zero and negative widths; the width is
  // a divisor below.
  if (!(view_width > 0.0f)) return;
  // One local unit under the root is one logical pixel, and the view keeps
  // the game camera's 480 x 352 proportions.
  const float units_per_pixel = camera::kViewWidth / view_width;
  // With a width of 960, a unit count of 480 / 960 = 0.5 per pixel gives a height of 352 / 0.5 =
  // 704.
  const float view_height = camera::kViewHeight / units_per_pixel;

  for (auto [message, transform, text] :
       world.query<const TextMessage, engine::Transform, engine::render::Text2d>()) {
    const float top = text_message_top(message.message_type, view_height);
    // Compared first, so a line already in place is not edited every frame.
    if (transform->y != top) transform.edit().y = top;
    // Only a new width relays the text out.
    if (text->bounds_width != view_width) text.edit().bounds_width = view_width;
  }
}

// Removes lines of both classes whatever time they have left; the text root itself stays.
void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  for (Entity line : world.query<Entity>(engine::With<TextMessage>{}).entities())
    commands.despawn(line);
}

}  // namespace core::text
