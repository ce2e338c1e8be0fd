// A TCP listener on the loopback interface only (127.0.0.1): it accepts on
// a thread of its own and hands each connection, on a thread of its own, to
// a handler. Every wait of a handler goes through `wait_for`, which also
// watches the listener's stop signal, so stopping wakes and joins them all.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver::net {

/// Seen by every handler of one listener once it stops.
class StopSignal {
 public:
  explicit StopSignal(int fd) : fd_(fd) {}
  int fd() const { return fd_; }
  bool stopped() const;

 private:
  int fd_;
};

enum class Wait { Ready, TimedOut, Stopped, Failed };

/// Waits until `fd` has one of `events` (POLLIN, POLLOUT), the stop signal fires, or
/// `timeout_ms` pass (-1: no limit). A hang-up or error on `fd` counts as Ready, so
/// the following read or write sees it.
Wait wait_for(int fd, short events, const StopSignal& stop, int timeout_ms);

class Listener {
 public:
  /// Runs on the connection's own thread; owns `fd` and closes it before returning.
  using Handler = std::function<void(int fd, const StopSignal& stop)>;

  /// Listens on 127.0.0.1:`port` (0: a free port the system picks). Connections wait in
  /// the backlog until `serve` is called.
  static std::expected<std::unique_ptr<Listener>, std::string> open(std::uint16_t port);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::uint16_t port() const { return port_; }

  /// Starts accepting, each connection handed to `handler`. Call once.
  void serve(Handler handler);

  /// Stops accepting, wakes every handler and waits for all of them. Idempotent.
  void stop();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  Listener(int listen_fd, int stop_fd, std::uint16_t port);
  void accept_loop();
  void reap_finished();

  int listen_fd_;
  int stop_fd_;
  std::uint16_t port_;
  Handler handler_;
  StopSignal stop_signal_;
  std::mutex mutex_;
  std::vector<Worker> workers_;
  std::thread acceptor_;
  bool stopped_ = false;
};

/// Writes all of `data` to a non-blocking socket, waiting for room as needed.
bool send_all(int fd, std::string_view data, const StopSignal& stop);

}  // namespace devserver::net
