#include "tools/devserver/game/spell_book.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "tools/devserver/game/play.hpp"

namespace {

using devserver::game::play::SpellRule;

// A listed spell the cast rules do not know would be refused when cast.
TEST(DemoSpellList, ListsOnlySpellsThatCanBeCastInTheirGroup) {
  const auto list = devserver::game::demo_spell_list();
  ASSERT_FALSE(list.spells.empty());
  for (const auto& spell : list.spells) {
    SCOPED_TRACE(spell.id);
    const auto& rules = devserver::game::play::spell_rules();
    const auto rule = std::ranges::find(rules, spell.id, &SpellRule::id);
    ASSERT_NE(rule, rules.end());
    EXPECT_EQ(rule->group, spell.group);
    EXPECT_GE(spell.icon, 1);
    EXPECT_LE(spell.icon, 132);
  }
}

}  // namespace
