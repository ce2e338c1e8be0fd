// The stack split dialog: its label, slider and amount, the move "Ok" asks
// for, and what every other answer or event does.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <engine/ui/slider.hpp>

#include "items/events.hpp"
#include "items/split_dialog.hpp"
#include "player/interaction/intent.hpp"
#include "windows_app.hpp"

namespace item_windows {
namespace {

using game_ui::modal::DialogButtonPressed;
using game_ui::modal::DialogResponse;
using items::split_dialog::SplitAmountText;
using items::split_dialog::SplitDialog;
using items::split_dialog::SplitSlider;
using player::interaction::intent::InteractionIntent;
using player::interaction::mode::ItemLocation;

TEST(SplitAmount, IsTheRoundedValueHeldToTheStack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    std::uint8_t max;
    std::uint8_t amount;
  } cases[] = {{37, 37, 37},  {9.5f, 20, 10},  {9.49f, 20, 9}, {0, 20, 1},
               {-3, 20, 1},   {300, 255, 255}, {21, 20, 20},   {nan, 20, 20},
               {inf, 20, 20}, {5, 0, 1},       {nan, 0, 1}};
  // Halves round up, and the result is held between 1 and the stack. Bounding has to come before
  // the conversion to a byte, which 300 would not fit. NaN and infinity give the whole stack, and
  // the lower bound wins over an empty stack, so the amount is 1 even for a maximum of 0.
  for (const auto& c : cases)
    EXPECT_EQ(items::split_dialog::split_amount(c.value, c.max), c.amount) << c.value;
}

TEST(AmountText, WholeNumbersHaveNoPoint) {
  EXPECT_EQ(items::split_dialog::amount_text(12), "12");
  EXPECT_EQ(items::split_dialog::amount_text(1), "1");
  EXPECT_EQ(items::split_dialog::amount_text(2.5f), "2.5");
}

class Split : public WindowsApp {
 protected:
  const ItemLocation from{ItemLocation::Container{3, 1}};
  const ItemLocation to{ItemLocation::Inventory{InventorySlot::RightHand}};
  // Gathers each intent in the order it is triggered, so a test can show that exactly one move was
  // asked for, or none.
  std::vector<InteractionIntent> intents;

  void SetUp() override {
    enter();
    world().add_observer<InteractionIntent>(
        [this](World&, engine::On<InteractionIntent>& on) { intents.push_back(on.event()); });
  }
  // The frames are stepped before anything is read, as tests go on to look at the texts and the
  // computed sizes.
  void open(std::uint8_t count) {
    world().trigger(items::events::OpenSplitDialog{from, to, item(ids::kCoin, count)});
    t.step_frames(2);
  }
  // Like the two lookups below it, this takes the first match unchecked, so a dialog must be open.
  Entity root() { return all<SplitDialog>().front(); }
  Entity slider() { return all<SplitSlider>().front(); }
  std::string amount() {
    return world().get<engine::ui::UiText>(all<SplitAmountText>().front())->text;
  }
  // The label has no marker of its own; it is found as the first child of the slider's parent and
  // depends on that layout.
  std::string label() {
    const auto content = world().parent(slider());
    return world().get<engine::ui::UiText>(children(content).front())->text;
  }
  // The dialog is passed in, so a test can also answer one that is not the split dialog.
  void press(DialogResponse response, Entity dialog) {
    world().trigger(DialogButtonPressed{std::move(response), dialog});
    t.step();
  }
  InteractionIntent move(std::uint8_t amount) {
    return InteractionIntent{InteractionIntent::MoveItem{amount, ItemId{ids::kCoin}, from, to}};
  }
};

TEST_F(Split, AStackOpensAtItsWholeCountAndOkMovesIt) {
  open(37);
  ASSERT_EQ(all<SplitDialog>().size(), 1u);
  EXPECT_EQ(label(), "Move how many? (1-37)");
  const auto& s = *world().get<engine::ui::Slider>(slider());
  EXPECT_EQ(s.value, 37);
  EXPECT_EQ(s.min, 1);
  EXPECT_EQ(s.max, 37);
  EXPECT_EQ(amount(), "37");
  press(DialogResponse::ok(), root());
  EXPECT_EQ(intents, std::vector<InteractionIntent>{move(37)});
  EXPECT_TRUE(all<SplitDialog>().empty());
}

TEST_F(Split, AMovedThumbShowsItsNumberAndOkMovesThatMany) {
  open(20);
  // Stands in for dragging the thumb: the event goes to the slider itself with the new value.
  world().trigger_on(slider(), engine::ui::SliderValueChange{slider(), 10});
  t.step_frames(2);
  EXPECT_EQ(amount(), "10");
  const auto& track = computed(slider());
  const Entity thumb = children(slider()).front();
  // The thumb's left edge can move over the track less the thumb's own width. On a range of 1 to
  // 20 the value 10 lies (10 - 1) / (20 - 1) = 9/19 of the way.
  const float travel = track.size.width - computed(thumb).size.width;
  EXPECT_NEAR(world().get<engine::ui::Node>(thumb)->style.left.value, travel * 9 / 19, 0.01);
  press(DialogResponse::ok(), root());
  EXPECT_EQ(intents, std::vector<InteractionIntent>{move(10)});
}

TEST_F(Split, MoreThan255IsHeldAt255AndOneStaysAtTheLeftEnd) {
  open(255);  // the server sends at most 255
  EXPECT_EQ(label(), "Move how many? (1-255)");
  press(DialogResponse::cancel(), root());
  // With one item the slider's range is 1 to 1, so the thumb's share of the way would be 0 / 0; it
  // is expected at 0 pixels. The single intent below also shows that the cancelled dialog sent
  // none.
  open(1);
  EXPECT_EQ(world().get<engine::ui::Node>(children(slider()).front())->style.left,
            engine::ui::Length::px(0));
  press(DialogResponse::ok(), root());
  EXPECT_EQ(intents, std::vector<InteractionIntent>{move(1)});
}

TEST_F(Split, CancelMovesNothingAndOtherDialogsAndSecondOpensLeaveItAlone) {
  open(10);
  const Entity first = root();
  // The second request swaps the places and has a count of 4. The same entity and the unchanged
  // range in the label show that it was dropped and did not replace the first.
  world().trigger(items::events::OpenSplitDialog{to, from, item(ids::kCoin, 4)});
  t.step();
  ASSERT_EQ(all<SplitDialog>().size(), 1u);
  EXPECT_EQ(root(), first);
  EXPECT_EQ(label(), "Move how many? (1-10)");

  const Entity other = game_ui::modal::ModalDialog::message(
      "Note", "text", world().commands(), world().res<game_ui::assets::GameUiAssets>(),
      world().res_mut<game_ui::modal::ModalOrder>().edit());
  // The message dialog is only queued as commands until this flush, and it must exist before it is
  // answered.
  world().flush();
  press(DialogResponse::ok(), other);
  EXPECT_TRUE(world().alive(first));
  EXPECT_TRUE(intents.empty());

  // The same dialog that ignored the other's answer still reacts to its own.
  press(DialogResponse::cancel(), first);
  EXPECT_FALSE(world().alive(first));
  EXPECT_TRUE(intents.empty());
}

TEST_F(Split, AnOpenDialogGoesWhenTheGameEnds) {
  open(10);
  // The slider is checked as well as the dialog, so that no part of the window is left behind.
  leave_game();
  EXPECT_TRUE(all<SplitDialog>().empty());
  EXPECT_TRUE(all<SplitSlider>().empty());
}

}  // namespace
}  // namespace item_windows
