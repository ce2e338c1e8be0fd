// The one way the engine stops the program on a programming error (a plugin
// added twice, a schedule cycle, a missing required resource): log at error
// level, print the report to stderr, exit non-zero.
#pragma once

#include <string_view>

namespace engine {

/// Logs `message` at error level under the "engine" target, prints it to
/// stderr and exits with status 101.
[[noreturn]] void fatal(std::string_view message);

}  // namespace engine
