#include "network/connection.hpp"

#include <array>
#include <utility>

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
    // The side looked at first alternates, so a busy side cannot starve the
    // other. While both are quiet each look waits a short slice; neither
    // side has a descriptor both could be polled on together.
    bool server_first = true;
    std::chrono::milliseconds wait{0};
    for (;;) {
      if (description_due_ && Clock::now() >= *description_due_) {
        log()->error("the server did not describe the player within {}",
                     span_text(deadlines_.description));
        log()->info("loop ended");
        return {};
      }
      Step step = Step::Idle;
      if (server_first) {
        step = serve_server(wait);
        if (step == Step::Idle) {
          auto served = serve_requests(wait);
          if (!served) return std::unexpected(served.error());
          step = *served;
        }
      } else {
        auto served = serve_requests(wait);
        if (!served) return std::unexpected(served.error());
        step = *served;
        if (step == Step::Idle) step = serve_server(wait);
      }
      if (step == Step::Leave) {
        log()->info("loop ended");
        return {};
      }
      server_first = !server_first;
      wait = step == Step::Idle ? kWaitSlice : std::chrono::milliseconds{0};
    }
  }

 private:
  // Takes one request and writes it, flushed, before anything else happens.
  std::expected<Step, tls::StreamError> serve_requests(std::chrono::milliseconds wait) {
    auto next = wait.count() == 0 ? outgoing_.try_recv() : outgoing_.recv_for(wait);
    if (!next) return next.error() == engine::RecvError::Closed ? Step::Leave : Step::Idle;
    const ClientMessage& request = *next;
    if (std::holds_alternative<messages::client::Ping>(request)) {
      ping_sent_ = Clock::now();
    } else {
      log()->info("sending msg: {:?}", request);
    }
    frame_.clear();
    // A request too long for one frame is refused by the codec, which logs
    // it; the link itself is fine, so the loop goes on without it.
    if (!codec_.encode(request, frame_)) return Step::Progress;
    if (auto written = stream_.write_all(frame_, deadlines_.write); !written) {
      // A server that takes nothing would otherwise hold this thread for good.
      if (written.error().kind == tls::StreamError::Kind::TimedOut) {
        log()->error("Error writing to server: {}", written.error());
      }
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
  Step serve_server(std::chrono::milliseconds wait) {
    if (in_hand_) return forward(wait);
    auto decoded = codec_.decode(buffer_);
    if (!decoded) return unreadable(decoded.error());
    if (*decoded) return take(std::move(**decoded));

    if (!stream_.has_buffered_data()) {
      auto readable = stream_.wait_readable(wait);
      if (!readable) return unreadable(MessageDecodeError::read_error());
      if (!*readable) return Step::Idle;
    }
    auto got = stream_.read_some(chunk_, std::chrono::milliseconds{0});
    if (!got) {
      // Readable, yet only TLS records without data (such as session tickets).
      if (got.error().kind == tls::StreamError::Kind::TimedOut) return Step::Idle;
      return unreadable(MessageDecodeError::read_error());
    }
    if (*got == 0) {
      // The server ended the stream cleanly; a partial frame left over is lost data.
      return buffer_.empty() ? Step::Leave : unreadable(MessageDecodeError::read_error());
    }
    buffer_.append(std::span<const std::uint8_t>(chunk_.data(), *got));
    return Step::Progress;
  }

  Step take(ServerMessage message) {
    if (std::holds_alternative<messages::server::Pong>(message)) {
      record_round_trip();
      return Step::Progress;
    }
    log()->info("receiveing msg: {}", message);
    if (std::holds_alternative<messages::server::DescribePlayer>(message)) description_due_.reset();
    in_hand_ = std::move(message);
    return Step::Progress;
  }

  Step forward(std::chrono::milliseconds wait) {
    auto sent = wait.count() == 0 ? incoming_.try_send(std::move(*in_hand_))
                                  : incoming_.send_for(std::move(*in_hand_), wait);
    if (sent) {
      in_hand_.reset();
      return Step::Progress;
    }
    if (sent.error().error == engine::SendError::Closed) return Step::Leave;
    in_hand_ = std::move(sent.error().value);
    return Step::Idle;
  }

  Step unreadable(const MessageDecodeError& error) {
    log()->error("Error reading from server: {}", error);
    return Step::Leave;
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

  messages::GameMessageCodec codec_;
  messages::FrameBuffer buffer_;
  std::array<std::uint8_t, 8192> chunk_{};
  std::vector<std::uint8_t> frame_;
  std::optional<ServerMessage> in_hand_;
  std::optional<Clock::time_point> ping_sent_;
  // Set while the player's description is awaited.
  std::optional<Clock::time_point> description_due_;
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
