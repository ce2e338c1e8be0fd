// A loopback port that refuses connections for as long as the object lives.
// A port taken from a server that has just closed is free for any other test
// process to listen on again, so a request meant to be refused could reach a
// stranger's server instead. Holding the port bound without listening keeps
// it ours and makes every connection to it refused.
#pragma once

namespace support {

class ClosedPort {
 public:
  /// Binds a fresh port on 127.0.0.1; throws when the system gives none.
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace support
