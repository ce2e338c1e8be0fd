#include "network/connection.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "logging.hpp"
#include "network/debug_form.hpp"

namespace network::systems {
namespace {

using Clock = std::chrono::steady_clock;
using messages::ClientMessage;
using messages::MessageDecodeError;
using messages::ServerMessage;

std::shared_ptr<spdlog::logger> log() { return logging::logger("network::systems"); }

// What one look at a side of the link came to.
enum class Step {
  Idle,      // nothing there
  Progress,  // something was done
  Leave,     // the loop is over
};

// A descriptor that becomes readable when either channel has changed in a
// way the task waits for: a request queued, room made for a message, or the
// frame loop's end gone. It lets the task wait on the socket and the
// channels in one poll. Shared with the channels' watchers, which may run
// on the frame loop's thread after the task has ended.
class Wakeup {
 public:
  Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), error_(fd_ < 0 ? errno : 0) {}
  ~Wakeup() {
    if (fd_ >= 0) ::close(fd_);
  }
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  bool valid() const { return fd_ >= 0; }
  int handle() const { return fd_; }
  // Why it could not be made.
  const char* error() const { return std::strerror(error_); }

  void signal() const {
    const std::uint64_t one = 1;
    // A full counter (never in practice) is readable already; nothing is lost.
    [[maybe_unused]] const auto n = ::write(fd_, &one, sizeof one);
  }

  // Called before the channels are looked at: a change after that signals again.
  void clear() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(fd_, &count, sizeof count);
  }

 private:
  int fd_;
  int error_;
};

// The loop's working state. The connection's parts are owned by `run`, which
// drops them (and with them the socket and both channel ends) when it returns.
class Loop {
 public:
  Loop(tls::TlsStream& stream, engine::Receiver<ClientMessage>& outgoing,
       engine::Sender<ServerMessage>& incoming, core::systems::PingValue& ping,
       const LinkDeadlines& deadlines)
      : stream_(stream),
        outgoing_(outgoing),
        incoming_(incoming),
        ping_(ping),
        deadlines_(deadlines) {}

  std::expected<void, tls::StreamError> run() {
    if (!wakeup_->valid()) {
      log()->error("cannot wait on the link: {}", wakeup_->error());
      log()->info("loop ended");
      return {};
    }
    outgoing_.watch_arrivals([wakeup = wakeup_] { wakeup->signal(); });
    incoming_.watch_room([wakeup = wakeup_] { wakeup->signal(); });

    // The side looked at first alternates, so a busy side cannot starve the
    // other. When neither has anything, the task sleeps in one poll of the
    // socket and the wake-up descriptor until either has, or a deadline is due.
    bool server_first = true;
    for (;;) {
      if (description_due_ && Clock::now() >= *description_due_) {
        log()->error("the server did not describe the player within {}",
                     span_text(deadlines_.description));
        log()->info("loop ended");
        return {};
      }
      wakeup_->clear();
      Step step = Step::Idle;
      if (server_first) {
        step = serve_server();
        if (step == Step::Idle) {
          auto served = serve_requests();
          if (!served) return std::unexpected(served.error());
          step = *served;
        }
      } else {
        auto served = serve_requests();
        if (!served) return std::unexpected(served.error());
        step = *served;
        if (step == Step::Idle) step = serve_server();
      }
      if (step == Step::Idle && server_silent()) {
        log()->error("the server sent no message for {} after a ping",
                     span_text(deadlines_.silence));
        step = Step::Leave;
      }
      if (step == Step::Leave) {
        log()->info("loop ended");
        return {};
      }
      if (step == Step::Idle) wait();
      server_first = !server_first;
    }
  }

 private:
  // Takes one request and writes it, flushed, before anything else happens.
  std::expected<Step, tls::StreamError> serve_requests() {
    auto next = outgoing_.try_recv();
    if (!next) {
      if (next.error() != engine::RecvError::Closed) return Step::Idle;
      return game_closed();
    }
    const ClientMessage& request = *next;
    if (std::holds_alternative<messages::client::Ping>(request)) {
      ping_sent_ = Clock::now();
      // The server owes an answer from the first ping it has not answered.
      // Pings come from the frame loop: while it stalls none go out, and
      // the quiet that follows is not the server's doing.
      if (!owed_since_) owed_since_ = ping_sent_;
    } else {
      log()->info("sending msg: {:?}", request);
    }
    frame_.clear();
    // A request too long for one frame is refused by the codec, which logs
    // it; the link itself is fine, so the loop goes on without it.
    if (!codec_.encode(request, frame_)) return Step::Progress;
    // The write's deadline keeps a server that takes nothing from holding
    // this thread for good.
    if (auto written = stream_.write_all(frame_, deadlines_.write); !written) {
      log()->error("Error writing to server: {}", written.error());
      log()->info("loop ended");
      return std::unexpected(written.error());
    }
    // The server owes the player's description from the login on.
    if (std::holds_alternative<messages::client::Login>(request)) {
      description_due_ = Clock::now() + deadlines_.description;
    }
    return Step::Progress;
  }

  // Forwards the message in hand, or decodes the next one, reading from the
  // stream when the buffer holds no whole frame. While a message waits for
  // room in the incoming channel nothing more is read from the server, but
  // requests are still taken: the frame loop may be blocked sending one, and
  // it drains the incoming channel only once that send is through.
  Step serve_server() {
    if (in_hand_) return forward();
    auto decoded = codec_.decode(buffer_);
    if (!decoded) return unreadable(decoded.error());
    if (*decoded) return take(std::move(**decoded));

    auto got = stream_.read_some(chunk_, std::chrono::milliseconds{0});
    if (!got) {
      // Nothing there yet, or only TLS records without data (such as session tickets).
      if (got.error().kind == tls::StreamError::Kind::TimedOut) return Step::Idle;
      return unreadable(MessageDecodeError::read_error());
    }
    if (*got == 0) {
      // The server ended the stream cleanly; a partial frame left over is lost data.
      if (!buffer_.empty()) return unreadable(MessageDecodeError::read_error());
      log()->info("the server closed the link");
      return Step::Leave;
    }
    // Bytes alone do not show a live server: one that trickles a frame a
    // byte at a time answers no ping, and its silence runs on.
    buffer_.append(std::span<const std::uint8_t>(chunk_.data(), *got));
    return Step::Progress;
  }

  Step take(ServerMessage message) {
    owed_since_.reset();
    if (std::holds_alternative<messages::server::Pong>(message)) {
      record_round_trip();
      return Step::Progress;
    }
    log()->info("receiveing msg: {}", message);
    if (std::holds_alternative<messages::server::DescribePlayer>(message)) description_due_.reset();
    in_hand_ = std::move(message);
    return Step::Progress;
  }

  Step forward() {
    auto sent = incoming_.try_send(std::move(*in_hand_));
    if (sent) {
      in_hand_.reset();
      // The spell without room, when the task read nothing by its own
      // choice, is not the server's silence.
      if (const auto held = std::exchange(held_up_since_, std::nullopt); held && owed_since_) {
        // Only the part of the spell after the ping was owed.
        *owed_since_ += Clock::now() - std::max(*held, *owed_since_);
      }
      return Step::Progress;
    }
    if (sent.error().error == engine::SendError::Closed) return game_closed();
    in_hand_ = std::move(sent.error().value);
    if (!held_up_since_) held_up_since_ = Clock::now();
    return Step::Idle;
  }

  // The frame loop dropped its end of a channel: the game left the link.
  Step game_closed() {
    log()->info("the game closed the link");
    return Step::Leave;
  }

  Step unreadable(const MessageDecodeError& error) {
    log()->error("Error reading from server: {}", error);
    return Step::Leave;
  }

  // True when the server has sent no whole message for the whole silence
  // deadline since a ping it owes an answer, while the task was reading.
  bool server_silent() const {
    return owed_since_ && !held_up_since_ && Clock::now() - *owed_since_ >= deadlines_.silence;
  }

  // Sleeps until the socket has something (while the task reads from it),
  // a channel has changed, or the next deadline is due.
  void wait() {
    std::optional<Clock::time_point> due = description_due_;
    if (owed_since_ && !held_up_since_) {
      const Clock::time_point silence_due = *owed_since_ + deadlines_.silence;
      due = due ? std::min(*due, silence_due) : silence_due;
    }
    int wait_ms = -1;
    if (due) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
      wait_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 24 * 3600 * 1000));
    }
    std::array<pollfd, 2> fds{pollfd{wakeup_->handle(), POLLIN, 0},
                              pollfd{stream_.native_handle(), POLLIN, 0}};
    // Interrupted or failed, the loop simply looks at both sides again.
    ::poll(fds.data(), in_hand_ ? 1 : 2, wait_ms);
  }

  // Only the latest ping is timed: a later ping overwrites the instant, and
  // an answer with no ping outstanding changes nothing.
  void record_round_trip() {
    if (!ping_sent_) return;
    const auto elapsed = Clock::now() - *ping_sent_;
    ping_sent_.reset();
    const auto micros =
        elapsed.count() < 0
            ? 0
            : std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    ping_->store(static_cast<std::uint64_t>(micros), std::memory_order_relaxed);
  }

  tls::TlsStream& stream_;
  engine::Receiver<ClientMessage>& outgoing_;
  engine::Sender<ServerMessage>& incoming_;
  core::systems::PingValue& ping_;
  const LinkDeadlines& deadlines_;
  const std::shared_ptr<const Wakeup> wakeup_ = std::make_shared<const Wakeup>();

  messages::GameMessageCodec codec_;
  messages::FrameBuffer buffer_;
  std::array<std::uint8_t, 8192> chunk_{};
  std::vector<std::uint8_t> frame_;
  std::optional<ServerMessage> in_hand_;
  std::optional<Clock::time_point> ping_sent_;
  // Set while the player's description is awaited.
  std::optional<Clock::time_point> description_due_;
  // When the first ping went out that the server has not yet followed with
  // a whole message; moved on by every spell in which the task stopped
  // reading for want of room in the incoming channel.
  std::optional<Clock::time_point> owed_since_;
  // Set while the message in hand finds no room.
  std::optional<Clock::time_point> held_up_since_;
};

}  // namespace

std::expected<PersistentConnection, tls::ConnectError> PersistentConnection::open(
    std::string_view server_address, const std::optional<std::string>& extra_ca,
    engine::Receiver<ClientMessage>&& outgoing, engine::Sender<ServerMessage>&& incoming,
    core::systems::PingValue&& ping, const LinkDeadlines& deadlines) {
  auto stream = tls::connect(server_address, extra_ca, deadlines.handshake);
  if (!stream) return std::unexpected(std::move(stream.error()));
  return PersistentConnection(std::move(*stream), std::move(outgoing), std::move(incoming),
                              std::move(ping), deadlines);
}

std::expected<void, tls::StreamError> PersistentConnection::run() && {
  // Owned here so that everything goes when the loop is over.
  PersistentConnection self = std::move(*this);
  return Loop(self.stream_, self.outgoing_, self.incoming_, self.ping_, self.deadlines_).run();
}

std::expected<void, LinkError> run_connection_task(std::string server_address,
                                                   std::optional<std::string> extra_ca,
                                                   engine::Receiver<ClientMessage> outgoing,
                                                   engine::Sender<ServerMessage> incoming,
                                                   core::systems::PingValue ping,
                                                   LinkDeadlines deadlines) {
  auto connection = PersistentConnection::open(server_address, extra_ca, std::move(outgoing),
                                               std::move(incoming), std::move(ping), deadlines);
  if (!connection) {
    // Logged while the channel ends are still held: the frame loop learns of
    // the end only after the reason is in the log.
    log()->error("could not connect to {}: {}", server_address, connection.error());
    return std::unexpected(LinkError(std::move(connection.error())));
  }
  if (auto ran = std::move(*connection).run(); !ran)
    return std::unexpected(LinkError(std::move(ran.error())));
  return {};
}

}  // namespace network::systems
