// Dense run-time ids for component, resource and event types. Ids are handed
// out on first use, so they are stable within one run only and index
// per-type tables directly.
#pragma once

#include <cstdint>

namespace engine {

using TypeId = std::uint32_t;

namespace detail {
TypeId next_type_id();
}  // namespace detail

/// The dense id of `T` (cv-qualifiers ignored).
template <class T>
TypeId type_id() {
  static const TypeId id = detail::next_type_id();
  return id;
}

}  // namespace engine
