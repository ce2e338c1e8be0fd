// Asking the app to stop. Any system or observer sends `AppExit` as a
// message; the app's run loop finishes the frame and returns the code of the
// first request it reads.
#pragma once

namespace engine {

/// Message asking the app to exit with `code` (0: success).
struct AppExit {
  int code = 0;
};

}  // namespace engine
