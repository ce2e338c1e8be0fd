// The asset server: loads images, fonts and shaders by path relative to one
// asset folder on the I/O task pool and hands out reference-counted handles at
// once. A path is loaded once while any handle to it lives; the frame loop
// calls `poll()` once per frame to take in finished loads without waiting.
// A failed load is logged under "engine::assets" and leaves the handle without
// data; it never stops the program.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <engine/assets/error.hpp>
#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/assets/loader.hpp>
#include <engine/tasks/task_pool.hpp>

namespace engine::assets {

/// What one `poll()` found.
class PollReport {
 public:
  /// The handles whose background load finished with success in this poll,
  /// in the order they were loaded.
  template <Asset T>
  std::span<const Handle<T>> loaded() const {
    return std::get<std::vector<Handle<T>>>(loaded_);
  }
  /// Ids of assets whose last handle went since the previous poll, in the
  /// order they went (a renderer frees their GPU copies).
  std::span<const AssetId> freed() const { return freed_; }

 private:
  friend class AssetServer;
  std::tuple<std::vector<Handle<Image>>, std::vector<Handle<FontData>>,
             std::vector<Handle<ShaderSource>>>
      loaded_;
  std::vector<AssetId> freed_;
};

namespace detail {

AssetId next_asset_id();
void log_load_failure(std::string_view kind, std::string_view path, LoadError error);

/// The state every copy of a server shares, and the owner its slots report to.
class ServerState final : public SlotOwner {
 public:
  explicit ServerState(std::filesystem::path root) : root(std::move(root)) {}
  void slot_freed(AssetKind kind, const std::string& path, AssetId id) noexcept override;

  struct Entry {
    AssetId id = 0;
    std::weak_ptr<void> slot;
  };
  /// Gives true once it is done with (loaded, failed or abandoned).
  using Pending = std::move_only_function<bool(PollReport&)>;

  const std::filesystem::path root;
  std::mutex mutex;
  std::map<std::pair<AssetKind, std::string>, Entry> paths;
  std::vector<Pending> pending;
  std::vector<AssetId> freed;
};

}  // namespace detail

/// Loads and keeps assets of the types that have an `AssetLoader`: `Image`,
/// `FontData` and `ShaderSource`.
///
/// Copies of a server share one set of assets. `load`, `add` and dropping
/// handles may happen on any thread; `poll`, `get`, `get_mut` and `load_state`
/// belong to the frame loop, which is the only writer of the assets.
class AssetServer {
 public:
  /// A server reading files below `root_folder`.
  explicit AssetServer(std::filesystem::path root_folder)
      : state_(std::make_shared<detail::ServerState>(std::move(root_folder))) {}
  // Copies share the server; a move copies too, so no server is ever empty.
  AssetServer(const AssetServer&) = default;
  AssetServer& operator=(const AssetServer&) = default;

  /// The folder that asset paths are relative to.
  const std::filesystem::path& root() const { return state_->root; }

  /// Starts loading `path` (relative to the folder, '/'-separated) in the
  /// background and gives its handle at once. While any handle to the same
  /// path and type lives, this gives that asset again and reads nothing
  /// (`settings` of the first load apply). An empty, absolute or escaping
  /// path is refused: the handle is `Failed` at once and the refusal logged.
  template <Asset T>
  Handle<T> load(std::string_view path, typename AssetLoader<T>::Settings settings = {});

  /// Keeps an asset made at run time; it is `Loaded` at once.
  template <Asset T>
  Handle<T> add(T asset) {
    auto slot = std::make_shared<detail::Slot<T>>(detail::next_asset_id(), AssetLoader<T>::kind,
                                                  std::string(), state_, LoadState::Loaded);
    slot->asset.emplace(std::move(asset));
    return Handle<T>(std::move(slot));
  }

  /// The state of `handle`'s asset (`NotLoaded` for an empty handle).
  template <Asset T>
  LoadState load_state(const Handle<T>& handle) const {
    return handle.slot_ ? handle.slot_->state : LoadState::NotLoaded;
  }

  /// The asset once it is loaded, else null. The pointer stays valid while
  /// the handle lives.
  template <Asset T>
  const T* get(const Handle<T>& handle) const {
    return load_state(handle) == LoadState::Loaded ? &*handle.slot_->asset : nullptr;
  }
  /// The asset for changing in place (an image's pixels, say), else null.
  template <Asset T>
  T* get_mut(const Handle<T>& handle) {
    return load_state(handle) == LoadState::Loaded ? &*handle.slot_->asset : nullptr;
  }

  /// Takes in every background load that has finished, never waiting for
  /// one that has not: the asset becomes `Loaded` (and is reported) or
  /// `Failed` (and is logged). Call once per frame.
  PollReport poll();

 private:
  template <Asset T>
  detail::ServerState::Pending watch(std::weak_ptr<detail::Slot<T>> slot,
                                     Task<std::expected<T, LoadError>> task);

  std::shared_ptr<detail::ServerState> state_;
};

template <Asset T>
Handle<T> AssetServer::load(std::string_view path, typename AssetLoader<T>::Settings settings) {
  using Loader = AssetLoader<T>;
  auto key = normalise_asset_path(path);
  if (!key) {
    detail::log_load_failure(Loader::name, path, key.error());
    return Handle<T>(std::make_shared<detail::Slot<T>>(detail::next_asset_id(), Loader::kind,
                                                       std::string(), state_, LoadState::Failed));
  }

  std::shared_ptr<detail::Slot<T>> slot;
  {
    std::lock_guard lock(state_->mutex);
    auto& entry = state_->paths[{Loader::kind, *key}];
    // A slot whose last handle is going but whose destructor has not yet run
    // is expired here: it is replaced, and its late report is told apart by id.
    if (auto alive = entry.slot.lock())
      return Handle<T>(std::static_pointer_cast<detail::Slot<T>>(std::move(alive)));
    slot = std::make_shared<detail::Slot<T>>(detail::next_asset_id(), Loader::kind, *key, state_,
                                             LoadState::Loading);
    entry = {slot->id, slot};
    auto task = IoTaskPool::get().spawn(
        [file = state_->root / *key, settings]() -> std::expected<T, LoadError> {
          auto bytes = read_asset_file(file);
          if (!bytes) return std::unexpected(bytes.error());
          return Loader::decode(std::move(*bytes), settings);
        });
    state_->pending.push_back(watch<T>(slot, std::move(task)));
  }
  return Handle<T>(std::move(slot));
}

template <Asset T>
detail::ServerState::Pending AssetServer::watch(std::weak_ptr<detail::Slot<T>> weak,
                                                Task<std::expected<T, LoadError>> task) {
  return [weak = std::move(weak), task = std::move(task)](PollReport& report) mutable -> bool {
    // Nobody wants the asset any more: drop the task; its result is discarded.
    if (weak.expired()) return true;
    if (!task.is_finished()) return false;
    std::expected<T, LoadError> result = std::unexpected(LoadError::LoaderFailed);
    try {
      if (auto taken = task.poll()) result = std::move(*taken);
    } catch (...) {
      // A loader that threw (out of memory, say) fails this one asset only.
    }
    auto slot = weak.lock();
    if (!slot) return true;
    if (result) {
      slot->asset.emplace(std::move(*result));
      slot->state = LoadState::Loaded;
      std::get<std::vector<Handle<T>>>(report.loaded_).push_back(Handle<T>(std::move(slot)));
    } else {
      slot->state = LoadState::Failed;
      detail::log_load_failure(AssetLoader<T>::name, slot->path, result.error());
    }
    return true;
  };
}

}  // namespace engine::assets
