/*
 * Appends the text form of each compound server value to the caller's string, leaving what is
 * already there. Flat values are formatted in one call, while those holding texts, lists or other
 * values write their punctuation themselves and pass the inner parts to further append_value
 * overloads.
 */
#include "tools/devserver/protocol/server_values.hpp"

#include <fmt/format.h>

#include "tools/devserver/protocol/text_form.hpp"

namespace devserver::protocol {

void append_value(std::string& out, const Points& p) {
  out += fmt::format("Points {{ current: {}, max: {} }}", p.current, p.max);
}

void append_value(std::string& out, const SkillProgress& p) {
  out += fmt::format("SkillProgress {{ level: {}, percent_bp: {} }}", p.level, p.percent_bp);
}

void append_value(std::string& out, const FloorTiles& f) {
  // Doubled braces are fmt's escape for a literal one; the closing brace below is plain because it
  // doesn't pass through fmt.
  out += fmt::format("FloorTiles {{ floor: {}, tiles: ", f.floor);
  append_value(out, f.tiles);
  out += " }";
}

void append_value(std::string& out, const Channel& c) {
  out += fmt::format("({}, ", c.id);
  // The text overload adds the quotes and escapes, giving for example (3, "Trade").
  append_value(out, std::string_view(c.name));
  out += ')';
}

void append_value(std::string& out, const SkillEntry& s) {
  out += '(';
  append_value(out, s.skill);
  out += ", ";
  append_value(out, s.progress);
  out += ')';
}

void append_value(std::string& out, const Spell& s) {
  out += fmt::format("Spell {{ id: {}, name: ", s.id);
  append_value(out, std::string_view(s.name));
  out += ", words: ";
  append_value(out, std::string_view(s.words));
  out += fmt::format(", level: {}, icon: {}, aimable: {}, group: {} }}", s.level, s.icon, s.aimable,
                     name_of(s.group));
}

void append_value(std::string& out, const ShopOffer& o) {
  out += fmt::format("ShopOffer {{ item_id: {}, subtype: {}, weight: {}, buy: {}, sell: {} }}",
                     o.item_id, o.subtype, o.weight, o.buy, o.sell);
}

void append_value(std::string& out, const ShopGoods& g) {
  out += fmt::format("ShopGoods {{ item_id: {}, subtype: {}, count: {} }}", g.item_id, g.subtype,
                     g.count);
}

}  // namespace devserver::protocol
