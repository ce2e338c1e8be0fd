/*
 * Runs one player's session by reaction: a frame, a wolf beat, a chatter round or a timed script
 * step comes in, and an Output with encoded frames and an ending goes back to the network loop,
 * which writes the frames and then acts on the ending. A frame must pass the checks for death and
 * login before answer offers it to one handler after another. The handlers share the session's
 * position, ground, backpack and trade state, and scene() takes a fresh snapshot of the
 * surroundings whenever one is needed. Script steps tied to a request run after its answer, those
 * tied to the login before the world is described.
 */
#include "tools/devserver/game/session.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "tools/devserver/game/look.hpp"
#include "tools/devserver/game/merchant.hpp"
#include "tools/devserver/game/spell_book.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/devserver/log.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game {

namespace {

using namespace protocol;
namespace ids = make_assets::catalog;

/// The most bytes of an undecodable frame the transcript shows.
constexpr std::size_t kShownBytes = 64;

// A body of 70 bytes shows its first 64 and then " ... (70 bytes)"; one of 64 or fewer is shown
// whole.
std::string hex_of(std::span<const std::uint8_t> body) {
  std::string text =
      fmt::format("{:02x}", fmt::join(body.first(std::min(body.size(), kShownBytes)), " "));
  if (body.size() > kShownBytes) text += fmt::format(" ... ({} bytes)", body.size());
  return text;
}

// Name, level and id come from the character; health and mana start full, and the outfit and worn
// items are the same for each player.
server::DescribePlayer describe_player(const accounts::Character& character, Position position,
                                       std::uint32_t capacity) {
  server::DescribePlayer p;
  p.agent_id = player_agent_id(character.id);
  p.position = position;
  p.facing = Facing::South;
  p.name = character.name;
  p.level = character.level;
  p.health = {combat::kPlayerHitPoints, combat::kPlayerHitPoints};
  p.mana = {combat::kPlayerMana, combat::kPlayerMana};
  p.outfit = {ids::outfits::human, 78, 69, 58, 76};
  p.speed = combat::kPlayerSpeed;
  p.capacity = capacity;
  p.inventory_head = ids::items::helmet;
  p.inventory_backpack = ids::items::backpack;
  p.inventory_chest = ids::items::armor;
  p.inventory_right_hand = ids::items::shield;
  p.inventory_left_hand = ids::items::sword;
  p.inventory_legs = ids::items::leg_guards;
  p.inventory_feet = ids::items::boots;
  return p;
}

}  // namespace

// The offset keeps players clear of the merchant's id 900: character 5 becomes agent 1005. The
// result has 16 bits, so character ids up to 64535 fit without wrapping round.
std::uint16_t player_agent_id(std::uint32_t character_id) {
  return static_cast<std::uint16_t>(1000 + character_id);
}

// A message that cannot be encoded is logged and left out, while the other frames of the output
// still go. The caller is not told.
void send(Output& out, const ServerMessage& message) {
  auto frame = encode_frame(message);
  if (!frame) {
    // The server's own messages are small; only a script could overflow, and scripts
    // are encoded when they are read.
    logger("devserver::game")
        ->error("cannot send {}: {}", kind_name(message), protocol::message(frame.error()));
    return;
  }
  out.frames.push_back(std::move(*frame));
}

Session::Session(int number, accounts::Accounts& accounts, const script::Script& script,
                 Transcript& transcript)
    : number_(number),
      accounts_(accounts),
      script_(script),
      transcript_(transcript),
      actions_(script.deny_random_steps) {}

Output Session::on_frame(std::span<const std::uint8_t> body) {
  Output out;
  auto request = decode_client_message(body);
  if (!request) {
    transcript_.write(number_, fmt::format("undecodable frame ({}): {}", request.error().message(),
                                           hex_of(body)));
    logger("devserver::game")
        ->warn("session #{}: undecodable frame: {}", number_, request.error().message());
    out.ending = Ending::Close;
    return out;
  }
  // Written before the request is judged, so requests that are then refused or ignored appear in
  // the transcript too.
  transcript_.write(number_, describe(*request));
  if (dead_) {
    // A dead character acts no more; the client leaves on its own.
    if (std::holds_alternative<client::Ping>(*request)) send(out, server::Pong{});
    if (std::holds_alternative<client::Logout>(*request)) out.ending = Ending::Close;
    // Returning here also keeps the script's request steps from running for a dead character.
    return out;
  }
  if (!logged_in()) {
    if (const auto* login = std::get_if<client::Login>(&*request)) {
      log_in(*login, out);
    } else {
      // The login must come first: nothing else is served to an unknown peer.
      logger("devserver::game")
          ->warn("session #{}: {} before the login", number_, kind_name(*request));
      send(out, server::LoginError{});
      out.ending = Ending::Close;
    }
    return out;
  }
  answer(*request, out);
  if (!dead_) tell_condition(out);
  // Run last, so the script's frames follow the real answer to the request.
  run_steps(script::Trigger::Kind::Request, kind_name(*request), out);
  return out;
}

void Session::log_in(const client::Login& login, Output& out) {
  character_ = accounts_.redeem_game_token(login.auth_token);
  if (!character_) {
    logger("devserver::game")
        ->info("session #{}: login refused: unknown or used game token", number_);
    send(out, server::LoginError{});
    out.ending = Ending::Close;
    return;
  }
  logger("devserver::game")->info("session #{}: {} logged in", number_, character_->name);
  out.logged_in = true;
  position_ = world::kSpawn;
  progress_ = Progress(character_->level, character_->level_percent_bp, character_->experience);
  // The script goes first, so its frames precede the description of the world, and a step that
  // ends the session keeps that description from being sent.
  run_steps(script::Trigger::Kind::Login, {}, out);
  if (out.ending != Ending::None) return;

  // The player comes first, then the floors around him, then the creatures and characters who
  // stand on them.
  send(out, describe_player(*character_, position_, backpack_.capacity()));
  for (const std::uint8_t floor : world::floors_seen_from(position_.z)) {
    send(out, world::describe_floor(position_, floor, tiles()));
  }
  for (const auto& message : pack_.spawn()) send(out, message);
  show_ = creatures::Show();
  for (const auto& message : show_.start()) send(out, message);
  send(out, merchant::spawn());
  send(out, chat::neighbour());
  send(out, progress_.all());
  send(out, demo_spell_list());
}

// The first handler that takes the request ends the search, so the order of the tests matters.
// Target choices and item uses have consequences to work out after their answer, which is why the
// result of actions_ is kept in a variable instead of being returned on at once.
void Session::answer(const ClientMessage& request, Output& out) {
  backpack::Surroundings around{ground_, position_};
  if (backpack_.answer(request, out, &around)) return;
  if (const auto* look = std::get_if<client::Look>(&request)) {
    send(out, server::TextMessage{look::at(look->position, scene(), tiles(), backpack_),
                                  TextType::Look});
    return;
  }
  // Casts are taken out before actions_.answer, which does not handle them and would return false.
  if (const auto* spell = std::get_if<client::CastSpell>(&request)) return cast(*spell, out);
  const auto* target = std::get_if<client::SetTarget>(&request);
  const bool answered = actions_.answer(request, scene(), out);
  // An attack on a creature in view trains the sword, after the answer to it.
  if (target && target->agent_id && actions_.target() == target->agent_id) {
    // The target equals the requested id only if set_target kept it. One that was refused or out
    // of view has been dropped by now and trains nothing.
    for (const auto& m : progress_.on_attack()) send(out, m);
  }
  // Also reached when the use was answered with "Nothing happens.", since that counts as an answer
  // too.
  if (const auto* use = std::get_if<client::UseItemWith>(&request)) after_rune(*use, out);
  if (answered) return;
  if (chat::Chatter::handles(request)) {
    for (const ServerMessage& m : chat_.answer(request)) send(out, m);
    return;
  }
  if (std::holds_alternative<client::Ping>(request)) {
    send(out, server::Pong{});
  } else if (const auto* move = std::get_if<client::MovePlayer>(&request)) {
    walk(move->direction, out);
  } else if (std::holds_alternative<client::GetPlayerPosition>(request)) {
    send(out, server::PlayerPosition{position_});
  } else if (const auto* line = std::get_if<client::Say>(&request)) {
    say(*line, out);
  } else if (std::holds_alternative<client::ShopBuy>(request) ||
             std::holds_alternative<client::ShopSell>(request) ||
             std::holds_alternative<client::CloseShop>(request)) {
    trade(request, out);
  } else if (std::holds_alternative<client::Logout>(request)) {
    logger("devserver::game")->info("session #{}: {} logged out", number_, character_->name);
    // With the ending set, run_steps returns at once, so script steps waiting for a logout request
    // do not run.
    out.ending = Ending::Close;
  }
}

void Session::walk(WalkDirection direction, Output& out) {
  const Position to = world::step(position_, direction);
  // The random refusal is asked last, so it is drawn just for steps that the ground and the other
  // creatures allow.
  if (!world::walkable(to) || occupied(to) || actions_.deny_step()) {
    send(out, server::PlayerWalkDenied{});
    return;
  }
  // Moved before anything is sent, because the backpack and the merchant's reach below are judged
  // from the new tile.
  position_ = to;
  send(out, world::walk_ack(to, direction, tiles()));
  backpack_.walked(position_, out);
  if (trading_ && !merchant::within_reach(position_)) {
    trading_ = false;
    send(out, server::ShopClosed{});
  }
}

void Session::trade(const ClientMessage& request, Output& out) {
  if (std::holds_alternative<client::CloseShop>(request)) {
    // The client closed the trade itself, so no ShopClosed goes back, unlike when the player walks
    // away.
    trading_ = false;
    return;
  }
  // Only the open trade is served.
  if (!trading_) return;
  // A default-made expected means success. Buy, sell and close are the requests passed in here,
  // and close has returned already, so one of the two branches below always replaces it.
  std::expected<void, std::string_view> done;
  if (const auto* bought = std::get_if<client::ShopBuy>(&request)) {
    done = merchant::buy(backpack_, *bought, out);
  } else if (const auto* sold = std::get_if<client::ShopSell>(&request)) {
    done = merchant::sell(backpack_, *sold, out);
  }
  if (done) {
    // Follows the messages about moved goods that the merchant has already put into the output.
    send(out, merchant::shop(backpack_));
    return;
  }
  // He says it himself, where he stands.
  server::ChatMessage word;
  word.author = std::string(merchant::kName);
  word.message_type = ChatType::Local;
  word.position = merchant::kPosition;
  word.text = std::string(done.error());
  send(out, word);
}

void Session::say(const client::Say& line, Output& out) {
  server::ChatMessage echo;
  echo.author = character_->name;
  echo.message_type = line.target.kind;
  echo.text = line.message;
  switch (line.target.kind) {
    case ChatType::Local: echo.position = position_; break;
    case ChatType::Channel: echo.channel = line.target.channel; break;
    // The client shows its own private lines itself; there is nobody else to tell.
    case ChatType::Private: return;
  }
  send(out, echo);
  // The player's own line is echoed first, then the trade opens. A greeting during an open trade
  // sends the shop again.
  if (line.target.kind == ChatType::Local && merchant::asks_for_trade(line.message, position_)) {
    trading_ = true;
    send(out, merchant::shop(backpack_));
  }
}

// The function holds a pointer to this session and reads the ground when called, so it must not
// outlive the session.
world::TileSource Session::tiles() const {
  return [this](Position p) { return ground_.tile_at(p); };
}

// Wolves are left out, which makes this the test handed to pack_.beat; occupied adds them for the
// player's own steps.
bool Session::taken_by_others(Position p) const {
  return p == merchant::kPosition || p == chat::kNeighbourAt || show_.occupies(p);
}

bool Session::occupied(Position p) const { return taken_by_others(p) || pack_.occupies(p); }

// The order within a beat counts: the creatures move, then the fight runs, and if the player dies
// in it, the beat ends without mana, target check or condition.
Output Session::on_wolf_step() {
  Output out;
  if (!logged_in() || dead_) return out;
  ++beats_;
  post_notice(out);
  std::vector<ServerMessage> steps;
  pack_.beat(
      position_, [this](Position p) { return taken_by_others(p); }, steps);
  for (const auto& message : steps) send(out, message);
  for (const auto& message : show_.beat(position_)) send(out, message);
  fight(out);
  if (dead_) return out;
  if (vitals_.regenerate()) tell_mana(out);
  // The scene is built anew after the moves and the fight, so a target that left the view or died
  // in this beat is lost now.
  actions_.after_creatures_moved(scene(), out);
  tell_condition(out);
  return out;
}

play::Scene Session::scene() const {
  // The time is taken here, and spell cooldowns are measured against it.
  play::Scene scene{
      player_agent_id(character_->id), position_, {}, std::chrono::steady_clock::now()};
  // Dead wolves are skipped, so they can be neither seen nor targeted. Living ones keep the
  // defaults of Creature, which make them open to attack.
  for (const wolves::Wolf& wolf : pack_.wolves()) {
    if (wolf.alive())
      scene.creatures.push_back({wolf.id(), wolf.position, world::patrols()[wolf.patrol].name});
  }
  for (const creatures::Standing& c : show_.standing())
    scene.creatures.push_back({c.id, c.position, c.name, AgentKind::Creature, false});
  // Marked as a person who cannot be fought, so set_target refuses him with "You may not attack
  // this person."
  scene.creatures.push_back(
      {merchant::kAgentId, merchant::kPosition, merchant::kName, AgentKind::Npc, false});
  scene.creatures.push_back(
      {chat::kNeighbourId, chat::kNeighbourAt, chat::kNeighbour, AgentKind::Npc, false});
  return scene;
}

Output Session::on_chatter() {
  Output out;
  if (logged_in() && !dead_)
    for (const ServerMessage& m : chat_.next_round(position_)) send(out, m);
  return out;
}

// An index beyond the script gives an empty output. Unlike wolf beats and chatter, timed steps
// also run for a dead character.
Output Session::on_script_step(std::size_t index) {
  Output out;
  if (index < script_.steps.size()) run(script_.steps[index], out);
  return out;
}

// Script steps cannot change the session's state, as this method and run are const; they add
// frames or set the ending. Once a step closes or drops the connection, the later ones for the
// same trigger are skipped.
void Session::run_steps(script::Trigger::Kind kind, std::string_view request, Output& out) const {
  for (const script::Step& step : script_.steps) {
    if (out.ending != Ending::None) return;
    if (step.trigger.kind == kind && step.trigger.request == request) run(step, out);
  }
}

void Session::run(const script::Step& step, Output& out) const {
  if (out.ending != Ending::None) return;
  logger("devserver::game")->info("session #{}: script: {}", number_, step.action.text);
  switch (step.action.kind) {
    // The frame is already encoded, so it bypasses send and goes out exactly as the script has it.
    case script::Action::Kind::Send: out.frames.push_back(step.action.frame); break;
    case script::Action::Kind::Close: out.ending = Ending::Close; break;
    // Unlike Close, Drop makes the network loop end the connection without a close-notify alert.
    case script::Action::Kind::Drop: out.ending = Ending::Drop; break;
  }
}

}  // namespace devserver::game
