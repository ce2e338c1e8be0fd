/*
 * Turns local transforms into world-space affine maps. `propagate_transforms` first collects the
 * roots, then walks down from them, multiplying a parent's finished map by the child's local one.
 * The plugin schedules that walk in PostUpdate.
 */
#include <engine/transform/transform.hpp>

#include <cmath>
#include <utility>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>

namespace engine {

GlobalTransform GlobalTransform::from(const Transform& t) {
  const float cos_r = std::cos(t.rotation), sin_r = std::sin(t.rotation);
  // Scale is applied before rotation. A quarter turn with scales 2 and 3 sends the x axis to about
  // (0, 2) and the y axis to about (-3, 0).
  return GlobalTransform{
      cos_r * t.scale_x, sin_r * t.scale_x, -sin_r * t.scale_y, cos_r * t.scale_y, t.x, t.y, t.z};
}

GlobalTransform GlobalTransform::operator*(const Transform& local) const {
  const GlobalTransform l = from(local);
  return GlobalTransform{a * l.a + c * l.b,
                         b * l.a + d * l.b,
                         a * l.c + c * l.d,
                         b * l.c + d * l.d,
                         a * l.tx + c * l.ty + tx,
                         b * l.tx + d * l.ty + ty,
                         z + l.z};
}

float GlobalTransform::scale_x() const { return std::hypot(a, b); }

float GlobalTransform::scale_y() const {
  const float sx = scale_x();
  // The determinant is the product of both scales, so dividing by the x scale keeps the sign of a
  // mirrored axis; with a zero x scale only the length is left.
  return sx == 0.0f ? std::hypot(c, d) : (a * d - b * c) / sx;
}

float GlobalTransform::rotation() const { return std::atan2(b, a); }

void propagate_transforms(World& world) {
  std::vector<std::pair<Entity, GlobalTransform>> pending;
  for (auto [e, local] : world.query<Entity, const Transform>()) {
    const Entity parent = world.parent(e);
    if (!parent.is_null() && world.has<Transform>(parent)) continue;
    pending.emplace_back(e, GlobalTransform::from(local));
  }
  // Depth first with an explicit stack: UI trees can be deep.
  while (!pending.empty()) {
    // Copied, not referenced, since the pop ends the element's life.
    auto [e, global] = pending.back();
    pending.pop_back();
    if (auto out = world.get_mut<GlobalTransform>(e)) out.set_if_neq(global);
    // A child without a `Transform` is not followed; its own children were collected as roots.
    if (auto* children = world.children(e))
      for (Entity child : *children)
        if (auto* local = world.get<Transform>(child)) pending.emplace_back(child, global * *local);
  }
}

void TransformPlugin::build(App& app) {
  app.add_systems(PostUpdate,
                  system<&propagate_transforms>().in_set(EngineSet::TransformPropagate));
}

}  // namespace engine
