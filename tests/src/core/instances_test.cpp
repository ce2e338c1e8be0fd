/*
 * Pins down how a record manager hands out slots, takes them back and tracks whether its records
 * changed. Most tests drive a manager through allocate, update and release, then read the slot
 * index, the dirty flag or the packed bytes. A slot carries its owner as well as its index, so one
 * from a replaced manager is refused even when the index matches. The last test ties slots to
 * entities in a world, where an observer gives a slot back when its component is removed.
 */
#include "core/instances.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>

namespace {

using core::instances::InstanceManager;
using core::instances::InstanceSlot;

struct Record {
  float x = 0;
  std::uint32_t sprite = 0;
  // The float is compared by value, so a record holding NaN differs even from its own copy; the
  // update test relies on this.
  friend bool operator==(const Record&, const Record&) = default;
};

TEST(InstanceManager, FirstSlotIsZeroAndDirty) {
  InstanceManager<Record> m;
  EXPECT_FALSE(m.dirty());
  EXPECT_EQ(m.allocate().index, 0U);
  EXPECT_TRUE(m.dirty());
}

TEST(InstanceManager, FreedSlotsAreReusedLastInFirstOut) {
  InstanceManager<Record> m;
  std::vector<InstanceSlot> slots;
  for (int i = 0; i < 5; ++i) slots.push_back(m.allocate());
  // Slots 0 to 4 are taken. Freeing 1 and then 3 leaves 3 on top of the free list, so the next
  // allocations give 3, then 1, and the third finds the list empty and grows the records to six.
  m.release(slots[1]);
  m.release(slots[3]);
  EXPECT_EQ(m.allocate().index, 3U);
  EXPECT_EQ(m.allocate().index, 1U);
  EXPECT_EQ(m.allocate().index, 5U);
  EXPECT_EQ(m.records().size(), 6U);
}

TEST(InstanceManager, ReleaseKeepsTheRecordAndReuseZeroesIt) {
  InstanceManager<Record> m;
  auto slot = m.allocate();
  m.update(slot, {1.5F, 7});
  m.clear_dirty();

  // A release leaves the flag down and the bytes in place, yet get refuses the slot. Zeroing waits
  // for the next allocate, which raises the flag again.
  m.release(slot);
  EXPECT_FALSE(m.dirty());
  EXPECT_EQ(m.records()[0], (Record{1.5F, 7}));
  EXPECT_EQ(m.get(slot), nullptr);

  auto again = m.allocate();
  EXPECT_EQ(again.index, slot.index);
  EXPECT_TRUE(m.dirty());
  EXPECT_EQ(*m.get(again), Record{});
}

TEST(InstanceManager, UpdateMarksDirtyOnlyOnChange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Record before;
    Record after;
    bool dirty;
  };
  const Case cases[] = {
      {"same values", {1, 2}, {1, 2}, false},
      {"new sprite", {1, 2}, {1, 3}, true},
      {"NaN never equals itself", {nan, 2}, {nan, 2}, true},
  };
  for (const auto& c : cases) {
    InstanceManager<Record> m;
    auto slot = m.allocate();
    *m.get(slot) = c.before;
    // The allocation already raised the flag, so it is lowered here to make the result depend on
    // update alone.
    m.clear_dirty();
    m.update(slot, c.after);
    EXPECT_EQ(m.dirty(), c.dirty) << c.name;
  }
}

TEST(InstanceManager, SlotsItDoesNotHoldAreIgnored) {
  InstanceManager<Record> old;
  auto stale = old.allocate();

  InstanceManager<Record> m;  // as after a session reset
  auto held = m.allocate();
  // Both managers start at index 0, so the stale slot differs from the held one by its owner
  // alone.
  ASSERT_EQ(held.index, stale.index);
  m.update(held, {2, 2});
  m.clear_dirty();

  struct Case {
    const char* name;
    InstanceSlot slot;
  };
  const Case cases[] = {
      {"from the replaced manager", stale},
      {"never handed out", {99, held.owner}},
      {"index at the 32-bit limit", {std::numeric_limits<std::uint32_t>::max(), held.owner}},
  };
  for (const auto& c : cases) {
    m.release(c.slot);
    m.update(c.slot, {9, 9});
    EXPECT_EQ(m.get(c.slot), nullptr) << c.name;
    EXPECT_TRUE(m.holds(held)) << c.name;
    EXPECT_EQ(*m.get(held), (Record{2, 2})) << c.name;
  }
  EXPECT_FALSE(m.dirty());

  m.release(held);
  m.release(held);  // a second release must not put the slot on the free list twice
  // Were index 0 listed twice, two holders would share one record. The second allocation finds the
  // list empty and grows to 1 instead.
  EXPECT_EQ(m.allocate().index, 0U);
  EXPECT_EQ(m.allocate().index, 1U);
}

TEST(InstanceManager, ResetStartsOverAtSlotZero) {
  InstanceManager<Record> m;
  m.allocate();
  m.allocate();
  m = InstanceManager<Record>{};
  EXPECT_FALSE(m.dirty());
  EXPECT_TRUE(m.records().empty());
  EXPECT_EQ(m.allocate().index, 0U);
}

TEST(InstanceManager, PacksRecordsIntoZeroFilledEntries) {
  InstanceManager<Record> m;
  // With no slots taken, pack still yields one zeroed entry rather than an empty buffer.
  auto empty = m.pack<32>();
  EXPECT_EQ(empty, std::vector<std::byte>(32));

  auto a = m.allocate();
  auto b = m.allocate();
  m.update(a, {1.0F, 0x01020304});
  m.update(b, {0.0F, 0xAABBCCDD});
  auto bytes = m.pack<32>();
  ASSERT_EQ(bytes.size(), 64U);
  Record second{};
  // Entries lie 32 bytes apart whatever the record's size, so the second record starts at byte 32.
  std::memcpy(&second, bytes.data() + 32, sizeof(Record));
  EXPECT_EQ(second, (Record{0.0F, 0xAABBCCDD}));
  for (std::size_t i = sizeof(Record); i < 32; ++i) EXPECT_EQ(bytes[i], std::byte{0}) << i;
}

// A drawn thing holding its slot; losing the component gives the slot back,
// as the drawing subsystems do.
struct Drawn {
  InstanceSlot slot;
};

void release_on_removal(engine::World& world, engine::On<engine::OnRemove<Drawn>>& on) {
  if (const auto* drawn = world.get<Drawn>(on.target())) {
    world.res_mut<InstanceManager<Record>>().bypass().release(drawn->slot);
  }
}

engine::Entity spawn_drawn(engine::World& world, std::uint32_t sprite) {
  auto& manager = world.res_mut<InstanceManager<Record>>().edit();
  // The record is filled in before the entity exists, so the component is spawned with a slot that
  // is already held.
  const auto slot = manager.allocate();
  manager.update(slot, Record{0, sprite});
  return world.spawn(Drawn{slot});
}

TEST(InstanceManager, ReleasesAfterASessionResetNeverReachTheNewManager) {
  // A clean-up replaces the manager and despawns the drawn things; either
  // order must leave the next session a clean manager.
  for (const bool reset_first : {true, false}) {
    engine::World world;
    world.insert_resource(InstanceManager<Record>{});
    world.add_observer<engine::OnRemove<Drawn>>(release_on_removal);
    std::vector<engine::Entity> drawn;
    for (std::uint32_t i = 0; i < 3; ++i) drawn.push_back(spawn_drawn(world, 10 + i));

    auto& commands = world.commands();
    if (reset_first) commands.insert_resource(InstanceManager<Record>{});
    for (auto e : drawn) commands.despawn(e);
    if (!reset_first) commands.insert_resource(InstanceManager<Record>{});
    // The queued commands run here in order. With the reset first, the three releases reach the
    // new manager carrying the old owner; accepting them would make the next allocation give 2
    // instead of 0.
    world.flush();

    const auto& fresh = world.res<InstanceManager<Record>>();
    EXPECT_TRUE(fresh.records().empty()) << reset_first;
    EXPECT_FALSE(fresh.dirty()) << reset_first;

    // The next session starts at slot 0 and recycles only its own slots.
    const auto a = spawn_drawn(world, 20);
    const auto b = spawn_drawn(world, 21);
    EXPECT_EQ(world.get<Drawn>(a)->slot.index, 0U) << reset_first;
    EXPECT_EQ(world.get<Drawn>(b)->slot.index, 1U) << reset_first;
    // The observer returns slot 0 during this despawn, so the next spawn takes it and the record
    // count stays at two.
    world.despawn(a);
    const auto c = spawn_drawn(world, 22);
    EXPECT_EQ(world.get<Drawn>(c)->slot.index, 0U) << reset_first;
    EXPECT_EQ(world.res<InstanceManager<Record>>().records().size(), 2U) << reset_first;
  }
}

}  // namespace
