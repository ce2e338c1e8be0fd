// The items' plugin: the one place where the drawing of map items registers
// its resources, systems and observers with their schedules, order and
// conditions. Resources get their first values only when absent, so a test
// or an embedding may insert its own first.
#pragma once

#include <engine/app/plugin.hpp>

namespace items {

/// Registers the records and materials of map items, the redrawing of
/// changed tiles, the refresh and upload of the records, and the items'
/// session clean-up.
class ItemsPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace items
