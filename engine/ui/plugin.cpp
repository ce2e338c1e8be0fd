/*
 * Wires the UI into the app: resources first, then the systems of PreUpdate and PostUpdate, then
 * the widgets' observers. Picking fires the pointer events that those observers handle, so slider
 * and scrollbar changes are made before PostUpdate places the thumbs and runs the layout. The draw
 * list is built last, from the finished layout.
 */
#include <engine/ui/plugin.hpp>

#include <memory>

#include <engine/app/app.hpp>
#include <engine/ui/draw_list.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/layout_system.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/picking.hpp>
#include <engine/ui/scrollbar.hpp>
#include <engine/ui/slider.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>
#include <engine/window/clipboard.hpp>
#include <engine/window/plugin.hpp>

namespace engine::ui {

void sync_ui_viewport(World& world) {
  const auto* window = world.resource<PrimaryWindow>();
  auto viewport = world.resource_mut<UiViewport>();
  // Without a window the viewport keeps its last value, or the defaults of `UiViewport`.
  if (!window || !viewport) return;
  viewport.set_if_neq(
      UiViewport{{window->width, window->height}, static_cast<float>(window->scale_factor)});
}

void UiPlugin::build(App& app) {
  World& world = app.world();
  world.init_resource<UiViewport>();
  world.init_resource<UiStack>();
  world.init_resource<UiDrawList>();
  world.init_resource<InputFocus>();
  world.init_resource<Clipboard>();
  const UiFonts& fonts = world.init_resource<UiFonts>();
  // A measurer the app inserted earlier is kept. The fonts must be initialized before this, since
  // the default measurer is built on them.
  if (!world.has_resource<UiTextMeasurer>()) {
    world.insert_resource(UiTextMeasurer{std::make_shared<FontMeasurer>(fonts)});
  }
  app.add_message<TextInputSubmit>();

  app.configure_sets(PreUpdate, SetConfig(UiSet::Picking).after(InputSet::Receive));
  app.configure_sets(PreUpdate, SetConfig(UiSet::Input).after(UiSet::Picking));
  // The order matters: picking multiplies the cursor by the viewport's scale factor, so the
  // viewport is brought up to date first, and focus on dead entities is dropped before a press can
  // set a new one.
  app.add_systems(PreUpdate, chain(system<&sync_ui_viewport>(), system<&drop_dead_focus>(),
                                   SystemConfigs(UiPickingSystem{}).named("ui::pick"))
                                 .in_set(UiSet::Picking));
  app.add_systems(PreUpdate, system<&edit_text_inputs>().in_set(UiSet::Input));

  app.configure_sets(PostUpdate, SetConfig(UiSet::Content).before(EngineSet::UiLayout));
  app.configure_sets(PostUpdate, SetConfig(UiSet::Draw).after(EngineSet::UiLayout));
  app.add_systems(PostUpdate,
                  group(system<&apply_text_input_actions>(), system<&place_scrollbar_thumbs>())
                      .in_set(UiSet::Content));
  app.add_systems(PostUpdate,
                  SystemConfigs(UiLayoutSystem{}).named("ui::layout").in_set(EngineSet::UiLayout));
  // Scrolling the text fields comes first, so the draw list built after it can include the result
  // in the same frame.
  app.add_systems(PostUpdate, chain(system<&scroll_text_inputs>(),
                                    SystemConfigs(UiDrawListSystem{}).named("ui::draw_list"))
                                  .in_set(UiSet::Draw));

  // The order between press, drag start, drag and drag end comes from how picking fires them, not
  // from the order of these lines.
  app.add_observer<Pointer<Press>>(on_press_focus_text_input);
  app.add_observer<Pointer<Press>>(on_slider_press);
  app.add_observer<Pointer<DragStart>>(on_slider_drag_start);
  app.add_observer<Pointer<Drag>>(on_slider_drag);
  app.add_observer<Pointer<DragEnd>>(on_slider_drag_end);
  app.add_observer<Pointer<DragStart>>(on_scrollbar_drag_start);
  app.add_observer<Pointer<Drag>>(on_scrollbar_drag);
  app.add_observer<Pointer<DragEnd>>(on_scrollbar_drag_end);
}

}  // namespace engine::ui
