#include "player/movement.hpp"

#include <vector>

namespace player::movement {

void MovementQueue::replace_with_path(const std::vector<WalkingDirection>& path) {
  queue.clear();
  for (const auto direction : path) queue.push_back(Movement{Movement::Walk{direction}});
}

}  // namespace player::movement
