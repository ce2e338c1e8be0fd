/*
 * Turns a message into text by visiting whichever alternative its variant holds. The debug form
 * hands that kind to the shared field walker, while the compact form picks an overload per kind
 * and falls back to the same walker. The message itself is only read.
 */
#include "network/messages/server.hpp"

#include "network/messages/debug_form.hpp"

namespace network::messages {

std::string_view ServerMessage::kind_name() const {
  // m is a const reference, so its type must be decayed before the static kName can be named.
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kName; },
                    static_cast<const ServerMessageVariant&>(*this));
}

std::string ServerMessage::debug_form() const {
  std::string out;
  std::visit([&](const auto& m) { debug::write_fields(out, m); },
             static_cast<const ServerMessageVariant&>(*this));
  return out;
}

namespace {

// The five bulky kinds leave out their tiles and items; every other kind is its debug form.
struct CompactText {
  std::string operator()(const server::DescribeMap& m) const {
    return fmt::format("DescribeMap {{ center: {}, floor: {} }}", m.center, m.floor);
  }
  std::string operator()(const server::TileUpdated& m) const {
    return fmt::format("TileUpdated {{ position: {} }}", m.position);
  }
  std::string operator()(const server::PlayerWalkAck& m) const {
    // Groups for floors 7 and 6 give "[7, 6]"; no groups give "[]".
    std::string floors = "[";
    for (std::size_t i = 0; i < m.tiles.size(); ++i) {
      if (i > 0) floors += ", ";
      floors += fmt::format("{}", m.tiles[i].first);
    }
    floors += ']';
    return fmt::format("PlayerWalkAck {{ position: {}, floors: {} }}", m.position, floors);
  }
  std::string operator()(const server::OpenContainer& m) const {
    return fmt::format("OpenContainer {{ container_id: {} }}", m.container_id);
  }
  std::string operator()(const server::UpdateContainer& m) const {
    return fmt::format("UpdateContainer {{ container_id: {} }}", m.container_id);
  }
  // On an equal match the non-template overloads above win, so this takes only the remaining
  // kinds; a new kind without its own overload is written in full.
  template <class M>
  std::string operator()(const M& m) const {
    std::string out;
    debug::write_fields(out, m);
    return out;
  }
};

}  // namespace

std::string ServerMessage::compact_text() const {
  return std::visit(CompactText{}, static_cast<const ServerMessageVariant&>(*this));
}

}  // namespace network::messages
