// The keyboard focus: the one entity (or none) that receives typed text.
// Program code reads, gives and clears it; a primary press on an enabled text
// field gives it to that field, and the focus is cleared when its entity is
// despawned.
#pragma once

#include <engine/ecs/entity.hpp>

namespace engine::ui {

/// The resource naming the entity with the keyboard focus.
class InputFocus {
 public:
  /// The focused entity, or null when none has the focus.
  Entity get() const { return entity_; }
  bool has() const { return !entity_.is_null(); }
  bool is(Entity entity) const { return !entity_.is_null() && entity_ == entity; }
  void set(Entity entity) { entity_ = entity; }
  void clear() { entity_ = Entity::null(); }

  friend bool operator==(const InputFocus&, const InputFocus&) = default;

 private:
  Entity entity_ = Entity::null();
};

}  // namespace engine::ui
