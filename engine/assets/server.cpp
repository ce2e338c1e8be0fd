#include <engine/assets/server.hpp>

#include <atomic>
#include <iterator>

#include <fmt/format.h>

#include <engine/log.hpp>

namespace engine::assets {

namespace detail {

AssetId next_asset_id() {
  static std::atomic<AssetId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void log_load_failure(std::string_view kind, std::string_view path, LoadError error) {
  // The path is quoted and escaped: it may come from a file and hold anything.
  engine::logger("engine::assets")->error("failed to load {} {:?}: {}", kind, path, message(error));
}

void ServerState::slot_freed(AssetKind kind, const std::string& path, AssetId id) noexcept {
  try {
    std::lock_guard lock(mutex);
    if (!path.empty()) {
      auto found = paths.find({kind, path});
      // The path may already name a newer slot loaded after this one expired.
      if (found != paths.end() && found->second.id == id) paths.erase(found);
    }
    freed.push_back(id);
  } catch (...) {
    // Out of memory while noting the release: the path entry is expired and
    // gets replaced by the next load, so nothing is lost but the report.
  }
}

}  // namespace detail

PollReport AssetServer::poll() {
  PollReport report;
  std::vector<detail::ServerState::Pending> pending;
  {
    std::lock_guard lock(state_->mutex);
    pending.swap(state_->pending);
  }
  // Run outside the lock: taking in a load can drop the last handle of an
  // asset, whose release takes the lock again.
  std::vector<detail::ServerState::Pending> still_running;
  for (auto& watch : pending) {
    if (!watch(report)) still_running.push_back(std::move(watch));
  }
  pending.clear();
  {
    std::lock_guard lock(state_->mutex);
    // Loads started meanwhile come after the older ones, keeping load order.
    still_running.insert(still_running.end(), std::make_move_iterator(state_->pending.begin()),
                         std::make_move_iterator(state_->pending.end()));
    state_->pending = std::move(still_running);
    report.freed_ = std::move(state_->freed);
    state_->freed.clear();
  }
  return report;
}

}  // namespace engine::assets
