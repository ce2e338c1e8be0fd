/*
 * Runs one accepting thread and one thread per connection, all ended by a single event descriptor.
 * `open` binds and listens, `serve` starts `accept_loop`, and that loop starts a worker for each
 * connection and joins finished ones as it goes. `stop` writes to the event descriptor, which
 * wakes every `wait_for`, then joins the acceptor and the workers before it closes the
 * descriptors. `mutex_` guards the worker list and the stopped flag.
 */
#include "tools/devserver/net/listener.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace devserver::net {

// A timeout of 0 makes this a check that doesn't wait. The event descriptor is polled but not
// read, so the signal stays up for the other threads.
bool StopSignal::stopped() const {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

Wait wait_for(int fd, short events, const StopSignal& stop, int timeout_ms) {
  pollfd fds[2] = {{fd, events, 0}, {stop.fd(), POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, 2, timeout_ms);
    // A signal handler's interruption restarts the wait with the full `timeout_ms`.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::Failed;
    if (n == 0) return Wait::TimedOut;
    // The stop signal is looked at first, so it wins when `fd` is ready too and a busy connection
    // can't delay the end.
    if (fds[1].revents != 0) return Wait::Stopped;
    return Wait::Ready;
  }
}

// `send` may take only part of the data, so the sent part is cut off and the rest tried again.
// False means an error or a stop, and some of the data may have gone out by then.
bool send_all(int fd, std::string_view data, const StopSignal& stop) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_for(fd, POLLOUT, stop, -1) != Wait::Ready) return false;
      continue;
    }
    return false;
  }
  return true;
}

std::expected<std::unique_ptr<Listener>, std::string> Listener::open(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(fmt::format("cannot open a socket: {}", std::strerror(errno)));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Loopback only: the development server must not be reachable from other machines.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t size = sizeof address;
  // `getsockname` writes the bound address back, which is how a request for port 0 learns the port
  // the system picked.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) < 0 || ::listen(fd, 64) < 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) < 0) {
    // The text is taken before `close`, which may change `errno`.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return std::unexpected(fmt::format("cannot listen on 127.0.0.1:{}: {}", port, reason));
  }
  const int stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd < 0) {
    ::close(fd);
    return std::unexpected(
        fmt::format("cannot make an event descriptor: {}", std::strerror(errno)));
  }
  return std::unique_ptr<Listener>(new Listener(fd, stop_fd, ntohs(address.sin_port)));
}

Listener::Listener(int listen_fd, int stop_fd, std::uint16_t port)
    : listen_fd_(listen_fd), stop_fd_(stop_fd), port_(port), stop_signal_(stop_fd) {}

void Listener::serve(Handler handler) {
  // Set before the thread starts, because the workers read `handler_` without a lock.
  handler_ = std::move(handler);
  acceptor_ = std::thread([this] { accept_loop(); });
}

Listener::~Listener() { stop(); }

void Listener::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  // The counter stays non-zero, so every later poll on it wakes too.
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(stop_fd_, &one, sizeof one);
  // The acceptor goes first, so no worker can be added while the list is joined. The lock is
  // released by now because `accept_loop` needs it to finish adding a connection. A handler must
  // not call `stop`, as it would join its own thread.
  if (acceptor_.joinable()) acceptor_.join();
  for (Worker& worker : workers_) worker.thread.join();
  workers_.clear();
  ::close(listen_fd_);
  ::close(stop_fd_);
}

void Listener::accept_loop() {
  // A peer that leaves while we write must not end the process through SIGPIPE; the
  // handlers' threads inherit this mask.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  for (;;) {
    if (wait_for(listen_fd_, POLLIN, stop_signal_, -1) != Wait::Ready) return;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      spdlog::warn("accept failed: {}", std::strerror(errno));
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(mutex_);
    reap_finished();
    // Shared by the thread and its list entry, so the flag keeps its address when the vector moves
    // its entries.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(Worker{std::thread([this, fd, done] {
                                handler_(fd, stop_signal_);
                                done->store(true);
                              }),
                              done});
  }
}

// Call with `mutex_` held. Only workers that set `done` are joined, so the acceptor isn't held up
// by a running handler. It runs when a connection arrives, so a finished thread may wait here
// until the next one or until `stop`.
void Listener::reap_finished() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.done->load()) return false;
    worker.thread.join();
    return true;
  });
}

}  // namespace devserver::net
