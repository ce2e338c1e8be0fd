/*
 * Drives the spell and aim dialogs through the events that open and answer them, and checks what
 * ends up in the ActionBar slots. DialogWorld registers the observers and holds two spells: 4,
 * which is assigned as soon as Ok is pressed, and 9, which is aimable and goes on to the aim
 * dialog before its slot is set. Tests choose by writing to the dialog's component, then send a
 * button press that names the dialog's root. Row double clicks and wheel scrolling are checked
 * separately, as plain function calls.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/testing/run_system.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/text.hpp>

#include "core/items.hpp"
#include "core/sheet_eviction.hpp"
#include "core/sprite.hpp"
#include "game_ui/action_bar/bar.hpp"
#include "game_ui/action_bar/spell_dialog.hpp"
#include "game_ui/action_bar/target_dialog.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/scroll.hpp"
#include "src/core/sheet_folder.hpp"
#include "src/items/item_kinds.hpp"

namespace {

namespace spell_dialog = game_ui::action_bar::spell_dialog;
namespace target_dialog = game_ui::action_bar::target_dialog;
using engine::Entity;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::Aim;
using game_ui::action_bar::state::OpenAssignSpellDialog;
using game_ui::action_bar::state::OpenTargetDialog;
using game_ui::action_bar::state::SlotAction;
using game_ui::modal::DialogButtonPressed;
using game_ui::modal::DialogResponse;

// A second click on the same spell is a double click 0.39 s after the first but not 0.41 s after
// it. Another spell starts a new pair, and a double click uses up its pair: of clicks at 1.0, 1.1,
// 1.2 and 1.3 only the second and fourth are double, so a quick third click does not confirm
// again.
TEST(SpellRowClick, ActsAsOkOnASecondClickWithinTheLimit) {
  struct Click {
    core::spells::SpellId spell;
    float at;
    bool double_click;
  };
  const std::vector<std::vector<Click>> cases = {
      {{4, 1.0f, false}, {4, 1.39f, true}},
      {{4, 1.0f, false}, {4, 1.41f, false}},
      {{4, 1.0f, false}, {5, 1.1f, false}, {5, 1.2f, true}},
      {{4, 1.0f, false}, {4, 1.1f, true}, {4, 1.2f, false}, {4, 1.3f, true}},
  };
  for (const auto& clicks : cases) {
    // One dialog serves the whole sequence, since it carries the memory of the last click from
    // call to call.
    spell_dialog::AssignSpellDialog dialog;
    for (const auto& c : clicks) {
      SCOPED_TRACE(c.at);
      EXPECT_EQ(spell_dialog::click_row(dialog, c.spell, c.at), c.double_click);
      // Single and double clicks both select the row, so the selection is already in place when a
      // double click acts as Ok.
      EXPECT_EQ(dialog.selected, c.spell);
    }
  }
}

// A negative wheel step moves down the list. One line is 36 px, so 0 becomes 36 and 50 becomes 14,
// while pixel steps apply as they are. The result stays between 0 and the last argument, so 90 +
// 36 stops at 100; if that argument is negative, the lower bound wins and the offset is 0.
TEST(ListWheel, MovesByLinesOrPixelsWithinTheContent) {
  EXPECT_EQ(game_ui::window::list_scrolled(0, -1, true, 100), 36);
  EXPECT_EQ(game_ui::window::list_scrolled(50, 1, true, 100), 14);
  EXPECT_EQ(game_ui::window::list_scrolled(10, 1, true, 100), 0);
  EXPECT_EQ(game_ui::window::list_scrolled(90, -1, true, 100), 100);
  EXPECT_EQ(game_ui::window::list_scrolled(0, -5, false, 100), 5);
  EXPECT_EQ(game_ui::window::list_scrolled(0, -3, true, -20), 0) << "a short list does not move";
}

struct DialogWorld {
  engine::World world;
  std::vector<std::string> opened;

  DialogWorld() {
    world.insert_resource(game_ui::assets::GameUiAssets{});
    world.insert_resource(game_ui::modal::ModalOrder{});
    world.insert_resource(ActionBar{});
    std::vector<core::spells::SpellInfo> spells(2);
    spells[0].id = 4;
    spells[0].name = "Light";
    spells[1].id = 9;
    spells[1].aimable = true;
    world.insert_resource(core::spells::SpellBook{std::move(spells)});
    world.add_observer<OpenAssignSpellDialog>(spell_dialog::on_open_assign_spell_dialog);
    world.add_observer<DialogButtonPressed>(spell_dialog::on_assign_spell_button);
    world.add_observer<OpenTargetDialog>(target_dialog::on_open_target_dialog);
    // Both dialogs listen to the same button event, and the root in it tells whose button was
    // pressed: Ok on the spell dialog can open the aim dialog without also answering it.
    world.add_observer<DialogButtonPressed>(target_dialog::on_target_dialog_button);
  }
  // Gives the dialog's root only when exactly one exists; none and several both give Entity{}.
  // Comparing with an earlier root therefore also shows that no second dialog was opened.
  template <class Marker>
  Entity root() {
    const auto roots = world.query<Entity>(engine::With<Marker>{}).entities();
    return roots.size() == 1 ? roots.front() : Entity{};
  }
  template <class Event>
  void trigger(Event e) {
    world.trigger(std::move(e));
    // Applies what the observers queued, so that spawned and despawned dialogs are visible to the
    // test's next query.
    world.flush();
  }
  void answer(Entity root, DialogResponse response) {
    trigger(DialogButtonPressed{std::move(response), root});
  }
  std::vector<std::string> texts() {
    std::vector<std::string> all;
    for (auto [t] : world.query<const engine::ui::UiText>()) all.push_back(t.text);
    return all;
  }
};

TEST(SpellDialog, AssignsAPlainSpellAndHandsAnAimableOneToTheAimDialog) {
  DialogWorld w;
  w.trigger(OpenAssignSpellDialog{0});
  const auto root = w.root<spell_dialog::AssignSpellDialog>();
  ASSERT_NE(root, Entity{});
  w.trigger(OpenAssignSpellDialog{3});
  EXPECT_EQ(w.root<spell_dialog::AssignSpellDialog>(), root) << "one dialog at a time";
  const auto texts = w.texts();
  // The title counts buttons from 1, so slot 0 reads as button 1. It also shows that the refused
  // request for slot 3 did not retitle the dialog.
  EXPECT_NE(std::ranges::find(texts, "Assign Spell to Action Button 1"), texts.end());
  EXPECT_NE(std::ranges::find(texts, "Light"), texts.end());

  w.answer(root, DialogResponse::ok());
  EXPECT_EQ(w.root<spell_dialog::AssignSpellDialog>(), root) << "nothing selected, still open";

  w.world.get_mut<spell_dialog::AssignSpellDialog>(root).edit().selected = 4;
  w.answer(root, DialogResponse::ok());
  EXPECT_EQ(w.root<spell_dialog::AssignSpellDialog>(), Entity{});
  EXPECT_EQ(w.world.res<ActionBar>().slots.at(0), (SlotAction{SlotAction::Spell{4, std::nullopt}}));

  // The first dialog is closed by now, so this request is accepted, unlike the one for slot 3.
  w.trigger(OpenAssignSpellDialog{2});
  w.world.get_mut<spell_dialog::AssignSpellDialog>(w.root<spell_dialog::AssignSpellDialog>())
      .edit()
      .selected = 9;
  w.answer(w.root<spell_dialog::AssignSpellDialog>(), DialogResponse::ok());
  EXPECT_EQ(w.root<spell_dialog::AssignSpellDialog>(), Entity{});
  const auto aim = w.root<target_dialog::TargetDialog>();
  ASSERT_NE(aim, Entity{});
  EXPECT_EQ(w.world.get<target_dialog::TargetDialog>(aim)->slot, 2);
  // The slot stays empty until the aim dialog is answered; the spell dialog passes on only the
  // slot and the action.
  EXPECT_FALSE(w.world.res<ActionBar>().slots.contains(2));
}

TEST(SpellDialog, WithoutSpellsSaysSoAndOnlyCloses) {
  DialogWorld w;
  // Replaces the constructor's two spells, and has to come before the dialog opens and builds its
  // content.
  w.world.insert_resource(core::spells::SpellBook{});
  w.trigger(OpenAssignSpellDialog{0});
  const auto texts = w.texts();
  EXPECT_NE(std::ranges::find(texts, "No spells available."), texts.end());
  const auto root = w.root<spell_dialog::AssignSpellDialog>();
  // With no spell to select, Ok leaves the dialog open just as it does without a selection; Cancel
  // still closes it.
  w.answer(root, DialogResponse::ok());
  EXPECT_EQ(w.root<spell_dialog::AssignSpellDialog>(), root);
  w.answer(root, DialogResponse::cancel());
  EXPECT_EQ(w.root<spell_dialog::AssignSpellDialog>(), Entity{});
}

TEST(AimDialog, AssignsTheActionWithTheChosenAim) {
  struct Case {
    std::optional<Aim> chosen;  // none: Ok at once
    DialogResponse response;
    std::optional<SlotAction> slot;
  };
  // The action arrives with Aim::Target, which no case expects back: the dialog starts at Yourself
  // whatever aim it is handed, and Ok stores the dialog's aim.
  const SlotAction item{SlotAction::Item{items::item::ItemId{3}, Aim::Target}};
  const std::vector<Case> cases = {
      {std::nullopt, DialogResponse::ok(),
       SlotAction{SlotAction::Item{items::item::ItemId{3}, Aim::Yourself}}},
      {Aim::Crosshair, DialogResponse::ok(),
       SlotAction{SlotAction::Item{items::item::ItemId{3}, Aim::Crosshair}}},
      {Aim::Crosshair, DialogResponse::cancel(), SlotAction{SlotAction::Spell{4, std::nullopt}}},
  };
  for (const auto& c : cases) {
    DialogWorld w;
    // Fills the slot beforehand so that cancelling can be told from assigning: after Cancel this
    // spell must still be there.
    w.world.res_mut<ActionBar>().edit().set_action(1,
                                                   SlotAction{SlotAction::Spell{4, std::nullopt}});
    w.trigger(OpenTargetDialog{1, item});
    const auto root = w.root<target_dialog::TargetDialog>();
    // A request made while the dialog is open is dropped, so neither the slot nor the action of
    // the first one changes.
    w.trigger(OpenTargetDialog{5, SlotAction{SlotAction::Spell{9, std::nullopt}}});
    EXPECT_EQ(w.root<target_dialog::TargetDialog>(), root);
    EXPECT_EQ(w.world.get<target_dialog::TargetDialog>(root)->slot, 1);
    if (c.chosen) w.world.get_mut<target_dialog::TargetDialog>(root).edit().aim = *c.chosen;
    // Runs after the aim is set, because it carries the dialog's aim over to the colours of the
    // indicators.
    engine::testing::run_system_once(w.world, target_dialog::update_aim_options);
    for (auto [indicator, background] :
         w.world.query<const target_dialog::AimIndicator, const engine::ui::BackgroundColor>()) {
      // Comparing the two conditions checks both sides: the chosen indicator must be grey, and the
      // others must not be.
      EXPECT_EQ(background.color == game_ui::style::kLabelGrey,
                indicator.aim == c.chosen.value_or(Aim::Yourself));
    }
    w.answer(root, c.response);
    EXPECT_EQ(w.root<target_dialog::TargetDialog>(), Entity{});
    EXPECT_EQ(w.world.res<ActionBar>().slots.at(1), c.slot);
  }
}

TEST(AimDialog, ShowsThePictureOfTheSpellOrItemInItsBox) {
  core_tests::SheetFolder folder({"small.png"});
  struct Case {
    SlotAction action;
    std::optional<std::size_t> cell;  // none: an empty box
    std::optional<std::string> sheet_group;
  };
  const std::vector<Case> cases = {
      // A flask shows the first fluid, the second picture of its row.
      {SlotAction{SlotAction::Item{items::item::ItemId{3}, std::nullopt}}, 6, "small"},
      {SlotAction{SlotAction::Item{items::item::ItemId{77}, std::nullopt}}, std::nullopt, {}},
      {SlotAction{SlotAction::Spell{9, std::nullopt}}, 11, {}},
      {SlotAction{SlotAction::Spell{4, std::nullopt}}, std::nullopt, {}},  // no icon
  };
  for (const auto& c : cases) {
    DialogWorld w;
    engine::testing::run_system_once(w.world, game_ui::action_bar::bar::setup_action_bar_assets);
    // Entry 1 is spell 9. Its icon 12 is atlas cell 11, while spell 4 keeps no icon.
    w.world.res_mut<core::spells::SpellBook>().edit().spells->at(1).icon = 12;
    // A flask whose pictures are the cells from 5 on.
    item_tests::insert_item_kinds(
        w.world, "small", core::sprite::SpriteSheet{"small.png", {8, 4}, {32, 32}},
        {{3, {items::item::ItemFlag::LiquidContainer, items::item::ItemFlag::Multiuse}, 4, 3, 5}},
        folder.server());

    // The icon strip, the spell's icon and the item kinds are all in place before this, since no
    // other system runs between opening the dialog and looking for its picture.
    w.trigger(OpenTargetDialog{0, c.action});
    std::vector<Entity> pictures;
    // Images without an atlas are passed over, so only a picture cut from a spell or item sheet
    // counts.
    for (auto [e, image] : w.world.query<Entity, const engine::ui::UiImage>())
      if (image.atlas) pictures.push_back(e);
    if (!c.cell) {
      EXPECT_TRUE(pictures.empty());
      continue;
    }
    ASSERT_EQ(pictures.size(), 1U);
    EXPECT_EQ(w.world.get<engine::ui::UiImage>(pictures[0])->atlas->index, *c.cell);
    const auto* user = w.world.get<core::sheet_eviction::SheetUser>(pictures[0]);
    // Item pictures name their sheet's group; a spell icon has no SheetUser, which becomes nullopt
    // here.
    EXPECT_EQ(user ? std::optional{user->group} : std::nullopt, c.sheet_group);
  }
}

}  // namespace
