// A UI tree written as the tree it is: each node gives its style in one
// expression, the components that go with it, and its children in the order
// they are laid out and stacked, so a screen reads top-down as it will show.
//
//   Entity title;
//   spawn(commands,
//         node({.width = pct(100), .flex_direction = FlexDirection::Column}, tiled(panel))
//             .children(node({.height = px(12)}, UiText{...}).capture(title),
//                       node({.flex_grow = 1}, Hovered{false}),
//                       existing(content)));
//
// Spawning goes through `Commands`, depth first: a node is spawned (its
// `Node` and components in one insertion, the entity reserved at once) before
// its children, and each child's subtree before the next child, so entity
// order is the order the tree is written in. `capture` hands out an entity as
// soon as it is reserved, for markers to keep; `observe` and `insert` attach
// observers and further components to a node as it is spawned.
#pragma once

#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/style.hpp>

namespace engine::ui {

/// A node not yet spawned, with its components and children.
class UiTree {
 public:
  /// A new node with `style`; `components` are inserted with its `Node`.
  template <class... C>
  static UiTree node(Style style, C&&... components) {
    UiTree tree;
    tree.node_.style = std::move(style);
    tree.spawn_ = [... cs = std::forward<C>(components)](Commands& commands, Node&& n) mutable {
      return commands.spawn(std::move(n), std::move(cs)...);
    };
    return tree;
  }

  /// An entity spawned elsewhere, adopted as a child where it stands in the list.
  static UiTree existing(Entity entity) {
    UiTree tree;
    tree.existing_ = entity;
    return tree;
  }

  UiTree&& visibility(Visibility v) && {
    node_.visibility = v;
    return std::move(*this);
  }
  UiTree&& scroll_position(Point p) && {
    node_.scroll_position = p;
    return std::move(*this);
  }

  /// Writes the entity to `out` once it is reserved, before the children are
  /// spawned. `out` must outlive the spawn.
  UiTree&& capture(Entity& out) && {
    capture_ = &out;
    return std::move(*this);
  }

  /// Attaches an observer of `E` to the node through `Commands::observe`,
  /// in the order written, right after the node is spawned.
  template <class E, class F>
  UiTree&& observe(F&& fn) && {
    after_spawn_.push_back([f = std::forward<F>(fn)](Commands& commands, Entity self) mutable {
      commands.observe<E>(self, std::move(f));
    });
    return std::move(*this);
  }

  /// Inserts `component` as well, in the order written with the observers;
  /// for a component an `existing` node lacks or one only some nodes carry.
  template <class C>
  UiTree&& insert(C component) && {
    after_spawn_.push_back([c = std::move(component)](Commands& commands, Entity self) mutable {
      commands.insert(self, std::move(c));
    });
    return std::move(*this);
  }
  /// Inserts the component `component` holds, if it holds one.
  template <class C>
  UiTree&& insert(std::optional<C> component) && {
    if (!component) return std::move(*this);
    return std::move(*this).insert(std::move(*component));
  }

  /// Appends children, in order.
  template <class... T>
  UiTree&& children(T&&... trees) && {
    (children_.push_back(std::forward<T>(trees)), ...);
    return std::move(*this);
  }
  /// Appends children built in a loop.
  UiTree&& children(std::vector<UiTree> trees) && {
    for (UiTree& t : trees) children_.push_back(std::move(t));
    return std::move(*this);
  }
  /// Appends one child to a tree held in a variable.
  void add(UiTree child) & { children_.push_back(std::move(child)); }

  /// Spawns the tree (see the header's comment) and returns its root.
  Entity spawn(Commands& commands) && {
    const Entity self = spawn_ ? spawn_(commands, std::move(node_)) : existing_;
    if (capture_ != nullptr) *capture_ = self;
    for (auto& attach : after_spawn_) attach(commands, self);
    for (UiTree& child : children_) commands.add_child(self, std::move(child).spawn(commands));
    return self;
  }

 private:
  UiTree() = default;

  Node node_{};
  std::move_only_function<Entity(Commands&, Node&&)> spawn_{};
  Entity existing_ = Entity::null();
  Entity* capture_ = nullptr;
  std::vector<std::move_only_function<void(Commands&, Entity)>> after_spawn_{};
  std::vector<UiTree> children_{};
};

/// `UiTree::node`, short for trees written inline.
template <class... C>
UiTree node(Style style, C&&... components) {
  return UiTree::node(std::move(style), std::forward<C>(components)...);
}

/// `UiTree::existing`.
inline UiTree existing(Entity entity) { return UiTree::existing(entity); }

/// Spawns `tree` and returns its root.
inline Entity spawn(Commands& commands, UiTree tree) { return std::move(tree).spawn(commands); }

}  // namespace engine::ui
