// The title screen behind every sign-in dialog: a full-window backdrop with
// the product name, and the busy spinner turning in the window's middle while
// the login waits. Both live and die with their computed states (`TitleScreen`
// and `LoginBusy`) through state-scoped despawn; the spinner hangs under the
// backdrop, so it never outlives it, and its look follows the clock alone.
#pragma once

#include <cstddef>

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

namespace game_ui::login::title {

/// On the backdrop's root node.
struct LoginBackdrop {};

/// On the spinner's round plate.
struct LoginSpinner {};

/// On each of the spinner's ten dots; dot 0 sits at the right and the
/// indices run clockwise.
struct SpinnerDot {
  std::size_t index = 0;
};

/// The size of a dot at rest, in logical pixels.
inline constexpr float kDotSize = 7;

/// Where dot `index` sits inside the plate at full size: the top-left
/// corner in logical pixels.
struct DotPlace {
  float left = 0;
  float top = 0;
};
DotPlace dot_place(std::size_t index);

/// How a dot looks when the head of the spinner is `head` (0 to 10) dot
/// positions along: its alpha and its scale.
struct DotLook {
  float alpha = 0;
  float scale = 0;
};
DotLook dot_look(float head, std::size_t index);

/// OnEnter(TitleScreen): the backdrop with the title.
void spawn_backdrop(engine::World& world);

/// OnEnter(LoginBusy): the plate with its ten dots under the one backdrop;
/// nothing without exactly one backdrop.
void spawn_spinner(engine::World& world);

/// Update, while `LoginBusy` exists: colours and sizes the dots from the
/// frame clock.
void animate_spinner(engine::World& world);

/// Registers the computed states `TitleScreen` (from `GameState`) and
/// `LoginBusy` (from `GameState` and the login phase), then the three
/// systems above. Needs the `LoginPhase` sub-state registered first.
class TitleScreenPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::login::title
