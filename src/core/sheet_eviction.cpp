#include "core/sheet_eviction.hpp"

#include <algorithm>

#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

#include "core/sprite.hpp"

namespace core::sheet_eviction {

std::vector<std::string> stale_groups(
    const std::unordered_map<std::string, std::chrono::nanoseconds>& last_use,
    const std::unordered_set<std::string>& in_use, std::chrono::nanoseconds now) {
  std::vector<std::string> out;
  for (const auto& [group, seen] : last_use) {
    if (in_use.contains(group) || seen > now) continue;
    if (now - seen >= kIdleLimit) out.push_back(group);
  }
  // Map order is arbitrary; a sorted list keeps the announcements repeatable.
  std::ranges::sort(out);
  return out;
}

void sweep_sheets(engine::World& world) {
  auto appearances = world.resource_mut<sprite::Appearances>();
  const auto* time = world.resource<engine::Time>();
  if (!appearances || time == nullptr) return;
  const auto now = time->real_elapsed();

  std::unordered_set<std::string> in_use;
  for (auto [user] : world.query<const SheetUser>()) in_use.insert(user.group);

  auto& last_use = world.init_resource<SheetEviction>().last_use;
  // The sheets' maps never change, only their slots: no change mark.
  auto& sheets = appearances.bypass().sheets;
  for (const auto& [group, sheet] : sheets) {
    if (!sheet.has_texture()) continue;
    if (in_use.contains(group)) {
      last_use[group] = now;
    } else {
      last_use.try_emplace(group, now);
    }
  }

  for (const auto& group : stale_groups(last_use, in_use, now)) {
    last_use.erase(group);
    auto it = sheets.find(group);
    if (it == sheets.end()) continue;
    // The handle is dropped here; the image goes once the materials and
    // atlases the event reaches have dropped theirs.
    if (it->second.take_texture()) {
      world.commands().trigger(SheetEvicted{group, it->second.sheet_name()});
    }
  }
}

}  // namespace core::sheet_eviction
