// Ids that are plain numbers with a type of their own, so that an outfit id
// cannot be passed where an effect id is meant. Such an id compares and
// orders by its number, hashes as its number, and prints as its type's name
// around the number ("AgentId(7)"), the form the log lines use.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>

#include <fmt/format.h>

#include <engine/core/type_name.hpp>

namespace engine {

/// Base of an id type holding one number:
/// `struct AgentId : engine::StrongId<AgentId, std::uint16_t> {};`
/// gives `AgentId{7}`, `.value`, `==`, `<=>`, a `std::hash` and the debug form
/// "AgentId(7)" (the type's own name without its namespace).
template <class Self, class T>
struct StrongId {
  using ValueType = T;
  T value = 0;
  friend constexpr bool operator==(const StrongId&, const StrongId&) = default;
  friend constexpr auto operator<=>(const StrongId&, const StrongId&) = default;
};

/// A type declared as `struct X : StrongId<X, T>`.
template <class T>
concept strong_id = requires {
  typename T::ValueType;
}
&&std::derived_from<T, StrongId<T, typename T::ValueType>>;

}  // namespace engine

template <engine::strong_id Id>
struct std::hash<Id> {
  std::size_t operator()(const Id& id) const noexcept {
    return std::hash<typename Id::ValueType>{}(id.value);
  }
};

template <engine::strong_id Id, class Char>
struct fmt::formatter<Id, Char> : fmt::formatter<std::string_view, Char> {
  template <class Ctx>
  auto format(const Id& id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}({})",
                          engine::detail::last_component(engine::type_name<Id>()), +id.value);
  }
};
