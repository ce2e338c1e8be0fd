/*
 * Counts identities up from 1, leaving 0 to mean an empty handle.
 */
#include <engine/render/shared.hpp>

#include <atomic>

namespace engine::render::detail {

std::uint64_t next_shared_id() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine::render::detail
