// Buffered messages: written during a frame, read later through per-reader
// cursors. A message lives across one frame boundary (the app calls
// `update()` once per frame), so a reader that runs once per frame sees each
// message exactly once whether it runs before or after the writer.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// The resource holding the messages of one type.
template <class M>
class Messages {
 public:
  void send(M message) { current_.push_back({next_id_++, std::move(message)}); }
  /// Drops the messages of the frame before last; called once per frame.
  void update() {
    previous_ = std::move(current_);
    current_.clear();
  }
  void clear() {
    previous_.clear();
    current_.clear();
  }
  std::uint64_t next_id() const { return next_id_; }

  /// Calls `fn(const M&)` for each message with id >= `from`, oldest first.
  template <class F>
  void each_since(std::uint64_t from, F&& fn) const {
    for (auto& [id, m] : previous_)
      if (id >= from) fn(m);
    for (auto& [id, m] : current_)
      if (id >= from) fn(m);
  }

 private:
  struct Stamped {
    std::uint64_t id;
    M message;
  };
  std::vector<Stamped> previous_;
  std::vector<Stamped> current_;
  std::uint64_t next_id_ = 0;
};

/// A cursor over `Messages<M>`: each call yields what this reader has not
/// seen yet. Keep one per system (system-local state).
template <class M>
class MessageReader {
 public:
  /// The unseen messages, copied out (so the caller may send while reading).
  std::vector<M> read(const Messages<M>& messages) {
    std::vector<M> out;
    messages.each_since(next_, [&](const M& m) { out.push_back(m); });
    next_ = messages.next_id();
    return out;
  }
  /// Marks everything so far as seen.
  void clear(const Messages<M>& messages) { next_ = messages.next_id(); }

 private:
  std::uint64_t next_ = 0;
};

}  // namespace engine
