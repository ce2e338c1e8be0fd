// Positions in the 2D world. `Transform` is an entity's place relative to its
// parent (translation with a depth z, scale, rotation about z);
// `GlobalTransform` is the result in world space, written only by
// `propagate_transforms` (PostUpdate, set TransformPropagate) down the
// `ChildOf` links. An entity whose parent has no transform is a root.
// Depth adds up the chain and is never scaled or rotated.
#pragma once

#include <tuple>
#include <utility>

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

namespace engine {

class App;
struct GlobalTransform;

/// Place relative to the parent. Inserting it also inserts a
/// `GlobalTransform`.
struct Transform {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  /// Radians, counter-clockwise about z.
  float rotation = 0.0f;

  using Required = std::tuple<GlobalTransform>;

  static Transform from_xyz(float x, float y, float z) { return Transform{x, y, z}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

/// Place in world space: the 2D affine map [a c tx; b d ty] plus depth.
struct GlobalTransform {
  float a = 1.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 1.0f;
  float tx = 0.0f;
  float ty = 0.0f;
  float z = 0.0f;

  static GlobalTransform from(const Transform& t);
  /// This transform followed by a child's local one.
  GlobalTransform operator*(const Transform& local) const;

  float x() const { return tx; }
  float y() const { return ty; }
  float scale_x() const;
  float scale_y() const;
  float rotation() const;
  /// Maps a point from this entity's space into world space.
  std::pair<float, float> transform_point(float px, float py) const {
    return {a * px + c * py + tx, b * px + d * py + ty};
  }
  friend bool operator==(const GlobalTransform&, const GlobalTransform&) = default;
};

/// Recomputes every `GlobalTransform` from the roots down; values that come
/// out equal are left unmarked, so `Changed<GlobalTransform>` means moved.
void propagate_transforms(World& world);

/// Adds `propagate_transforms` to PostUpdate in `EngineSet::TransformPropagate`.
class TransformPlugin : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine
