// Status lines over the game view: a refusal near the bottom edge, a look
// description or other server line at the centre, each shown for a few
// seconds. Lines hang under the one `overlay::ViewportTextRoot`, where one
// local unit is one logical pixel of the view. At most one line per class is
// on screen: refusals form one class, the two centred types the other.
#pragma once

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/types.hpp>
#include <engine/time/clock.hpp>
#include <engine/time/timer.hpp>

#include "core/text.hpp"
#include "network/events.hpp"

namespace core::text {

/// How long a line of `type` stays: 2 s for a refusal, 5 s otherwise.
engine::Nanos text_message_lifetime(TextMessageType type);

/// The colour of a line of `type`: green for a look description, white otherwise.
engine::render::Color text_message_color(TextMessageType type);

/// Whether lines of `a` and `b` replace each other (refusals apart from the rest).
bool same_message_class(TextMessageType a, TextMessageType b);

/// The local height of the top of a line of `type` under the text root in a
/// view `view_height` logical pixels high: 20 px above the bottom edge for a
/// refusal, the centre for the others.
float text_message_top(TextMessageType type, float view_height);

/// A status line on screen.
struct TextMessage {
  /// The line's life; the line goes when it finishes.
  engine::Timer timer;
  TextMessageType message_type = TextMessageType::ServerMessage;
};

/// Observer of `ShowTextMessage`: replaces the shown line of the event's
/// class with a new one under the text root. Without exactly one root or
/// without the UI assets nothing happens.
void on_text_message(engine::World& world, engine::On<network::events::ShowTextMessage>& on);

/// Ticks every line's timer by the frame's delta and despawns the finished
/// ones (Update, in the game).
void despawn_text_messages(engine::World& world);

/// Places every line for the game-view node's current size and wraps it at
/// the view's width (PostUpdate, after the UI layout). Without exactly one
/// node of a positive width nothing changes.
void place_text_messages(engine::World& world);

/// Despawns every line (on leaving the game).
void cleanup_session(engine::World& world);

}  // namespace core::text
