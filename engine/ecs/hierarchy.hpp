// Parent and child links. `ChildOf` names the parent; `Children` lists the
// children in order (attach order, or the index given). Both are kept in step
// by the world's hierarchy operations, never edited directly. An entity that
// never had children has no `Children`; one whose children all left keeps an
// empty list, and code can tell the two apart.
#pragma once

#include <vector>

#include <engine/ecs/entity.hpp>

namespace engine {

struct ChildOf {
  Entity parent;
  friend bool operator==(const ChildOf&, const ChildOf&) = default;
};

struct Children {
  std::vector<Entity> list;

  auto begin() const { return list.begin(); }
  auto end() const { return list.end(); }
  std::size_t size() const { return list.size(); }
  bool empty() const { return list.empty(); }
  Entity operator[](std::size_t i) const { return list[i]; }
  friend bool operator==(const Children&, const Children&) = default;
};

}  // namespace engine
