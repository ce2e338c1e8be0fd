/*
 * Drives the hotkey dialog with events and simulated keys instead of a window. Opening triggers an
 * event; key presses go through the capture system, and the refresh system then updates the field
 * and warning texts that the tests read. A button event answers the dialog, after which the tests
 * look up the keybinds to see what changed. Each step that triggers an event flushes the world
 * before anything is read back.
 */
#include "game_ui/action_bar/hotkey_dialog.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>
#include <engine/testing/run_system.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/assets.hpp"

namespace {

namespace dialog = game_ui::action_bar::hotkey_dialog;
using engine::Entity;
using game_ui::modal::DialogButtonPressed;
using game_ui::modal::DialogResponse;
using player::hotkey::Hotkey;
using player::keyboard::Keybinds;
using Key = engine::KeyCode;

constexpr std::string_view kInUse = "This hotkey is already in use and will be overwritten.";
// Expected for W, a key the fixture does not bind itself, so a new Keybinds must already hold it.
constexpr std::string_view kReserved = "This hotkey is reserved and cannot be assigned.";

// A world with the resources and observers the dialog needs. Slots 3 and 5 start with F3 and F5,
// so the tests have a slot with its own key, a key to take from another slot, and slots without
// one.
struct DialogWorld {
  engine::World world;
  // Tick of the last refresh, handed to the next run so that it looks for changes since then.
  engine::Tick refreshed{0};

  DialogWorld() {
    world.insert_resource(game_ui::assets::GameUiAssets{});
    world.insert_resource(game_ui::modal::ModalOrder{});
    world.insert_resource(engine::InputState{});
    Keybinds keybinds;
    keybinds.bind_slot(3, Hotkey{Key::F3});
    keybinds.bind_slot(5, Hotkey{Key::F5});
    world.insert_resource(std::move(keybinds));
    world.add_observer<game_ui::action_bar::state::OpenHotkeyDialog>(dialog::on_open_hotkey_dialog);
    world.add_observer<DialogButtonPressed>(dialog::on_hotkey_dialog_button);
  }
  Entity open(std::uint16_t slot) {
    world.trigger(game_ui::action_bar::state::OpenHotkeyDialog{slot});
    world.flush();
    refresh();
    return root();
  }
  // Gives a default Entity for no dialog and also for two or more, so a second dialog opened by
  // mistake does not pass as the first.
  Entity root() {
    const auto roots = world.query<Entity>(engine::With<dialog::HotkeyDialog>{}).entities();
    return roots.size() == 1 ? roots.front() : Entity{};
  }
  // Plays one frame. Held keys and just-pressed marks are cleared first, so nothing carries over
  // from an earlier call: a modifier must be passed together with its key. The order of the list
  // is the order of the presses.
  void keys(std::vector<Key> pressed) {
    auto& input = world.res_mut<engine::InputState>().edit();
    input.keys.release_all();
    input.keys.clear_just();
    for (auto key : pressed) input.keys.press(key);
    engine::testing::run_system_once(world, dialog::capture_hotkey);
    refresh();
  }
  void refresh() {
    refreshed = engine::testing::run_system(world, refreshed, dialog::refresh_hotkey_dialog);
  }
  template <class Marker>
  std::string text() {
    for (auto [t] : world.query<const engine::ui::UiText>(engine::With<Marker>{})) return t.text;
    // Means that no entity has the marker, unlike "None", which the dialog itself shows for a slot
    // without a key.
    return "(none)";
  }
  void press(DialogResponse response) {
    world.trigger(DialogButtonPressed{std::move(response), root()});
    world.flush();
  }
  std::optional<player::keyboard::PlayerAction> bound(Hotkey key) {
    return world.res<Keybinds>().action(key);
  }
};

player::keyboard::PlayerAction slot_action(std::uint16_t slot) {
  return player::keyboard::PlayerAction{player::keyboard::PlayerAction::ActionSlot{slot}};
}

TEST(HotkeyWarning, FollowsWhatTheKeyIsBoundTo) {
  DialogWorld w;
  // Seen from slot 5, no key, the free F7 and its own F5 bring no warning. F3 does, because slot 3
  // holds it.
  const Keybinds& copy = w.world.res<Keybinds>();
  EXPECT_EQ(dialog::warning(copy, 5, std::nullopt), "");
  EXPECT_EQ(dialog::warning(copy, 5, Hotkey{Key::F7}), "");
  EXPECT_EQ(dialog::warning(copy, 5, Hotkey{Key::F5}), "");
  EXPECT_EQ(dialog::warning(copy, 5, Hotkey{Key::F3}), kInUse);
  EXPECT_EQ(dialog::warning(copy, 5, Hotkey{Key::KeyW}), kReserved);
}

TEST(HotkeyDialog, ShowsTheSlotsKeyAndMovesAKeyFromAnotherSlot) {
  DialogWorld w;
  w.open(4);
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "None");
  w.keys({Key::ControlLeft});
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "None") << "a modifier alone is no hotkey";
  // Space is not taken as a hotkey either, so the field stays as it was.
  w.keys({Key::Space});
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "None");
  w.keys({Key::F3});
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "F3");
  EXPECT_EQ(w.text<dialog::HotkeyWarningText>(), kInUse);
  w.keys({Key::Enter});
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "F3") << "Enter answers the dialog";
  w.press(DialogResponse::ok());
  EXPECT_EQ(w.root(), Entity{});
  // A key leads to one action, so finding slot 4 here also shows that slot 3 has lost F3.
  EXPECT_EQ(w.bound(Hotkey{Key::F3}), slot_action(4));
}

TEST(HotkeyDialog, CapturesModifiersWithTheKey) {
  DialogWorld w;
  w.open(5);
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "F5");
  EXPECT_EQ(w.text<dialog::HotkeyWarningText>(), "");
  // The side of a modifier does not matter, and Ctrl is named before Shift although Shift was
  // pressed first. Q comes before E in the list, so Q is the key taken.
  w.keys({Key::ShiftRight, Key::ControlLeft, Key::KeyQ, Key::KeyE});
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "Ctrl+Shift+Q") << "one key a frame, the first";
  w.press(DialogResponse::ok());
  EXPECT_EQ(w.bound(Hotkey{Key::KeyQ, true, true}), slot_action(5));
  EXPECT_FALSE(w.bound(Hotkey{Key::F5})) << "a slot has one key";
}

TEST(HotkeyDialog, KeepsAReservedKeyOutAndStaysOpen) {
  DialogWorld w;
  w.open(5);
  w.keys({Key::KeyW});
  EXPECT_EQ(w.text<dialog::HotkeyWarningText>(), kReserved);
  // Taken once W is already pending. OK must leave both the bindings and the dialog as they are,
  // while cancel closes the dialog and still changes no binding.
  const auto before = w.world.res<Keybinds>().bindings();
  w.press(DialogResponse::ok());
  EXPECT_NE(w.root(), Entity{});
  EXPECT_EQ(w.world.res<Keybinds>().bindings(), before);
  w.press(DialogResponse::cancel());
  EXPECT_EQ(w.root(), Entity{});
  EXPECT_EQ(w.world.res<Keybinds>().bindings(), before);
}

TEST(HotkeyDialog, ClearAndOkWithoutAKeyUnbindTheSlot) {
  for (const auto& response : {DialogResponse::custom_of("clear"), DialogResponse::ok()}) {
    DialogWorld w;
    w.open(3);
    // The dialog opens with the slot's present key pending, so OK alone would keep F3. Emptying
    // the pending key makes it an answer without a key; "clear" unbinds without this step.
    if (response.kind == DialogResponse::Kind::Ok)
      w.world.get_mut<dialog::HotkeyDialog>(w.root()).edit().pending.reset();
    w.press(response);
    EXPECT_EQ(w.root(), Entity{});
    EXPECT_FALSE(w.bound(Hotkey{Key::F3}));
    EXPECT_EQ(w.bound(Hotkey{Key::F5}), slot_action(5));
  }
}

TEST(HotkeyDialog, OpensOnceAndCapturesOnlyWhenOnTop) {
  DialogWorld w;
  const auto first = w.open(1);
  w.open(2);
  EXPECT_EQ(w.root(), first);
  EXPECT_EQ(w.world.get<dialog::HotkeyDialog>(first)->slot, 1);

  // The counter is raised first and the new root takes that number, which puts it above the hotkey
  // dialog. F9 must then not reach the field.
  auto& order = w.world.res_mut<game_ui::modal::ModalOrder>().edit();
  order.value += 1;
  w.world.spawn(game_ui::modal::ModalDialogRoot{std::nullopt, order.value, false});
  w.keys({Key::F9});
  EXPECT_EQ(w.text<dialog::HotkeyFieldText>(), "None");
}

}  // namespace
