/*
 * Turns the `CharacterList` resource into a dialog and lets mouse and keys move one selected
 * index, kept in `CharacterListDialog` on the dialog's root. Rows hold just their index; clicks
 * and arrow keys write the selection, and `update_row_highlight` reacts to the changed component
 * by repainting the rows and scrolling. A double click and the Ok button meet in
 * `ConfirmCharacter`, whose observer looks the index up in the list again before it queues the
 * session, the token request and the next phase. Spawning, despawning and phase changes go through
 * commands, so they take effect when those are applied.
 */
#include "game_ui/login/charlist.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/state/state.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>

#include "core/session.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/scroll.hpp"
#include "network/login_systems.hpp"

namespace game_ui::login::charlist {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;
using network::login::CharacterList;
using network::login::CharacterSummary;

// Falls back to one shared empty list, so callers can loop and take the size without testing for
// the resource. The reference points into the world's resource: use it at once and do not keep it
// across a change to `CharacterList`.
const std::vector<CharacterSummary>& characters(const World& world) {
  static const std::vector<CharacterSummary> kNone;
  const auto* list = world.resource<CharacterList>();
  return list ? list->characters : kNone;
}

// The frame clock in seconds as a 32-bit float, whole seconds and the
// fraction converted apart so the fraction keeps its precision.
float now_seconds(const World& world) {
  // For 12.5 s elapsed, `whole` is 12 and the remaining 500000000 ns become 0.5.
  const engine::Nanos elapsed = world.res<engine::Time>().elapsed();
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  return static_cast<float>(whole.count()) + static_cast<float>((elapsed - whole).count()) / 1e9f;
}

// A primary click on row `index` of the dialog `root`: the second one on the
// same row within the double-click time plays it.
void click_row(World& world, Entity root, std::size_t index) {
  auto dialog = world.get_mut<CharacterListDialog>(root);
  if (!dialog) return;
  const float now = now_seconds(world);
  const auto& last = dialog->last_click;
  // A first click on row 2 at 10.0 s and another there at 10.3 s differ by 0.3 s, so the row
  // plays. At 10.5 s, or on another row, the click falls through and becomes the new remembered
  // one.
  if (last && last->row == index && now - last->seconds < kDoubleClickSeconds) {
    auto& d = dialog.edit();
    // The arrows can move the selection between two clicks without forgetting the first, so the
    // index is written again here, before `on_confirm_character` reads it.
    d.selected = index;
    d.last_click.reset();
    world.commands().trigger(ConfirmCharacter{});
    return;
  }
  auto& d = dialog.edit();
  d.selected = index;
  d.last_click = LastClick{index, now};
}

// The click handler captures the dialog's root and the row's index by value, so it needs no lookup
// up the tree. The index is the character's position when the dialog was spawned, and it must keep
// matching `CharacterList`. The transparent `BackgroundColor` is there from the start because
// `update_row_highlight` queries for rows that have one.
UiTree row(const assets::GameUiAssets& ui, Entity root, std::size_t index,
           const CharacterSummary& character) {
  return node({.width = pct(100),
               .padding = {px(4), px(4), px(2), px(2)},
               .flex_direction = FlexDirection::Row},
              CharacterRow{index}, BackgroundColor{Color::transparent()})
      // Clicks on the text bubble up to the row.
      .observe<Pointer<Click>>([root, index](World& world, engine::On<Pointer<Click>>& on) {
        // Other buttons neither select a row nor count as half of a double click.
        if (on->button != PointerButton::Primary) return;
        click_row(world, root, index);
      })
      // One line, cut at the row's edge however long the name.
      .children(node({.min_width = px(0), .overflow = {OverflowAxis::Clip, OverflowAxis::Clip}},
                     UiText{.text = row_label(character),
                            .font = ui.font_bold,
                            .size = 11,
                            .weight = engine::text::FontWeight::Bold,
                            .color = style::kLabelGrey,
                            .wrap = TextWrap::None}));
}

// Scrolls the list so that all of `row` shows, as last laid out.
void scroll_into_view(World& world, Entity row) {
  const auto* box = world.get<ComputedNode>(world.parent(row));
  const auto* laid = world.get<ComputedNode>(row);
  auto list = world.get_mut<Node>(world.parent(row));
  // Without a computed layout for both nodes there is nothing to measure, and the parent must be
  // the list box itself, so the rows have to stay its direct children.
  if (!box || !laid || !list || !world.has<CharacterListBox>(world.parent(row))) return;
  // With a view from 100 to 318, a row at 310 that is 20 high gives `below` 12 and `above` -210,
  // so the list moves down by 12. A row wholly inside makes both values zero or negative, and the
  // node is left unedited.
  const Rect view = box->padding_rect();
  const float above = view.min.y - laid->position.y;
  const float below = laid->position.y + laid->size.height - view.max.y;
  float by = 0;
  if (above > 0) {
    by = -above;
  } else if (below > 0) {
    by = below;
  }
  if (by == 0) return;
  // Layout positions are scaled for the display while the scroll offset is not, hence the inverse
  // factor: 12 at a scale of 2 adds 6. The offset never drops below the top of the list.
  const float offset = std::max(0.0f, list->scroll_position.y + by * box->inverse_scale_factor);
  list.edit().scroll_position.y = offset;
}

}  // namespace

std::string row_label(const CharacterSummary& character) {
  return fmt::format("{} ({}) \u2014 {}", character.name, character.level, character.vocation);
}

void spawn_character_list(World& world) {
  engine::Commands& commands = world.commands();
  // The pending phase has done its work once the list is open.
  commands.remove_resource<PendingLoginPhase>();
  // The removal above is queued before this check, so the pending phase goes even if the assets
  // are absent and no dialog opens.
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (!ui) return;

  modal::ModalDialog dialog{.title = "Select Character", .width = px(300), .buttons = {}};
  dialog.buttons.emplace_back(modal::DialogResponse::ok(), "Ok");
  dialog.buttons.emplace_back(modal::DialogResponse::cancel(), "Cancel");
  const modal::SpawnedDialog spawned =
      std::move(dialog).spawn(commands, *ui, world.res_mut<modal::ModalOrder>().edit());
  // The row handlers, the button observer and the despawn all recognise the dialog by this
  // component on its root.
  commands.insert(spawned.root, CharacterListDialog{});

  // An empty list still opens the dialog, with no rows; Ok then does nothing, because index 0 is
  // out of range.
  const auto& all = characters(world);
  std::vector<UiTree> rows;
  for (std::size_t i = 0; i < all.size(); ++i) rows.push_back(row(*ui, spawned.root, i, all[i]));
  // `CharacterListBox` has to sit on the rows' direct parent, the node that clips and scrolls,
  // since `scroll_into_view` changes that node's offset. A short list takes less than the maximum
  // height.
  spawn(commands, existing(spawned.content)
                      .children(node({.width = pct(100),
                                      .max_height = px(kListHeight),
                                      .padding = Edges::all(px(2)),
                                      .border = Edges::all(px(1)),
                                      .flex_direction = FlexDirection::Column,
                                      .overflow = {OverflowAxis::Clip, OverflowAxis::Scroll}},
                                     style::sunken_bevel(),
                                     BackgroundColor{style::kFieldBackground}, CharacterListBox{})
                                    .observe<Pointer<Scroll>>(window::scroll_dialog_list)
                                    .children(std::move(rows))));
}

void despawn_character_list(World& world) {
  for (Entity e : world.query<Entity>(engine::With<CharacterListDialog>{}).entities())
    world.commands().despawn(e);
}

void keyboard_navigation(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (!input) return;
  int step = 0;
  // When both arrows go down in the same frame, up wins.
  if (input->keys.just_pressed(engine::KeyCode::ArrowUp)) {
    step = -1;
  } else if (input->keys.just_pressed(engine::KeyCode::ArrowDown)) {
    step = 1;
  } else {
    return;
  }
  auto found = world.single<CharacterListDialog>();
  if (!found) return;
  auto& dialog = *found;
  const std::size_t n = characters(world).size();
  std::size_t target = 0;
  // An empty list skips the clamp, whose upper bound would be -1 and so below its lower one, and
  // the target stays 0.
  if (n > 0) {
    const auto last = static_cast<std::int64_t>(n) - 1;
    // Signed arithmetic lets a step up from row 0 reach -1 and be clamped to 0, where an unsigned
    // index would wrap to a huge value. With five rows, a step down from 4 gives 5 and is clamped
    // back to 4.
    const auto wanted = static_cast<std::int64_t>(dialog->selected) + step;
    target = static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 0, last));
  }
  // Only a real move marks the dialog changed; the remembered click stays.
  if (target != dialog->selected) dialog.edit().selected = target;
}

void update_row_highlight(World& world) {
  std::optional<std::size_t> selected;
  // The index is copied out of the first changed dialog, and a frame without a change ends here,
  // before any row is visited.
  for (auto [dialog] :
       world.query<const CharacterListDialog>(engine::Changed<CharacterListDialog>{})) {
    selected = dialog.selected;
    break;
  }
  if (!selected) return;
  Entity selected_row = Entity::null();
  // `set_if_neq` leaves rows that already have the right colour unmarked: moving from row 2 to row
  // 3 writes two backgrounds, however long the list is.
  for (auto [e, row, background] : world.query<Entity, const CharacterRow, BackgroundColor>()) {
    background.set_if_neq(
        BackgroundColor{row.index == *selected ? style::kSelectedRow : Color::transparent()});
    if (row.index == *selected) selected_row = e;
  }
  scroll_into_view(world, selected_row);
}

void on_charlist_dialog_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  // The event arrives for other modal dialogs too, the login errors among them, so the root
  // decides whether it concerns this one.
  if (!world.has<CharacterListDialog>(event->root)) return;
  switch (event->response.kind) {
    case modal::DialogResponse::Kind::Ok: world.commands().trigger(ConfirmCharacter{}); break;
    // Nothing is despawned here: leaving the phase runs `despawn_character_list`.
    case modal::DialogResponse::Kind::Cancel:
      engine::set_next_state(world.commands(), LoginPhase::EnterGame);
      break;
    case modal::DialogResponse::Kind::Custom: break;
  }
}

void on_confirm_character(World& world, engine::On<ConfirmCharacter>&) {
  const auto found = world.single<const CharacterListDialog>();
  if (!found) return;
  const std::size_t selected = found->selected;
  const auto& all = characters(world);
  // Covers the empty list as well, where the selection is 0 and so is the size.
  if (selected >= all.size()) return;
  const std::uint32_t id = all[selected].id;
  engine::Commands& commands = world.commands();
  // Queued ahead of the token request, so that `ActiveCharacter` is already in place when
  // observers of `GenerateLoginToken` run.
  commands.insert_resource(core::session::ActiveCharacter{id});
  commands.trigger(network::login::GenerateLoginToken{id});
  engine::set_next_state(commands, LoginPhase::EnteringGame);
}

}  // namespace game_ui::login::charlist
