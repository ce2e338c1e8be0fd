// The network client's plugin: the one place where its resources, observers
// and systems are registered, with their schedules and conditions, so the
// frame contract of the game link and the web requests reads in one screen.
// A connection exists exactly as long as `ConnectionState` does; where it and
// the web requests go is read from the `config::ClientConfig` resource.
#pragma once

#include <engine/app/app.hpp>
#include <engine/app/plugin.hpp>

namespace network {

/// The set whose only member is `receive_messages`; systems that handle the
/// server's messages in the same frame order themselves after it.
struct ReceiveMessages {};

/// Registers the network client. Inserts a copy of the process-wide client
/// configuration as a resource unless the app already holds one.
class NetworkPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace network
