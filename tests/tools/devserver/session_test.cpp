// A game session played in the test's own thread, its beats stepped by hand:
// an ordinary session without a script shows the client every kind of
// message; a fight with a wolf goes both ways and ends in its death, its
// loot and its return; a player who walks into a fight unarmed dies, and
// enters again whole at the spawn; trades move the goods and the coins and
// end when the player walks off; looks name things; the level and the
// capacity agree wherever they show; walking moves no number; every effect
// shows on its tile; a kill posts its loot, experience and level; the bag
// goes onto the ground and back. Every answer is read back with the client's
// own decoder.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoded_output.hpp"
#include "network/messages/codec.hpp"
#include "tools/devserver/accounts.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/protocol/server_messages.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

namespace cl = network::messages;
namespace ids = make_assets::catalog;
using agent::components::AgentId;
using agent::components::WalkingDirection;
using items::item::ItemId;
using map::position::Position;
using Messages = std::vector<cl::ServerMessage>;

constexpr std::uint16_t kBackpackSlot = 3;
constexpr std::uint16_t kContainer = 0xFFFF;
constexpr std::uint16_t kEquipment = 0xFFFE;
constexpr items::container::ContainerId kBag{2};
// The first patrol's wolf walks past the tile north of (99, 99) and waits
// there for a player standing on it.
constexpr AgentId kWolf{101};
constexpr Position kBesideTheWolf{99, 99, 7};
constexpr Position kWolfWaits{99, 98, 7};

bool the_wolf_removed(const cl::server::RemoveAgent& r) { return r.agent_id == kWolf; }

// One game server's accounts, and the sessions played against them.
class Play {
 public:
  Play() { enter(); }

  /// A new session of `character`, logged in: its answers to the login.
  Messages enter(std::uint32_t character = 1) {
    session_ =
        std::make_unique<devserver::game::Session>(++sessions_, accounts_, script_, transcript_);
    const auto token = accounts_.sign_in("demo@velmoran.test", "demo");
    return send(cl::client::Login{*accounts_.issue_game_token(*token, character)});
  }

  /// What a session of its own answers to a first frame.
  Messages first_frame(const cl::ClientMessage& message) {
    devserver::game::Session other(++sessions_, accounts_, script_, transcript_);
    std::vector<std::uint8_t> frame;
    EXPECT_TRUE(cl::GameMessageCodec().encode(message, frame).has_value());
    return seen(other.on_frame(std::span(frame).subspan(2)));
  }

  Messages send(const cl::ClientMessage& message) {
    std::vector<std::uint8_t> frame;
    EXPECT_TRUE(cl::GameMessageCodec().encode(message, frame).has_value());
    return seen(session_->on_frame(std::span(frame).subspan(2)));
  }

  /// `n` beats of the world, their messages in order.
  Messages beats(int n) {
    Messages all;
    for (int i = 0; i < n; ++i) {
      auto some = seen(session_->on_wolf_step());
      all.insert(all.end(), some.begin(), some.end());
    }
    return all;
  }

  /// Beats until a message of kind `M` that `wanted` accepts comes (at most
  /// `limit`); the messages up to it.
  template <class M>
  Messages beats_until(std::function<bool(const M&)> wanted = {}, int limit = 200) {
    Messages all;
    for (int i = 0; i < limit; ++i) {
      auto some = seen(session_->on_wolf_step());
      all.insert(all.end(), some.begin(), some.end());
      if (std::ranges::any_of(some, [&](const auto& m) {
            const M* found = std::get_if<M>(&m);
            return found && (!wanted || wanted(*found));
          }))
        return all;
    }
    ADD_FAILURE() << "no " << M::kName << " within " << limit << " beats";
    return all;
  }

  /// The player walks from the spawn to the tile beside the waiting wolf and
  /// waits for it there.
  void meet_the_wolf() {
    send(cl::client::MovePlayer{WalkingDirection::NorthWest});
    beats(4);
  }

  const std::set<std::string>& kinds() const { return kinds_; }
  devserver::accounts::Accounts& accounts() { return accounts_; }

 private:
  Messages seen(const devserver::game::Output& out) {
    auto messages = devserver_test::decoded(out);
    for (const auto& m : messages) kinds_.insert(std::string(m.kind_name()));
    return messages;
  }

  devserver::accounts::Accounts accounts_{
      devserver::accounts::demo_account("demo@velmoran.test", "demo")};
  devserver::script::Script script_;
  devserver::Transcript transcript_;
  int sessions_ = 0;
  std::unique_ptr<devserver::game::Session> session_;
  std::set<std::string> kinds_;
};

template <class M>
std::vector<M> all_of(const Messages& messages) {
  std::vector<M> out;
  for (const auto& m : messages)
    if (const auto* found = std::get_if<M>(&m)) out.push_back(*found);
  return out;
}

template <class M>
M first_of(const Messages& messages) {
  const auto found = all_of<M>(messages);
  if (found.empty()) {
    ADD_FAILURE() << "no " << M::kName;
    return M{};
  }
  return found.front();
}

cl::client::CastSpell cast_at(std::uint16_t spell, AgentId agent) {
  return cl::client::CastSpell{spell, {core::spells::SpellTarget::Agent{agent}}, std::nullopt};
}

TEST(GameSession, AnOrdinarySessionSendsEveryKindOfMessageTheClientKnows) {
  Play play;
  // A login with an unknown token is refused.
  play.first_frame(cl::client::Login{"0123"});

  play.send(cl::client::Ping{});
  play.send(cl::client::GetPlayerPosition{});
  play.send(cl::client::Look{{101, 102, 7}});
  play.send(cl::client::ChangeDirection{agent::components::FacingDirection::West});
  play.send(cl::client::RequestChannels{});
  play.send(cl::client::OpenPmChat{"Old Bram"});
  play.send(cl::client::OpenChannel{1});
  // The backpack and its bag open; the bag, put on, is closed by the server.
  play.send(cl::client::UseItem{{kEquipment, kBackpackSlot, 0}, ItemId{ids::items::backpack}, 0});
  play.send(cl::client::UseItem{{kContainer, 1, 3}, ItemId{ids::items::backpack}, 0});
  play.send(cl::client::MoveItem{
      {kContainer, 1, 3}, ItemId{ids::items::backpack}, 1, 0, {kEquipment, 0, 0}});
  // Coins onto the ground, then a trade.
  play.send(cl::client::MoveItem{
      {kContainer, 1, 0}, ItemId{ids::items::gold_coin}, 25, 0, {101, 100, 7}});
  play.send(cl::client::Say{"hi", core::text::SayTarget{core::text::SayTarget::Local{}}});
  play.send(cl::client::ShopBuy{ItemId{ids::items::flask}, ids::fluids::blue, 1});
  // Off to the wolf, fought to its death; back on its round, a step into it.
  play.meet_the_wolf();
  play.send(cl::client::SetTarget{kWolf, 3});
  play.beats_until<cl::server::RemoveAgent>(the_wolf_removed);
  play.beats(40);
  play.send(cl::client::MovePlayer{WalkingDirection::North});
  play.send(cl::client::SetTarget{AgentId{102}, 1});  // out of view
  play.send(cast_at(2, kWolf));
  play.send(cast_at(3, AgentId{1001}));
  // Wounded, the wolf fights on after the player stops attacking, until he dies.
  play.beats_until<cl::server::PlayerDied>();

  std::set<std::string> all;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (all.insert(
         std::string(std::variant_alternative_t<I, devserver::protocol::ServerMessage>::kName)),
     ...);
  }
  (std::make_index_sequence<std::variant_size_v<devserver::protocol::ServerMessage>>());
  EXPECT_EQ(all.size(), 39U);
  std::set<std::string> missing;
  std::ranges::set_difference(all, play.kinds(), std::inserter(missing, missing.end()));
  EXPECT_TRUE(missing.empty()) << fmt::format("{}", fmt::join(missing, ", "));
}

TEST(GameSession, AWolfFightsBackDiesLeavesGoldAndComesBack) {
  Play play;
  play.meet_the_wolf();
  play.send(cl::client::SetTarget{kWolf, 5});
  const Messages fight = play.beats_until<cl::server::RemoveAgent>(the_wolf_removed);

  // Each blow shows its number over the wolf and its health; each bite the
  // attacker, its number over the player and his health.
  std::uint32_t wolf_health = 100;
  int blows = 0;
  for (const auto& life : all_of<cl::server::AgentLifeUpdated>(fight)) {
    if (life.agent_id != kWolf) continue;
    EXPECT_LT(life.current, wolf_health);
    wolf_health = life.current;
    ++blows;
  }
  EXPECT_EQ(wolf_health, 0U);
  EXPECT_GE(blows, 3);
  const auto numbers = all_of<cl::server::FloatingText>(fight);
  EXPECT_TRUE(std::ranges::any_of(numbers, [](const auto& n) { return n.position == kWolfWaits; }));
  EXPECT_TRUE(
      std::ranges::any_of(numbers, [](const auto& n) { return n.position == kBesideTheWolf; }));
  const auto bites = all_of<cl::server::DamagedBy>(fight);
  ASSERT_FALSE(bites.empty());
  EXPECT_EQ(bites.front().agent_id, kWolf);
  const auto player_life = all_of<cl::server::AgentLifeUpdated>(fight);
  EXPECT_TRUE(std::ranges::any_of(
      player_life, [](const auto& l) { return l.agent_id == AgentId{1001} && l.current < l.max; }));
  EXPECT_FALSE(all_of<cl::server::PlayerStatus>(fight).empty());

  // The death: gone, gold on its tile, the target lost, experience gained.
  const Messages end(std::ranges::find_if(fight,
                                          [](const auto& m) {
                                            const auto* r =
                                                std::get_if<cl::server::RemoveAgent>(&m);
                                            return r && r->agent_id == kWolf;
                                          }),
                     fight.end());
  const auto loot = first_of<cl::server::TileUpdated>(end);
  EXPECT_EQ(loot.position, kWolfWaits);
  ASSERT_TRUE(loot.items[1]);
  EXPECT_EQ(loot.items[1]->first, ItemId{ids::items::gold_coin});
  EXPECT_EQ(first_of<cl::server::TargetLost>(end).seq, 5U);
  EXPECT_FALSE(all_of<cl::server::ExperienceUpdated>(end).empty());
  EXPECT_EQ(first_of<cl::server::TextMessage>(play.send(cl::client::Look{kWolfWaits})).text,
            fmt::format("You see {} gold coins.", loot.items[1]->second));

  // It comes back at its round's start after a while.
  const auto back = all_of<cl::server::SpawnAgent>(play.beats(40));
  EXPECT_TRUE(std::ranges::any_of(back, [](const auto& s) {
    return s.agent_id == kWolf && s.position == Position{96, 97, 7};
  }));
}

TEST(GameSession, APlayerWhoDiesIsToldServedNoMoreAndEntersAgainWhole) {
  Play play;
  play.meet_the_wolf();
  play.send(cl::client::SetTarget{kWolf, 1});
  play.beats_until<cl::server::AgentLifeUpdated>(
      [](const auto& life) { return life.agent_id == kWolf; });
  play.send(cl::client::SetTarget{std::nullopt, 2});
  const Messages dying = play.beats_until<cl::server::PlayerDied>();
  EXPECT_EQ(all_of<cl::server::AgentLifeUpdated>(dying).back().current, 0U);

  // Dead: the world stops for him; pings are still answered.
  EXPECT_TRUE(play.beats(5).empty());
  EXPECT_TRUE(play.send(cl::client::MovePlayer{WalkingDirection::South}).empty());
  EXPECT_EQ(play.send(cl::client::Ping{}).size(), 1U);

  const auto again = first_of<cl::server::DescribePlayer>(play.enter());
  EXPECT_EQ(again.position, (Position{100, 100, 7}));
  EXPECT_EQ(again.health.current, again.health.max);
}

TEST(GameSession, SwiftFeetHastesThePlayerForAWhile) {
  Play play;
  const Messages cast = play.send(cast_at(3, AgentId{1001}));
  EXPECT_EQ(first_of<cl::server::AgentSpeedUpdated>(cast).speed, 330);
  EXPECT_NE(first_of<cl::server::PlayerStatus>(cast).status, 0U);
  const Messages later = play.beats(10);
  EXPECT_EQ(first_of<cl::server::AgentSpeedUpdated>(later).speed, 220);
  EXPECT_EQ(first_of<cl::server::PlayerStatus>(later).status, 0U);
}

TEST(GameSession, ABuyFillsTheOpenBackpackTakesItsCoinsAndWalkingAwayEndsTheTrade) {
  Play play;
  play.send(cl::client::UseItem{{kEquipment, kBackpackSlot, 0}, ItemId{ids::items::backpack}, 0});
  play.send(cl::client::Say{"trade", core::text::SayTarget{core::text::SayTarget::Local{}}});
  const Messages bought =
      play.send(cl::client::ShopBuy{ItemId{ids::items::flask}, ids::fluids::blue, 1});
  const auto pack = first_of<cl::server::UpdateContainer>(bought);
  ASSERT_GE(pack.items.size(), 2U);
  // The flask of water in front, then the coins less its price.
  EXPECT_EQ(pack.items[0], (std::pair{ItemId{ids::items::flask}, std::uint8_t{1}}));
  EXPECT_EQ(pack.items[1], (std::pair{ItemId{ids::items::gold_coin}, std::uint8_t{20}}));
  EXPECT_EQ(first_of<cl::server::Shop>(bought).money, 32U - 5U);
  EXPECT_FALSE(all_of<cl::server::PlayerCapacityUpdated>(bought).empty());

  // Out of the merchant's reach the trade closes, and he trades no more.
  Messages walked;
  for (int i = 0; i < 3; ++i) {
    auto step = play.send(cl::client::MovePlayer{WalkingDirection::West});
    walked.insert(walked.end(), step.begin(), step.end());
  }
  EXPECT_EQ(all_of<cl::server::ShopClosed>(walked).size(), 1U);
  EXPECT_TRUE(
      play.send(cl::client::ShopBuy{ItemId{ids::items::flask}, ids::fluids::blue, 1}).empty());
}

TEST(GameSession, TheLevelAndTheCapacityAgreeWherever) {
  Play play;
  const Messages entered = play.enter(2);
  const auto player = first_of<cl::server::DescribePlayer>(entered);
  const auto listed = [&] {
    const auto token = play.accounts().sign_in("demo@velmoran.test", "demo");
    const auto characters = play.accounts().characters(*token);
    for (const auto& c : *characters)
      if (c.id == 2) return c.level;
    return std::uint16_t{0};
  };
  EXPECT_EQ(player.level, listed());
  const auto skills = first_of<cl::server::PlayerSkills>(entered);
  for (const auto& [skill, progress] : skills.skills) {
    if (skill == game_ui::skills::types::SkillType::Level) {
      EXPECT_EQ(progress.level, player.level);
    }
  }

  // 25 coins out of the backpack: the capacity gains their weight from what entered.
  play.send(cl::client::UseItem{{kEquipment, kBackpackSlot, 0}, ItemId{ids::items::backpack}, 0});
  const Messages moved = play.send(cl::client::MoveItem{
      {kContainer, 1, 0}, ItemId{ids::items::gold_coin}, 25, 0, {101, 100, 7}});
  EXPECT_EQ(first_of<cl::server::PlayerCapacityUpdated>(moved).capacity, player.capacity + 250);

  // A level gained in the game is the character list's level afterwards.
  play.meet_the_wolf();
  play.send(cl::client::SetTarget{kWolf, 1});
  std::uint16_t level = player.level;
  for (const auto& s : all_of<cl::server::SkillUpdated>(
           play.beats_until<cl::server::RemoveAgent>(the_wolf_removed)))
    if (s.skill == game_ui::skills::types::SkillType::Level) level = s.progress.level;
  EXPECT_GT(level, player.level);
  EXPECT_EQ(listed(), level);
}

TEST(GameSession, LooksNameWhatIsThere) {
  Play play;
  play.send(cl::client::UseItem{{kEquipment, kBackpackSlot, 0}, ItemId{ids::items::backpack}, 0});
  const std::vector<std::pair<Position, std::string>> cases{
      {{100, 100, 7}, "You see yourself."},
      {{96, 97, 7}, "You see a wolf."},
      {{104, 102, 7}, "You see a sheltered wolf."},
      {{102, 106, 7}, "You see a pack leader."},
      {{103, 98, 7}, "You see Ulrik the Trader."},
      {{97, 102, 7}, "You see Old Bram."},
      {{103, 99, 7}, "You see a flask of water."},
      {{103, 97, 7}, "You see an empty flask."},
      {{101, 102, 7}, "You see 25 gold coins."},
      {{108, 96, 7}, "You see a wooden chest."},
      {{100, 101, 7}, "You see dirt."},
      {{96, 90, 7}, "You see water."},
      {{kContainer, 1, 0}, "You see 25 gold coins."},
      {{kEquipment, 8, 0}, "You see a pair of boots."},
  };
  for (const auto& [place, words] : cases) {
    const auto line = first_of<cl::server::TextMessage>(play.send(cl::client::Look{place}));
    EXPECT_EQ(line.text, words) << fmt::format("{},{},{}", place.x, place.y, place.z);
  }
}

TEST(GameSession, TheChestOpensFromBesideItAndClosesBehindThePlayer) {
  Play play;
  const cl::client::UseItem chest{{108, 96, 7}, ItemId{ids::items::chest}, 1};
  EXPECT_EQ(first_of<cl::server::TextMessage>(play.send(chest)).text, "You are too far away.");
  // Along the path, through the door and up beside the chest.
  using enum WalkingDirection;
  for (const auto d : {South, East, East, East, East, East, East, East, North, North, North, North})
    play.send(cl::client::MovePlayer{d});
  const auto opened = first_of<cl::server::OpenContainer>(play.send(chest));
  EXPECT_EQ(opened.title, "Wooden chest");
  EXPECT_FALSE(opened.items.empty());
  const Messages away = play.send(cl::client::MovePlayer{WalkingDirection::South});
  EXPECT_EQ(first_of<cl::server::ContainerClosed>(away).container_id, opened.container_id);
}

// What moves the numbers: walking moves none of them (experience, skills,
// mana, the stored level); a spell spends mana, which comes back a little
// every beat up to the full amount and then holds still.
TEST(GameSession, NumbersHoldStillWhileThePlayerOnlyWalks) {
  Play play;
  const auto player = first_of<cl::server::DescribePlayer>(play.enter(2));
  const auto stored = [&] {
    const auto token = play.accounts().sign_in("demo@velmoran.test", "demo");
    return (*play.accounts().characters(*token))[1];
  };
  const auto before = stored();
  Messages walked;
  using enum WalkingDirection;
  for (const auto d : {East, East, South, West, West, North}) {
    auto some = play.send(cl::client::MovePlayer{d});
    walked.insert(walked.end(), some.begin(), some.end());
    some = play.beats(2);
    walked.insert(walked.end(), some.begin(), some.end());
  }
  EXPECT_EQ(all_of<cl::server::PlayerWalkAck>(walked).size(), 6U);
  EXPECT_TRUE(all_of<cl::server::ExperienceUpdated>(walked).empty());
  EXPECT_TRUE(all_of<cl::server::SkillUpdated>(walked).empty());
  EXPECT_TRUE(all_of<cl::server::AgentManaUpdated>(walked).empty());
  EXPECT_EQ(stored().level, before.level);
  EXPECT_EQ(stored().experience, before.experience);

  const auto cast = play.send(cast_at(1, player.agent_id));
  const auto spent = first_of<cl::server::AgentManaUpdated>(cast);
  EXPECT_EQ(spent.agent_id, player.agent_id);
  EXPECT_EQ(spent.current, player.mana.current - 20);
  std::vector<std::uint32_t> mana;
  for (const auto& m : all_of<cl::server::AgentManaUpdated>(play.beats(20)))
    mana.push_back(m.current);
  EXPECT_EQ(mana, (std::vector<std::uint32_t>{73, 76, 79, 82, 85, 88, 90}));
}

TEST(GameSession, ASpellNeedsItsMana) {
  Play play;
  const auto player = first_of<cl::server::DescribePlayer>(play.enter());
  play.meet_the_wolf();
  // Swift Feet, Mend Wounds and Ember Bolt leave too little for Mend Wounds.
  std::vector<std::uint32_t> mana;
  for (const auto& cast :
       {cast_at(3, player.agent_id), cast_at(1, player.agent_id), cast_at(2, kWolf)}) {
    const auto answer = play.send(cast);
    EXPECT_EQ(all_of<cl::server::SpellCast>(answer).size(), 1U);
    mana.push_back(first_of<cl::server::AgentManaUpdated>(answer).current);
  }
  EXPECT_EQ(mana, (std::vector<std::uint32_t>{60, 40, 15}));
  const auto refused = play.send(cast_at(1, player.agent_id));
  EXPECT_EQ(first_of<cl::server::TextMessage>(refused).text, "You do not have enough mana.");
  EXPECT_TRUE(all_of<cl::server::SpellCast>(refused).empty());
  EXPECT_TRUE(all_of<cl::server::AgentManaUpdated>(refused).empty());
}

// Every effect is shown once, on its own tile: a spell's on the player, a
// blow's and a bolt's on the wolf they hit, a bite's on the player.
TEST(GameSession, EveryEffectShowsOnItsTile) {
  Play play;
  const auto player = first_of<cl::server::DescribePlayer>(play.enter());
  Messages shown = play.send(cast_at(1, player.agent_id));
  play.beats(2);
  auto more = play.send(cast_at(3, player.agent_id));
  shown.insert(shown.end(), more.begin(), more.end());
  play.meet_the_wolf();
  more = play.send(cast_at(2, kWolf));
  shown.insert(shown.end(), more.begin(), more.end());
  play.send(cl::client::SetTarget{kWolf, 4});
  more = play.beats_until<cl::server::AgentLifeUpdated>(
      [](const auto& life) { return life.agent_id == kWolf && life.current < 65; });
  shown.insert(shown.end(), more.begin(), more.end());

  std::set<std::pair<std::uint16_t, Position>> seen;
  for (const auto& effect : all_of<cl::server::ShowEffect>(shown)) {
    EXPECT_EQ(effect.delta, (std::vector<cl::PositionDelta>{{0, 0}}));
    seen.insert({effect.effect_id.value, effect.position});
  }
  EXPECT_EQ(seen, (std::set<std::pair<std::uint16_t, Position>>{
                      {ids::effects::heal_glow, player.position},
                      {ids::effects::spark, player.position},
                      {ids::effects::hit_burst, kWolfWaits},
                      {ids::effects::hit_burst, kBesideTheWolf}}));
}

// A kill posts its loot, the experience and the level reached, one line a
// beat, as status lines of the server.
TEST(GameSession, AKillPostsItsLootExperienceAndLevel) {
  Play play;
  play.enter(2);
  play.meet_the_wolf();
  play.send(cl::client::SetTarget{kWolf, 1});
  Messages fight = play.beats_until<cl::server::RemoveAgent>(the_wolf_removed);
  std::vector<std::string> posted;
  for (const auto& line : all_of<cl::server::TextMessage>(fight)) {
    EXPECT_EQ(line.message_type, core::text::TextMessageType::ServerMessage);
    posted.push_back(line.text);
  }
  EXPECT_EQ(posted.size(), 1U);
  for (int beat = 0; beat < 3; ++beat) {
    const auto lines = all_of<cl::server::TextMessage>(play.beats(1));
    EXPECT_LE(lines.size(), 1U);
    for (const auto& line : lines) posted.push_back(line.text);
  }
  EXPECT_EQ(posted,
            (std::vector<std::string>{"Loot of a wolf: 6 gold coins.", "You gained 120 experience.",
                                      "You advanced from Level 12 to Level 13."}));
}

// The bag laid on the ground takes what it holds along: no longer carried,
// opened from beside it, closed behind the player, and carried again once
// picked up.
TEST(GameSession, TheBagGoesOntoTheGroundWithItsContentsAndBack) {
  Play play;
  const auto player = first_of<cl::server::DescribePlayer>(play.enter());
  play.send(cl::client::UseItem{{kEquipment, kBackpackSlot, 0}, ItemId{ids::items::backpack}, 0});
  play.send(cl::client::UseItem{{kContainer, 1, 3}, ItemId{ids::items::backpack}, 0});
  const Position east{101, 100, 7};
  const Messages dropped =
      play.send(cl::client::MoveItem{{kContainer, 1, 3}, ItemId{ids::items::backpack}, 1, 0, east});
  const auto tile = first_of<cl::server::TileUpdated>(dropped);
  EXPECT_EQ(tile.position, east);
  EXPECT_TRUE(std::ranges::any_of(tile.items, [](const auto& item) {
    return item && item->first == ItemId{ids::items::backpack};
  }));
  EXPECT_EQ(first_of<cl::server::ContainerClosed>(dropped).container_id, kBag);
  const auto lighter = first_of<cl::server::PlayerCapacityUpdated>(dropped).capacity;
  EXPECT_GT(lighter, player.capacity);
  EXPECT_TRUE(all_of<cl::server::UpdateContainer>(dropped).size() == 1U);

  const auto opened = first_of<cl::server::OpenContainer>(
      play.send(cl::client::UseItem{east, ItemId{ids::items::backpack}, 1}));
  EXPECT_EQ(opened.container_id, kBag);
  EXPECT_EQ(opened.items.size(), 3U);
  EXPECT_FALSE(opened.has_parent);
  const Messages away = play.send(cl::client::MovePlayer{WalkingDirection::West});
  EXPECT_EQ(first_of<cl::server::ContainerClosed>(away).container_id, kBag);
  play.send(cl::client::MovePlayer{WalkingDirection::East});

  const Messages picked =
      play.send(cl::client::MoveItem{east, ItemId{ids::items::backpack}, 1, 1, {kContainer, 1, 0}});
  EXPECT_EQ(first_of<cl::server::PlayerCapacityUpdated>(picked).capacity, player.capacity);
  const auto reopened = first_of<cl::server::OpenContainer>(
      play.send(cl::client::UseItem{{kContainer, 1, 0}, ItemId{ids::items::backpack}, 0}));
  EXPECT_EQ(reopened.container_id, kBag);
  EXPECT_EQ(reopened.items.size(), 3U);
  EXPECT_TRUE(reopened.has_parent);
}

}  // namespace
