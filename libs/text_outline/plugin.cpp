/*
 * Hands two free functions to two resources of the app's world; build itself runs neither.
 */
#include <text_outline/plugin.hpp>

#include <engine/app/app.hpp>
#include <engine/render/extensions.hpp>
#include <engine/ui/draw_list.hpp>
#include <text_outline/extract.hpp>

namespace text_outline {

void TextOutlinePlugin::build(engine::App& app) {
  engine::World& world = app.world();
  world.init_resource<engine::render::RenderExtensions>().add_extract_step("text_outline::text2d",
                                                                           extract_text2d_outlines);
  // Unlike the step above, which queries the world for its texts, this hook is given one text node
  // per call.
  world.init_resource<engine::ui::UiTextHooks>().add(extract_ui_text_outlines);
}

}  // namespace text_outline
