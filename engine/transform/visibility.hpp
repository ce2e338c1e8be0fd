// Whether entities are shown. `Visibility` is what an entity asks for;
// `InheritedVisibility` is the outcome, written only by `propagate_visibility`
// (PostUpdate, set VisibilityPropagate) down `ChildOf`. An entity whose parent
// has no visibility is a root; a root that inherits is visible. Until the
// first propagation an entity counts as hidden, so nothing under a hidden
// parent flashes for a frame.
#pragma once

#include <cstdint>
#include <tuple>

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

namespace engine {

class App;

/// What an entity asks for. Inserting it also inserts `InheritedVisibility`.
enum class Visibility : std::uint8_t { Inherited, Hidden, Visible };

/// Whether the entity is shown, after its ancestors are taken into account.
struct InheritedVisibility {
  bool visible = false;
  friend bool operator==(const InheritedVisibility&, const InheritedVisibility&) = default;
};

template <>
struct RequiredComponents<Visibility> {
  using type = std::tuple<InheritedVisibility>;
};

/// Recomputes every `InheritedVisibility` from the roots down; unchanged
/// results are left unmarked.
void propagate_visibility(World& world);

/// Adds `propagate_visibility` to PostUpdate in `EngineSet::VisibilityPropagate`.
class VisibilityPlugin : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine
