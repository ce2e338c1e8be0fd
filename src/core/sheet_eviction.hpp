// Unloading sprite-sheet images that nothing has drawn for a while. Every
// drawing entity names the sheet group it uses; about once a second a sweep
// notes which loaded groups are in use and lets go of the image of any group
// idle for 300 s of real time, announcing it so that materials and atlases
// built on the image drop their handles too. The next `get_sheet` reloads it.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {
class World;
}

namespace core::sheet_eviction {

/// How long a loaded group may go unused before its image is unloaded.
inline constexpr std::chrono::seconds kIdleLimit{300};

/// Marks an entity that draws from a sheet group.
struct SheetUser {
  std::string group;
};

/// When each loaded group was last seen in use (or first seen loaded), on the
/// real-time clock. Kept for the whole run, across game sessions.
struct SheetEviction {
  std::unordered_map<std::string, std::chrono::nanoseconds> last_use;
};

/// Triggered for each group whose image was unloaded.
struct SheetEvicted {
  std::string group;
  std::string sheet_name;
};

/// The groups of `last_use` that are not in use and have been idle for at
/// least `kIdleLimit` at `now`, sorted by name. An entry later than `now` is
/// never stale.
std::vector<std::string> stale_groups(
    const std::unordered_map<std::string, std::chrono::nanoseconds>& last_use,
    const std::unordered_set<std::string>& in_use, std::chrono::nanoseconds now);

/// Notes the use of every loaded group, unloads the stale ones and queues one
/// `SheetEvicted` per image actually let go. Does nothing without the sprite
/// model.
void sweep_sheets(engine::World& world);

}  // namespace core::sheet_eviction
