// The values that server messages carry beyond the protocol's basic types:
// points, skill progress, the tile groups of a step, channels, spells and a
// merchant's wares, each with its fields in wire order and its text form for
// transcripts and log lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/protocol/forms.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::protocol {

/// Current and maximum hit or mana points.
struct Points {
  std::uint32_t current = 0;
  std::uint32_t max = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("current", s.current);
    f("max", s.max);
  }
  friend constexpr bool operator==(const Points&, const Points&) = default;
};

struct SkillProgress {
  std::uint16_t level = 0;
  /// Progress to the next level in hundredths of a percent.
  std::uint16_t percent_bp = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("level", s.level);
    f("percent_bp", s.percent_bp);
  }
  friend constexpr bool operator==(const SkillProgress&, const SkillProgress&) = default;
};

/// The tiles that came into view on one floor after a step.
struct FloorTiles {
  std::uint8_t floor = 0;
  std::vector<Tile> tiles;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("floor", s.floor);
    f("tiles", s.tiles, as::counted<std::uint8_t>);
  }
  friend bool operator==(const FloorTiles&, const FloorTiles&) = default;
};

struct Channel {
  std::uint16_t id = 0;
  std::string name;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("id", s.id);
    f("name", s.name);
  }
  friend bool operator==(const Channel&, const Channel&) = default;
};

struct SkillEntry {
  Skill skill = Skill::Level;
  SkillProgress progress;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("skill", s.skill);
    f("progress", s.progress);
  }
  friend bool operator==(const SkillEntry&, const SkillEntry&) = default;
};

struct Spell {
  std::uint16_t id = 0;
  std::string name;
  std::string words;
  std::uint16_t level = 0;
  std::uint16_t icon = 0;
  bool aimable = false;
  SpellGroup group = SpellGroup::Attack;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("id", s.id);
    f("name", s.name);
    f("words", s.words);
    f("level", s.level);
    f("icon", s.icon);
    f("aimable", s.aimable);
    f("group", s.group);
  }
  friend bool operator==(const Spell&, const Spell&) = default;
};

struct ShopOffer {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  std::uint32_t weight = 0;
  std::uint32_t buy = 0;
  std::uint32_t sell = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("item_id", s.item_id);
    f("subtype", s.subtype);
    f("weight", s.weight);
    f("buy", s.buy);
    f("sell", s.sell);
  }
  friend constexpr bool operator==(const ShopOffer&, const ShopOffer&) = default;
};

struct ShopGoods {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  std::uint16_t count = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("item_id", s.item_id);
    f("subtype", s.subtype);
    f("count", s.count);
  }
  friend constexpr bool operator==(const ShopGoods&, const ShopGoods&) = default;
};

/// A tile offset of an effect.
using Delta = std::pair<std::int8_t, std::int8_t>;

void append_value(std::string& out, const Points& p);
void append_value(std::string& out, const SkillProgress& p);
void append_value(std::string& out, const FloorTiles& f);
void append_value(std::string& out, const Channel& c);
void append_value(std::string& out, const SkillEntry& s);
void append_value(std::string& out, const Spell& s);
void append_value(std::string& out, const ShopOffer& o);
void append_value(std::string& out, const ShopGoods& g);

}  // namespace devserver::protocol
