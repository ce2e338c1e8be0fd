/*
 * Works out which entities are shown by walking down from the roots with an explicit stack,
 * handing each child its parent's result. The plugin runs the walk in PostUpdate.
 */
#include <engine/transform/visibility.hpp>

#include <utility>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>

namespace engine {

namespace {

bool resolve(Visibility asked, bool parent_visible) {
  switch (asked) {
    case Visibility::Hidden: return false;
    // An explicit `Visible` wins even under a hidden parent.
    case Visibility::Visible: return true;
    case Visibility::Inherited: return parent_visible;
  }
  // Reached only by a value outside the enum, which is treated like `Inherited`.
  return parent_visible;
}

}  // namespace

void propagate_visibility(World& world) {
  std::vector<std::pair<Entity, bool>> pending;
  for (auto [e, asked] : world.query<Entity, const Visibility>()) {
    const Entity parent = world.parent(e);
    if (!parent.is_null() && world.has<Visibility>(parent)) continue;
    pending.emplace_back(e, resolve(asked, true));
  }
  while (!pending.empty()) {
    auto [e, visible] = pending.back();
    pending.pop_back();
    if (auto out = world.get_mut<InheritedVisibility>(e))
      out.set_if_neq(InheritedVisibility{visible});
    // Hidden entities are descended into as well, because a child may ask for `Visible` itself.
    if (auto* children = world.children(e))
      for (Entity child : *children)
        if (auto* asked = world.get<Visibility>(child))
          pending.emplace_back(child, resolve(*asked, visible));
  }
}

void VisibilityPlugin::build(App& app) {
  app.add_systems(PostUpdate,
                  system<&propagate_visibility>().in_set(EngineSet::VisibilityPropagate));
}

}  // namespace engine
