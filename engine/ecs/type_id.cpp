/*
 * Hands out type ids from one process-wide counter, starting at zero.
 */
#include <engine/ecs/type_id.hpp>

#include <atomic>

namespace engine::detail {

TypeId next_type_id() {
  static std::atomic<TypeId> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine::detail
