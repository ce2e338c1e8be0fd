// The client's entry point: builds the app and hands it to the frame loop.
// Command-line arguments are not read, and the loop's exit code is not
// passed on: the process ends normally once the window is closed.
#include <engine/app/app.hpp>

#include "client_app.hpp"

int main() {
  engine::App app;
  client_app::build_client_app(app);
  static_cast<void>(app.run());
  return 0;
}
