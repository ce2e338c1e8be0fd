// Plugins: the unit in which a feature registers its resources, messages,
// observers, states and systems. Each plugin type builds at most once per
// app; plugins may add other plugins from `build`.
#pragma once

namespace engine {

class App;

/// Base of every plugin. `build` runs once, when the plugin is added.
class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual void build(App& app) = 0;
};

}  // namespace engine
