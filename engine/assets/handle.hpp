// Reference-counted handles to assets. Every copy of a handle shares one slot
// that holds the asset's load state and, once loaded, the asset itself; the
// asset lives exactly as long as some handle to it does. When the last handle
// goes, the slot tells its server, which forgets the path (a later load reads
// the file again) and reports the asset's id as freed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace engine::assets {

/// Identity of one asset, unique in the process and never reused; 0 is the
/// id of an empty handle.
using AssetId = std::uint64_t;

/// Where a handle's asset stands.
enum class LoadState {
  /// The handle refers to no asset (a default-constructed handle).
  NotLoaded,
  /// The file is being read and decoded in the background.
  Loading,
  /// The asset is there.
  Loaded,
  /// The load failed (logged); the handle stays without data.
  Failed,
};

/// The kinds of assets a server holds; paths are per kind.
enum class AssetKind : std::uint8_t {
  Image,
  Font,
  Shader,
};

namespace detail {

/// What a slot tells when its last handle goes. Called from whichever thread
/// dropped that handle.
class SlotOwner {
 public:
  virtual ~SlotOwner() = default;
  virtual void slot_freed(AssetKind kind, const std::string& path, AssetId id) noexcept = 0;
};

template <class T>
struct Slot {
  Slot(AssetId id, AssetKind kind, std::string path, std::weak_ptr<SlotOwner> owner,
       LoadState state)
      : id(id), kind(kind), path(std::move(path)), owner(std::move(owner)), state(state) {}
  ~Slot() {
    if (auto alive = owner.lock()) alive->slot_freed(kind, path, id);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  const AssetId id;
  const AssetKind kind;
  /// Normalised path relative to the asset folder; empty for added assets.
  const std::string path;
  const std::weak_ptr<SlotOwner> owner;
  LoadState state;
  std::optional<T> asset;
};

}  // namespace detail

class AssetServer;

/// A shared reference to an asset of type `T`. Copies refer to the same
/// asset; the asset is freed when the last copy is gone. Copying and dropping
/// handles is safe on any thread.
template <class T>
class Handle {
 public:
  /// A handle to no asset: its state is `NotLoaded`.
  Handle() = default;

  /// The asset's identity, 0 for an empty handle.
  AssetId id() const { return slot_ ? slot_->id : 0; }

  /// Two handles are equal when they refer to the same asset.
  friend bool operator==(const Handle& a, const Handle& b) { return a.id() == b.id(); }

 private:
  friend class AssetServer;
  explicit Handle(std::shared_ptr<detail::Slot<T>> slot) : slot_(std::move(slot)) {}

  std::shared_ptr<detail::Slot<T>> slot_;
};

}  // namespace engine::assets
