/*
 * Writes the ping and frame-rate texts and switches their display. The update systems read a
 * measurement, format it and hand it to `set_single_text`, while `apply_overlay_text_settings`
 * touches only the display style, so a hidden readout still holds a current text.
 */
#include "game_ui/readouts.hpp"

#include <atomic>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/time/frame_diagnostics.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "core/systems.hpp"
#include "game_ui/settings/state.hpp"

namespace game_ui {

namespace {

// Does nothing unless the query yields its single match, and calls `edit` only when the text
// differs, so an unchanged reading leaves the node untouched.
template <class Marker>
void set_single_text(engine::World& world, std::string text) {
  auto found = world.query<engine::ui::UiText>(engine::With<Marker>{}).single();
  if (!found) return;
  if ((*found)->text != text) found->edit().text = std::move(text);
}

// Nodes carrying both markers are skipped, so the two calls below never set the same node.
template <class Marker, class Other>
void show_when(engine::World& world, bool shown) {
  const auto display = shown ? engine::ui::Display::Flex : engine::ui::Display::None;
  for (auto [node] :
       world.query<engine::ui::Node>(engine::With<Marker>{}, engine::Without<Other>{})) {
    if (node->style.display != display) node.edit().style.display = display;
  }
}

}  // namespace

// Integer division: 1999 gives "Ping: 1ms" and 999 gives "Ping: 0ms".
std::string ping_text(std::uint64_t round_trip_us) {
  return fmt::format("Ping: {}ms", round_trip_us / 1000);
}

std::string fps_text(std::optional<double> smoothed) {
  return smoothed ? fmt::format("FPS: {:.0f}", *smoothed) : std::string("FPS: -");
}

void update_ping(engine::World& world) {
  const auto* ping = world.resource<core::systems::PingState>();
  // A missing resource, or one without a counter, reads as 0. Relaxed order is enough because no
  // other data is read on the strength of this value.
  const std::uint64_t us = ping && ping->value ? ping->value->load(std::memory_order_relaxed) : 0;
  set_single_text<PingView>(world, ping_text(us));
}

void update_fps(engine::World& world) {
  const auto* diagnostics = world.resource<engine::FrameTimeDiagnostics>();
  set_single_text<FpsView>(world,
                           fps_text(diagnostics ? diagnostics->smoothed_fps() : std::nullopt));
}

void apply_overlay_text_settings(engine::World& world) {
  const auto* settings = world.resource<settings::state::Settings>();
  if (settings == nullptr) return;
  show_when<PingView, FpsView>(world, settings->show_ping);
  show_when<FpsView, PingView>(world, settings->show_fps);
}

}  // namespace game_ui
