// The trade window kept in step with the trade: its list, selection, icon,
// slider and readouts, and the search field read into the window.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <engine/ecs/query.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>

#include "game_ui/shop/window.hpp"
#include "game_ui/style.hpp"
#include "player/components.hpp"

namespace game_ui::shop::window {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

// A disabled line is told apart by its grey text. Wrapping is off, so a long label stays on one
// row and is cut by the clipping column in spawn_line instead of making the line taller.
UiText line_text(const assets::GameUiAssets& ui, std::string text, float size, bool available) {
  return UiText{.text = std::move(text),
                .font = ui.font_bold,
                .size = size,
                .weight = engine::text::FontWeight::Bold,
                .color = available ? Color::white() : style::kDisabledText,
                .justify = engine::text::Justify::Left,
                .wrap = TextWrap::None};
}

// Joins separately spawned entities: the icon, then a column with the label above the price and
// weight. Whether the line reacts to clicks is fixed here from row.max, so a ware that runs out or
// becomes available needs a new line, which rebuild_list provides.
Entity spawn_line(engine::Commands& commands, const Icons& icons, const state::OfferRow& row,
                  Entity root) {
  const Ware ware{row.item_id, row.subtype};
  const bool available = row.max > 0;
  Node line;
  line.style.width = pct(100);
  line.style.height = px(36);
  line.style.padding = Edges::all(px(2));
  line.style.flex_direction = FlexDirection::Row;
  line.style.column_gap = px(4);
  line.style.align_items = AlignItems::Center;
  const Entity entity =
      commands.spawn(std::move(line), OfferLine{ware}, BackgroundColor{Color::transparent()});
  commands.add_child(entity, icons.spawn_ware(commands, row.item_id, row.subtype));

  Node texts;
  texts.style.flex_grow = 1;
  texts.style.flex_direction = FlexDirection::Column;
  texts.style.justify_content = JustifyContent::Center;
  texts.style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  // The column and both texts ignore the pointer, as the icon does, so a click on them lands on
  // the line entity that holds the click handler.
  const Entity text_column = commands.spawn(std::move(texts), Pickable::ignore());
  commands.add_child(
      text_column,
      commands.spawn(Node{}, line_text(icons.ui, row.label, 11, available), Pickable::ignore()));
  commands.add_child(
      text_column,
      commands.spawn(Node{}, line_text(icons.ui, price_line(row.price, row.weight), 10, available),
                     Pickable::ignore()));
  commands.add_child(entity, text_column);

  // The handler holds its own copies of the ware and availability, because row belongs to a vector
  // that is gone once refresh_window returns. It only records the choice in ShopWindow; highlight,
  // icon, slider and readouts follow in refresh_window.
  commands.observe<Pointer<Click>>(
      entity, [root, ware, available](World& world, engine::On<Pointer<Click>>& on) {
        if (on->button != PointerButton::Primary || !available) return;
        auto window = world.get_mut<ShopWindow>(root);
        if (window && window.get().selected != ware) window.edit().selected = ware;
      });
  return entity;
}

// Gathers the entities first, so that callers can change the world without a query still running.
// Callers go on only when exactly one entity is found.
template <class C>
std::vector<Entity> all_with(World& world) {
  std::vector<Entity> out;
  for (auto [e, c] : world.query<Entity, const C>()) out.push_back(e);
  return out;
}

// The selected ware's row, after dropping a selection whose line can no
// longer be selected.
const state::OfferRow* keep_selectable_selection(World& world, Entity root,
                                                 const std::vector<state::OfferRow>& rows) {
  // Gives the first selectable line of the ware as a pointer into rows, valid only while the
  // caller keeps that vector alive and unchanged.
  const auto row_of = [&](const std::optional<Ware>& ware) -> const state::OfferRow* {
    if (!ware) return nullptr;
    for (const auto& r : rows)
      if (Ware{r.item_id, r.subtype} == *ware && r.max > 0) return &r;
    return nullptr;
  };
  const ShopWindow& current = *world.get<ShopWindow>(root);
  // A selection is dropped when the search hides its line, the ware is no longer listed, or its
  // max falls from 1 to 0. The lookup below reads the component again, so the returned row and the
  // stored selection are either both present or both absent.
  if (current.selected && !row_of(current.selected))
    world.get_mut<ShopWindow>(root).edit().selected.reset();
  return row_of(world.get<ShopWindow>(root)->selected);
}

// Rebuilt only when its lines or their availability change.
void rebuild_list(World& world, Entity root, const Icons& icons,
                  const std::vector<state::OfferRow>& rows) {
  // Only the ware and whether max is above 0 are compared. A max going from 12 to 11 leaves the
  // lines standing, while 1 to 0 rebuilds them, since text colour and click handling were fixed
  // when the line was spawned.
  std::vector<std::pair<Ware, bool>> listed;
  for (const auto& r : rows) listed.emplace_back(Ware{r.item_id, r.subtype}, r.max > 0);
  if (listed == world.get<ShopWindow>(root)->shown) return;
  if (const auto lists = all_with<ShopList>(world); lists.size() == 1) {
    auto& commands = world.commands();
    commands.despawn_children(lists.front());
    for (const auto& r : rows)
      commands.add_child(lists.front(), spawn_line(commands, icons, r, root));
  }
  world.get_mut<ShopWindow>(root).edit().shown = std::move(listed);
}

// With nothing selected, each line goes back to transparent. The open tab looks pressed in and the
// other raised. Colours are compared before they are written, so an unchanged frame writes
// nothing.
void colour_lines_and_tabs(World& world, const std::optional<Ware>& selection, Tab tab) {
  for (auto [line, background] : world.query<const OfferLine, BackgroundColor>()) {
    const Color wanted =
        selection && line.ware == *selection ? style::kSelectedRow : Color::transparent();
    if (background.get().color != wanted) background.edit().color = wanted;
  }
  for (auto [button, border] : world.query<const TabButton, BorderColor>()) {
    const BorderColor wanted = button.tab == tab ? style::sunken_bevel() : style::raised_bevel();
    if (border.get() != wanted) border.edit() = wanted;
  }
}

// icon_shown is updated only once the box has been found, so a refresh that finds no box tries
// again on the next run. An empty selection just clears the box.
void show_selected_icon(World& world, Entity root, const Icons& icons,
                        const std::optional<Ware>& selection) {
  if (world.get<ShopWindow>(root)->icon_shown == selection) return;
  if (const auto boxes = all_with<SelectedIcon>(world); boxes.size() == 1) {
    auto& commands = world.commands();
    commands.despawn_children(boxes.front());
    if (selection)
      commands.add_child(boxes.front(),
                         icons.spawn_ware(commands, selection->item_id, selection->subtype));
    world.get_mut<ShopWindow>(root).edit().icon_shown = selection;
  }
}

// The slider's range follows the selection's most pieces; gives the amount
// it now stands at.
std::uint64_t fit_slider(World& world, Entity root, const state::OfferRow* selected_row,
                         const std::optional<Ware>& selection, Tab tab) {
  const auto sliders = all_with<ShopSlider>(world);
  if (sliders.size() != 1) return 1;
  // The range never ends below 1. Without a selection it is 1 to 1, which sync_shop_slider shows
  // as a thumb at the left end.
  const float hi =
      selected_row ? static_cast<float>(std::max<std::uint16_t>(selected_row->max, 1)) : 1.0f;
  auto slider = world.get_mut<Slider>(sliders.front());
  float value = slider.get().value;
  // Only a changed selection moves the slider to a starting point: all pieces when selling, one
  // when buying. With a max of 12, a sale starts at 12 and a purchase at 1. Otherwise the player's
  // own value is kept.
  if (world.get<ShopWindow>(root)->slider_for != selection) {
    world.get_mut<ShopWindow>(root).edit().slider_for = selection;
    value = tab == Tab::Sell ? hi : 1.0f;
  }
  // The range may have shrunk under an unchanged selection: a value of 12 becomes 7 when max falls
  // to 7.
  value = std::min(std::max(value, 1.0f), hi);
  if (slider.get().max != hi || slider.get().value != value) {
    auto& s = slider.edit();
    s.min = 1;
    s.max = hi;
    s.value = value;
  }
  return amount_of(value);
}

// Amount and Price are blank while nothing is selected, but the gold is shown either way.
void write_readouts(World& world, const state::OfferRow* selected_row, std::uint64_t amount,
                    std::uint64_t money) {
  for (auto [readout, text] : world.query<const Readout, UiText>()) {
    std::string wanted;
    switch (readout.kind) {
      case Readout::Kind::Amount: wanted = selected_row ? fmt::format("{}", amount) : ""; break;
      case Readout::Kind::Price:
        // Multiplied in 64 bits, because 100 pieces at 50,000,000 each come to 5,000,000,000, more
        // than 32 bits can hold.
        wanted = selected_row ? state::grouped(std::uint64_t{selected_row->price} * amount) : "";
        break;
      case Readout::Kind::Gold: wanted = state::grouped(money); break;
    }
    if (text.get().text != wanted) text.edit().text = std::move(wanted);
  }
}

}  // namespace

// Picks up the field only in runs where its value changed and stores it untrimmed; refresh_window
// hands it to state::rows, which does the matching.
void read_search(World& world) {
  std::vector<std::string> changed;
  for (auto [value, marker] :
       world.query<const TextInputValue, const ShopSearch>(engine::Changed<TextInputValue>{}))
    changed.push_back(value.text);
  if (changed.size() != 1) return;
  const auto windows = all_with<ShopWindow>(world);
  if (windows.size() != 1) return;
  auto window = world.get_mut<ShopWindow>(windows.front());
  if (window.get().search != changed.front()) window.edit().search = changed.front();
}

// The order of the steps matters. The selection is settled first because the colours, icon and
// slider depend on it, and the slider is fitted before the readouts because they show its
// resulting amount. Without a trade, a single window or the needed resources, nothing is touched.
void refresh_window(World& world) {
  const auto windows = all_with<ShopWindow>(world);
  const auto& trade = world.res<state::ShopState>().trade;
  const auto* ui = world.resource<assets::GameUiAssets>();
  const auto* configs = world.resource<core::items::ItemConfigs>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  if (windows.size() != 1 || !trade || !ui || !configs || !appearances) return;
  const Entity root = windows.front();
  const Icons icons{*ui, *configs, *appearances};
  const auto* inventory = world.resource<player::components::PlayerInventory>();

  const ShopWindow& current = *world.get<ShopWindow>(root);
  const auto rows = state::rows(*trade, current.tab, current.search,
                                inventory ? inventory->capacity : 0, *configs);
  const state::OfferRow* selected_row = keep_selectable_selection(world, root, rows);
  // A copy, since the steps below edit the ShopWindow it comes from. selected_row points into
  // rows, which therefore has to live until the readouts are written.
  const std::optional<Ware> selection = world.get<ShopWindow>(root)->selected;
  rebuild_list(world, root, icons, rows);
  const Tab tab = world.get<ShopWindow>(root)->tab;
  colour_lines_and_tabs(world, selection, tab);
  show_selected_icon(world, root, icons, selection);
  const std::uint64_t amount = fit_slider(world, root, selected_row, selection, tab);
  write_readouts(world, selected_row, amount, trade->money);
}

// Works in two passes: offsets are computed while the query runs, and the thumbs' Node components
// are written after it has ended.
void sync_shop_slider(World& world) {
  std::vector<std::pair<Entity, float>> offsets;
  for (auto [slider, track, children, marker] :
       world.query<const Slider, const ComputedNode, const engine::Children, const ShopSlider>()) {
    // A range of 1 to 1 would divide by zero, so it counts as fraction 0. A value of 3 in a range
    // of 1 to 5 gives 0.5.
    const float fraction =
        slider.min < slider.max ? (slider.value - slider.min) / (slider.max - slider.min) : 0;
    for (const Entity child : children) {
      const auto* thumb = world.get<ComputedNode>(child);
      if (!thumb || !world.get<SliderThumb>(child)) continue;
      // Both widths are brought to logical pixels, the unit px() takes. The thumb's left edge can
      // travel only the track width less its own: a 180 track and a 10 thumb leave 170, so
      // fraction 0.5 puts it at 85.
      const float travel = std::max(0.0f, track.size.width * track.inverse_scale_factor -
                                              thumb->size.width * thumb->inverse_scale_factor);
      offsets.emplace_back(child, fraction * travel);
    }
  }
  for (const auto& [thumb, offset] : offsets) {
    auto node = world.get_mut<Node>(thumb);
    if (node && node.get().style.left != px(offset)) node.edit().style.left = px(offset);
  }
}

}  // namespace game_ui::shop::window
