// Bounded multi-producer multi-consumer channels between the frame loop and
// background tasks. Both ends are reference-counted handles; the channel
// closes when the last sender or the last receiver is gone, and every blocked
// waiter wakes on close. Values already queued when the senders go are still
// delivered; values queued when the receivers go are dropped at once. A
// channel may also bound the summed weight of what it holds (its memory, say),
// and either end may ask to be woken by a call, for a thread that waits on a
// channel together with other things (a socket's poll).
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace engine {

/// Why a send failed.
enum class SendError {
  Full,     ///< no room right now (non-blocking send)
  Closed,   ///< every receiver is gone
  Timeout,  ///< still no room when the time ran out
};

/// Why a receive failed.
enum class RecvError {
  Empty,    ///< nothing queued right now (non-blocking receive)
  Closed,   ///< nothing queued and every sender is gone
  Timeout,  ///< still nothing queued when the time ran out
};

constexpr std::string_view message(SendError error) {
  switch (error) {
    case SendError::Full: return "channel is full";
    case SendError::Closed: return "channel has no receivers";
    case SendError::Timeout: return "timed out waiting for room in the channel";
  }
  return "unknown send error";
}

constexpr std::string_view message(RecvError error) {
  switch (error) {
    case RecvError::Empty: return "channel is empty";
    case RecvError::Closed: return "channel is empty and has no senders";
    case RecvError::Timeout: return "timed out waiting for a value";
  }
  return "unknown receive error";
}

/// A failed send: the reason, and the value handed back to the caller.
template <class T>
struct SendFailure {
  SendError error;
  T value;
};

namespace detail {

using Wake = std::shared_ptr<const std::function<void()>>;

inline void call(const Wake& wake) {
  if (wake && *wake) (*wake)();
}

template <class T>
struct ChannelState {
  using Weigh = std::function<std::size_t(const T&)>;

  ChannelState(std::size_t capacity, std::size_t budget, Weigh weigh)
      : capacity(std::max<std::size_t>(capacity, 1)), budget(budget), weigh(std::move(weigh)) {}

  std::size_t weight_of(const T& value) const { return weigh ? weigh(value) : 0; }

  // Room for a value of `value_weight`. A value heavier than the whole
  // budget still goes into an empty channel, or it could never go at all.
  bool has_room(std::size_t value_weight) const {
    if (items.size() >= capacity) return false;
    return items.empty() || value_weight <= budget - std::min(weight, budget);
  }

  std::mutex mutex;
  std::condition_variable not_empty;
  std::condition_variable not_full;
  std::deque<T> items;
  const std::size_t capacity;
  const std::size_t budget;
  const Weigh weigh;
  std::size_t weight = 0;  // the summed weight of `items`
  std::size_t senders = 1;
  std::size_t receivers = 1;
  // Set when a receive found nothing, or a send no room, since the last
  // value arrived or left: the next such change calls the watcher.
  bool receiver_waits = false;
  bool sender_waits = false;
  Wake on_arrival;
  Wake on_room;
};

}  // namespace detail

template <class T>
class Sender;
template <class T>
class Receiver;

namespace detail {

// The two ends of a new channel.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::shared_ptr<ChannelState<T>> state);

}  // namespace detail

/// The sending end of a channel. Copies share the channel; a moved-from
/// sender behaves as if the channel were closed.
template <class T>
class Sender {
 public:
  using Result = std::expected<void, SendFailure<T>>;

  Sender(const Sender& other) : state_(other.state_) { add_ref(); }
  Sender(Sender&&) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      Sender copy(other);
      swap(copy);
    }
    return *this;
  }
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { release(); }

  /// Queues `value`, waiting while the channel is full. Fails with `Closed`
  /// (giving the value back) once no receiver is left, even while waiting.
  Result send(T value) {
    if (!state_) return fail(SendError::Closed, std::move(value));
    const std::size_t weight = state_->weight_of(value);
    std::unique_lock lock(state_->mutex);
    state_->not_full.wait(lock, [&] { return has_room_or_closed(weight); });
    return push(lock, std::move(value), weight, SendError::Closed);
  }

  /// Queues `value` only if there is room now: `Full` or `Closed` otherwise.
  Result try_send(T value) {
    if (!state_) return fail(SendError::Closed, std::move(value));
    const std::size_t weight = state_->weight_of(value);
    std::unique_lock lock(state_->mutex);
    return push(lock, std::move(value), weight, SendError::Full);
  }

  /// Like `send`, but gives up with `Timeout` after `timeout`.
  template <class Rep, class Period>
  Result send_for(T value, std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return fail(SendError::Closed, std::move(value));
    const std::size_t weight = state_->weight_of(value);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state_->mutex);
    state_->not_full.wait_until(lock, deadline, [&] { return has_room_or_closed(weight); });
    return push(lock, std::move(value), weight, SendError::Timeout);
  }

  /// Has `wake` called, on the thread that made the change and without the
  /// channel's lock held, when a value is taken after a send found no room,
  /// and when the last receiver goes. A sender that waits elsewhere (in a
  /// poll) after `try_send` reported `Full` thus misses no chance to retry.
  /// Replaces an earlier watcher; the channel keeps `wake` while it lives.
  void watch_room(std::function<void()> wake) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->on_room = std::make_shared<const std::function<void()>>(std::move(wake));
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> detail::make_channel(
      std::shared_ptr<detail::ChannelState<U>> state);

  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  static Result fail(SendError error, T&& value) {
    return std::unexpected(SendFailure<T>{error, std::move(value)});
  }

  bool has_room_or_closed(std::size_t weight) const {
    return state_->receivers == 0 || state_->has_room(weight);
  }

  // Called with the lock held; `when_full` names why there is no room.
  Result push(std::unique_lock<std::mutex>& lock, T&& value, std::size_t weight,
              SendError when_full) {
    if (state_->receivers == 0) return fail(SendError::Closed, std::move(value));
    if (!state_->has_room(weight)) {
      state_->sender_waits = true;
      return fail(when_full, std::move(value));
    }
    state_->items.push_back(std::move(value));
    state_->weight += weight;
    detail::Wake wake;
    if (std::exchange(state_->receiver_waits, false)) wake = state_->on_arrival;
    lock.unlock();
    state_->not_empty.notify_one();
    detail::call(wake);
    return {};
  }

  void add_ref() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }

  void release() {
    if (!state_) return;
    bool last = false;
    detail::Wake wake;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
      if (last) wake = state_->on_arrival;
    }
    if (last) state_->not_empty.notify_all();
    detail::call(wake);
    state_.reset();
  }

  void swap(Sender& other) noexcept { state_.swap(other.state_); }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

/// The receiving end of a channel. Copies share the channel (each value goes
/// to exactly one receiver); a moved-from receiver behaves as if the channel
/// were closed.
template <class T>
class Receiver {
 public:
  using Result = std::expected<T, RecvError>;

  Receiver(const Receiver& other) : state_(other.state_) { add_ref(); }
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(const Receiver& other) {
    if (this != &other) {
      Receiver copy(other);
      state_.swap(copy.state_);
    }
    return *this;
  }
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { release(); }

  /// Takes the oldest value, waiting while the channel is empty. Fails with
  /// `Closed` once it is empty and no sender is left.
  Result recv() {
    if (!state_) return std::unexpected(RecvError::Closed);
    std::unique_lock lock(state_->mutex);
    state_->not_empty.wait(lock, [&] { return has_value_or_closed(); });
    return pop(lock, RecvError::Closed);
  }

  /// Takes the oldest value if there is one now: `Empty` or `Closed` otherwise.
  Result try_recv() {
    if (!state_) return std::unexpected(RecvError::Closed);
    std::unique_lock lock(state_->mutex);
    return pop(lock, RecvError::Empty);
  }

  /// Like `recv`, but gives up with `Timeout` after `timeout`.
  template <class Rep, class Period>
  Result recv_for(std::chrono::duration<Rep, Period> timeout) {
    if (!state_) return std::unexpected(RecvError::Closed);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state_->mutex);
    state_->not_empty.wait_until(lock, deadline, [&] { return has_value_or_closed(); });
    return pop(lock, RecvError::Timeout);
  }

  /// Has `wake` called, on the thread that made the change and without the
  /// channel's lock held, when a value arrives after a receive found the
  /// channel empty, and when the last sender goes. A receiver that waits
  /// elsewhere (in a poll) after `try_recv` reported `Empty` thus misses no
  /// value. Replaces an earlier watcher; the channel keeps `wake` while it lives.
  void watch_arrivals(std::function<void()> wake) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->on_arrival = std::make_shared<const std::function<void()>>(std::move(wake));
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> detail::make_channel(
      std::shared_ptr<detail::ChannelState<U>> state);

  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  bool has_value_or_closed() const { return !state_->items.empty() || state_->senders == 0; }

  // Called with the lock held; `when_empty` names why there is no value
  // while senders remain.
  Result pop(std::unique_lock<std::mutex>& lock, RecvError when_empty) {
    if (state_->items.empty()) {
      if (state_->senders == 0) return std::unexpected(RecvError::Closed);
      state_->receiver_waits = true;
      return std::unexpected(when_empty);
    }
    state_->weight -= std::min(state_->weight, state_->weight_of(state_->items.front()));
    T value = std::move(state_->items.front());
    state_->items.pop_front();
    detail::Wake wake;
    if (std::exchange(state_->sender_waits, false)) wake = state_->on_room;
    lock.unlock();
    // Every waiting sender: with weights, one value's room may fit several.
    if (state_->weigh) {
      state_->not_full.notify_all();
    } else {
      state_->not_full.notify_one();
    }
    detail::call(wake);
    return value;
  }

  void add_ref() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->receivers;
  }

  void release() {
    if (!state_) return;
    std::deque<T> dropped;
    bool last = false;
    detail::Wake wake;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->receivers == 0;
      // Nobody can read these any more; free them now rather than when the
      // last sender happens to go.
      if (last) {
        dropped.swap(state_->items);
        state_->weight = 0;
        wake = state_->on_room;
      }
    }
    if (last) state_->not_full.notify_all();
    detail::call(wake);
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

namespace detail {

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::shared_ptr<ChannelState<T>> state) {
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace detail

/// A channel holding at most `capacity` values (a capacity of 0 counts as 1).
template <class T>
std::pair<Sender<T>, Receiver<T>> channel(std::size_t capacity) {
  return detail::make_channel(std::make_shared<detail::ChannelState<T>>(
      capacity, std::numeric_limits<std::size_t>::max(), nullptr));
}

/// A channel holding at most `capacity` values whose weights, as `weigh`
/// gives them, add up to at most `budget`. A value heavier than the whole
/// budget still goes into an empty channel. `weigh` must give a value the
/// same weight each time and is called without the channel's lock held, and
/// again with it held when the value is taken.
template <class T>
std::pair<Sender<T>, Receiver<T>> channel(std::size_t capacity, std::size_t budget,
                                          std::function<std::size_t(const T&)> weigh) {
  return detail::make_channel(
      std::make_shared<detail::ChannelState<T>>(capacity, budget, std::move(weigh)));
}

}  // namespace engine
