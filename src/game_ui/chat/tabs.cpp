/*
 * Draws the tab strip and keeps it in step with the model. Opening or closing a tab only marks the
 * strip stale; the next run of rebuild_stale_tab_strip replaces the tabs once, however many
 * changed. Activation and new lines restyle the tabs that exist. A click changes nothing here
 * directly: it triggers an event, the model records it, and the result comes back through these
 * observers. RevealActiveTab then scrolls the row until the active tab is in view.
 */
#include "game_ui/chat/tabs.hpp"

#include <algorithm>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>
#include <text_outline/component.hpp>

#include "game_ui/chat/channels_dialog.hpp"
#include "game_ui/style.hpp"

namespace game_ui::chat::tabs {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;
using state::ChannelKey;
using state::ChatState;

using Click = engine::ui::Pointer<engine::ui::Click>;

/// Light top, bottom and left, dark right.
constexpr engine::ui::BorderColor tab_edges() {
  return {.top = style::kLightBevel,
          .right = style::kDarkBevel,
          .bottom = style::kLightBevel,
          .left = style::kLightBevel};
}

// The background is an absolute child, so it takes no room in the layout and the text is centred
// as if alone. The caller attaches the click.
UiTree button(const char* text, const assets::GameUiAssets& ui) {
  return node({.bottom = px(-2),
               .width = px(18),
               .height = px(18),
               .border = {.left = px(1), .right = px(1), .top = px(1), .bottom = px(0)},
               .justify_content = JustifyContent::Center,
               .align_items = AlignItems::Center},
              Interaction::None,
              BorderColor{.top = style::kLightBevel,
                          .right = style::kDarkBevel,
                          .bottom = engine::Color::transparent(),
                          .left = style::kLightBevel})
      .children(
          node({.position_type = PositionType::Absolute, .width = pct(100), .height = pct(100)},
               UiImage{.image = ui.background_light, .mode = ImageMode::Tile}),
          node({}, UiText{.text = text,
                          .size = 13,
                          .weight = engine::text::FontWeight::Normal,
                          .color = style::kBrightText}));
}

// Three nested nodes: the outer one has the border, the click and the stacking order, its only
// child the background image, and the innermost the title. restyle_tab relies on the background
// being the first child. The key sits on both the outer node and the title, so each can be found
// by a query of its own.
UiTree tab(state::ChannelKind kind, std::uint16_t id, const std::string& name, bool is_active,
           bool is_unread, const assets::GameUiAssets& ui) {
  const ChannelKey key{kind, id};
  const engine::Color colour =
      is_active ? kActiveTitle : (is_unread ? kUnreadTitle : kInactiveTitle);
  // The active tab has no bottom border and lies above its neighbours, so it appears joined to the
  // list. Tabs share the row's width, each up to 90 pixels.
  return node({.height = px(22),
               .max_width = px(90),
               .border =
                   {.left = px(2), .right = px(2), .top = px(2), .bottom = px(is_active ? 0 : 2)},
               .flex_grow = 1,
               .flex_shrink = 1},
              ChannelTab{key}, Interaction::None, tab_edges(), ZIndex{is_active ? 1 : 0})
      .observe<Click>([key](World& world, engine::On<Click>&) {
        // Activating the shown tab again would pin its list and pull a player who is reading older
        // lines back to the end.
        if (!(world.res<ChatState>().active == key))
          world.commands().trigger(events::ActivateChannel{key});
      })
      .children(
          node(
              {.width = pct(100), .height = pct(100), .padding = Edges::all(px(2)), .flex_grow = 1},
              UiImage{.image = is_active ? ui.background_light : ui.background_dark,
                      .mode = ImageMode::Tile})
              .children(node({.height = pct(100), .flex_grow = 1}, ChannelTabTitle{key},
                             UiText{.text = name,
                                    .font = ui.font_bold,
                                    .size = 10,
                                    .weight = engine::text::FontWeight::Bold,
                                    .color = colour,
                                    .justify = engine::text::Justify::Center,
                                    .wrap = engine::ui::TextWrap::Word},
                             text_outline::TextOutline{1.0f, engine::Color::black()})));
}

void restyle_tab(World& world, Entity tab, bool active, const assets::GameUiAssets& ui) {
  if (auto node = world.get_mut<Node>(tab)) {
    const engine::ui::Length bottom = px(active ? 0 : 2);
    // Written only when different, so that a tab whose border stays the same is not marked as
    // changed.
    if (node->style.border.bottom != bottom) node.edit().style.border.bottom = bottom;
  }
  world.commands().insert(tab, engine::ui::ZIndex{active ? 1 : 0});
  const auto* children = world.children(tab);
  if (children == nullptr || children->empty()) return;
  // Child 0 is the background node made by tab(); putting another child before it would break the
  // swap.
  if (auto image = world.get_mut<UiImage>((*children)[0]))
    image.edit().image = active ? ui.background_light : ui.background_dark;
}

}  // namespace

Entity spawn_tab_entity(engine::Commands& commands, state::ChannelKind kind, std::uint16_t id,
                        const std::string& name, bool is_active, bool is_unread,
                        const assets::GameUiAssets& ui) {
  return spawn(commands, tab(kind, id, name, is_active, is_unread, ui));
}

void rebuild_tab_strip(World& world) {
  const Entity row = panel::find_node<panel::TabsRow>(world);
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (row.is_null() || ui == nullptr) return;
  auto& commands = world.commands();
  // The old tabs are found by their marker and removed before the new ones are attached. The new
  // tabs are new entities, which makes RevealActiveTab bring the active one into view again.
  for (auto [tab] : world.query<Entity>(engine::With<ChannelTab>{})) commands.despawn(tab);
  const auto& chat = world.res<ChatState>();
  std::vector<UiTree> tabs;
  // The trees are made in the order of chat.channels, so the strip shows the model's order.
  // Colours come from the stored unread flags, as nothing is carried over from the old nodes.
  for (const state::Channel& channel : chat.channels) {
    const ChannelKey key = channel.config.key;
    tabs.push_back(
        tab(key.kind, key.id, channel.config.name, key == chat.active, channel.unread, *ui));
  }
  spawn(commands, existing(row).children(std::move(tabs)));
}

void add_channel_buttons(Entity buttons, engine::Commands& commands, const ChatState& chat,
                         const assets::GameUiAssets& ui) {
  // This runs on each activation, so without clearing first the buttons would pile up.
  commands.despawn_children(buttons);
  UiTree strip = existing(buttons);
  const state::Channel* active = chat.find(chat.active);
  if (active != nullptr && active->config.closable) {
    // The key is copied into the handler, which runs long after this call. The button closes the
    // tab that was active when it was built, and each activation builds it anew.
    const ChannelKey key = chat.active;
    strip.add(button("\xC3\x97", ui).observe<Click>([key](World& world, engine::On<Click>&) {
      world.commands().trigger(events::CloseChannel{key});
    }));
  }
  strip.add(button("+", ui).observe<Click>([](World& world, engine::On<Click>&) {
    world.commands().trigger(channels_dialog::OpenChannelsDialog{});
  }));
  spawn(commands, std::move(strip));
}

void rebuild_tabs_on_open(World& world, engine::On<events::ChannelOpenedUi>&) {
  // Only a flag is set, so five tabs opened in one frame cost one rebuild instead of five.
  world.init_resource<TabStripStale>().value = true;
}

void rebuild_tabs_on_close(World& world, engine::On<events::ChannelClosedUi>&) {
  world.init_resource<TabStripStale>().value = true;
}

void rebuild_stale_tab_strip(World& world) {
  auto* stale = world.resource<TabStripStale>();
  // The resource first appears when a tab is opened or closed; until then there is nothing to
  // rebuild.
  if (stale == nullptr || !stale->value) return;
  world.res_mut<TabStripStale>().bypass().value = false;
  rebuild_tab_strip(world);
}

void restyle_tabs_on_activate(World& world, engine::On<events::ActivateChannel>& on) {
  const Entity buttons = panel::find_node<panel::ChannelButtons>(world);
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (buttons.is_null() || ui == nullptr) return;
  const ChannelKey key = on->key;
  // The tabs are collected first because restyle_tab reads and writes the same world, which should
  // not happen while the query is being walked.
  std::vector<std::pair<Entity, bool>> tabs;
  for (auto [tab, channel] : world.query<Entity, const ChannelTab>())
    tabs.emplace_back(tab, channel.key == key);
  for (const auto& [tab, active] : tabs) restyle_tab(world, tab, active, *ui);
  for (auto [text, title] : world.query<UiText, const ChannelTabTitle>()) {
    const engine::Color colour = title.key == key ? kActiveTitle : kInactiveTitle;
    if (text->color != colour) text.edit().color = colour;
  }
  // Reads the active tab from the model, which has recorded the activation by now, and so decides
  // whether a close button is shown.
  add_channel_buttons(buttons, world.commands(), world.res<ChatState>(), *ui);
}

void scroll_tab_strip(World& world, engine::On<Pointer<Scroll>>& on) {
  const Entity row = on.target();
  if (!world.has<panel::TabsRow>(row)) return;
  // Keeps the wheel from also acting on nodes further up once the row has taken it.
  on.stop_propagation();
  const auto* computed = world.get<ComputedNode>(row);
  auto node = world.get_mut<Node>(row);
  if (computed == nullptr || !node) return;
  // Computed sizes are in physical pixels and scroll_position in logical ones, hence the factor.
  // Content of 900 in a row of 600 at a factor of 0.5 leaves 150 to scroll. The result is negative
  // when the tabs do not fill the row.
  const float max =
      (computed->content_size.width - computed->size.width) * computed->inverse_scale_factor;
  const auto& wheel = on.event().event;
  // A wheel turned away from the player (or a touchpad swiped left) shows
  // the tabs further left, as for the list below.
  const float amount = wheel.x != 0 ? wheel.x : wheel.y;
  // The sign is turned because a positive wheel value has to lower the scroll position. Lines are
  // converted to pixels, while pixel amounts are used as they come.
  const float delta = wheel.unit == engine::MouseScrollUnit::Line ? -amount * kWheelLine : -amount;
  const float s = node->scroll_position.x + delta;
  // Keeps the position between 0 and max. With max 150, a move from 145 by 12 gives 157 and stops
  // at 150. With a negative max the result is 0, a case std::clamp does not allow.
  const float next = s <= 0 ? 0 : (s >= max ? std::max(0.0f, max) : s);
  if (next != node->scroll_position.x) node.edit().scroll_position.x = next;
}

void RevealActiveTab::operator()(World& world) {
  const Entity row = panel::find_node<panel::TabsRow>(world);
  const auto* chat = world.resource<ChatState>();
  if (row.is_null() || chat == nullptr) return;
  Entity tab = Entity::null();
  for (auto [e, channel] : world.query<Entity, const ChannelTab>())
    if (channel.key == chat->active) tab = e;
  // The entity is remembered, not the key. The strip is therefore left where the player scrolls it
  // until another tab becomes active or a rebuild gives the active tab a new entity.
  if (tab.is_null() || tab == revealed) return;
  const auto* strip = world.get<ComputedNode>(row);
  const auto* shown = world.get<ComputedNode>(tab);
  // A tab spawned this frame has no place yet: wait for its layout.
  if (strip == nullptr || shown == nullptr || !shown->displayed || !(shown->size.width > 0)) return;
  // Recorded only after the layout check above, so a tab that is not laid out yet is tried again
  // on the next run.
  revealed = tab;
  const Rect view = strip->padding_rect();
  const float at = strip->scroll_offset.x;
  // Adding the current offset turns the place on screen into a place within the row's content.
  // With the view starting at 100, the tab at 420 and an offset of 50, left is 370; a width of 90
  // puts right at 460.
  const float left = shown->position.x - view.min.x + at;
  const float right = left + shown->size.width;
  float next = at;
  // Scrolls just far enough. In a view 300 wide at offset 50 the visible part ends at 350, so a
  // right edge of 460 moves the offset to 160.
  if (right > at + view.width()) next = right - view.width();
  // Checked last, so a tab wider than the view shows its beginning.
  if (left < next) next = left;
  if (next == at) return;
  if (auto node = world.get_mut<Node>(row))
    node.edit().scroll_position.x = next * strip->inverse_scale_factor;
}

void on_message_appended_ui_tabs(World& world, engine::On<events::MessageAppendedUi>& on) {
  const auto& chat = world.res<ChatState>();
  const state::Channel* tab = chat.find(on->key);
  // The tab may have been closed since the line was added.
  if (tab == nullptr) return;
  // on_append_chat_message marks a background tab unread before it triggers this event, so the
  // title changes with the first such line. Later lines find the colour already set and write
  // nothing.
  const engine::Color colour =
      (!(on->key == chat.active) && tab->unread) ? kUnreadTitle : kActiveTitle;
  for (auto [text, title] : world.query<UiText, const ChannelTabTitle>())
    if (title.key == on->key && text->color != colour) text.edit().color = colour;
}

}  // namespace game_ui::chat::tabs
