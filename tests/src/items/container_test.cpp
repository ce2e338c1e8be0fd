// Container windows: opening, updating and closing by either side with the
// close requests the server gets, navigation into the same window, the
// parent button, unknown items, and the hovered slot.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/look.hpp>

#include "game_ui/window/events.hpp"
#include "items/container.hpp"
#include "items/ui_item.hpp"
#include "network/events.hpp"
#include "network/messages/client.hpp"
#include "support/log_capture.hpp"
#include "windows_app.hpp"

namespace item_windows {
namespace {

using game_ui::window::UIWindow;
using game_ui::window::UiWindowRef;
using game_ui::window::WindowId;
using items::container::ContainerId;
using items::container::ContainerSlot;
using items::container::LootContainerUI;
using network::messages::ClientMessage;
namespace client = network::messages::client;
using player::interaction::mode::ContainerNavTarget;

// Drives container windows as the server and the player would: each helper triggers one server
// event and steps a frame, and the tests then read back the windows, the slots and the requests
// sent. Container ids lead to a content root through `LootContainerUI`, and the root leads to its
// window through `UiWindowRef`, so a test can tell a replaced content from a replaced window.
// Outgoing requests pile up until `take_sent` empties them, which is why many tests call it once
// after their setup and compare exact lists afterwards. A navigation target has to be inserted
// before the open it is meant for, and that open uses it up.
class Containers : public WindowsApp {
 protected:
  // Runs before each `TEST_F` body, so the tests can open containers straight away.
  void SetUp() override { enter(); }

  // Plays the server's open message and steps one frame, so the outcome can be checked on return.
  // The defaults describe a root container; pass `has_parent` to get one with a parent.
  void open(std::uint16_t id, std::vector<network::messages::ItemEntry> items,
            std::uint8_t capacity, bool has_parent = false, std::string title = "Backpack") {
    network::events::OpenContainer event;
    event.container_id = ContainerId{id};
    event.title = std::move(title);
    event.items = std::move(items);
    event.capacity = capacity;
    event.has_parent = has_parent;
    world().trigger(std::move(event));
    t.step();
  }
  // Carries items only: capacity and title stay those of the open, so the new list has to fit the
  // slots made then.
  void update(std::uint16_t id, std::vector<network::messages::ItemEntry> items) {
    network::events::UpdateContainer event;
    event.container_id = ContainerId{id};
    event.items = std::move(items);
    world().trigger(std::move(event));
    t.step();
  }
  void close_by_server(std::uint16_t id) {
    network::events::ContainerClosed event;
    event.container_id = ContainerId{id};
    world().trigger(std::move(event));
    t.step();
  }

  /// The content root showing container `id`, or null.
  Entity content(std::uint16_t id) {
    // Looks the content up afresh on each call, because opening into an existing window replaces
    // the root and an entity kept from before would be stale.
    for (auto [e, loot] : world().query<Entity, const LootContainerUI>())
      if (loot.id == ContainerId{id}) return e;
    return Entity::null();
  }
  // Needs a live content root: the component is dereferenced unchecked, so check `content` for
  // null first when the container may be gone.
  WindowId window_of(Entity content_root) { return world().get<UiWindowRef>(content_root)->window; }
  /// The windows showing a container (the minimap and equipment windows are there too).
  std::size_t windows() {
    // Joins windows to container contents by window id. A content whose window no longer exists
    // adds nothing, and a window without container content is left out.
    std::size_t n = 0;
    for (auto [window] : world().query<const UIWindow>())
      for (auto [loot, ref] : world().query<const LootContainerUI, const UiWindowRef>())
        if (ref.window == window.id) ++n;
    return n;
  }
  /// The item id shown in each slot, 0 for none.
  std::vector<std::uint16_t> shown(Entity content_root) {
    // Walks slot, then the slot's children, then their children, where an icon carries `UiItem`.
    // The result has one entry per slot, so its length also checks the capacity: a sword in a
    // container of four gives the sword's id and three zeros.
    std::vector<std::uint16_t> ids;
    for (Entity slot : children(content_root)) {
      std::uint16_t id = 0;
      for (Entity child : children(slot))
        for (Entity icon : children(child))
          if (const auto* ui = world().get<items::ui_item::UiItem>(icon))
            id = ui->item->config->id.value;
      ids.push_back(id);
    }
    return ids;
  }
  // Hands over what was sent since the last call and leaves the list empty, so each check sees
  // only the messages of the steps before it.
  std::vector<ClientMessage> take_sent() { return std::exchange(sent, {}); }
  static ClientMessage close_request(std::uint16_t id) {
    return client::CloseContainer{ContainerId{id}};
  }
};

// Three items in twenty slots: the items fill slots 0 to 2 in the order sent, and the other
// seventeen report 0.
TEST_F(Containers, SlotsShowTheFirstItemsAndTheRestTheirBackgroundAlone) {
  open(1, {{ItemId{ids::kSword}, 1}, {ItemId{ids::kCoin}, 7}, {ItemId{ids::kFlask}, 2}}, 20);
  const Entity root = content(1);
  ASSERT_FALSE(root.is_null());
  ASSERT_EQ(windows(), 1u);
  const auto slots = children(root);
  ASSERT_EQ(slots.size(), 20u);
  // A slot's stored index has to equal its place among the children, since hovering reports a slot
  // by index.
  for (std::size_t i = 0; i < slots.size(); ++i)
    EXPECT_EQ(world().get<ContainerSlot>(slots[i])->index, i);
  std::vector<std::uint16_t> want(20, 0);
  want[0] = ids::kSword;
  want[1] = ids::kCoin;
  want[2] = ids::kFlask;
  EXPECT_EQ(shown(root), want);
  EXPECT_EQ(children(slots[5]).size(), 1u);  // the background alone
}

// A container keeps no more items than it has slots, however many the
// server sends, and says so once for the window, not once per message.
TEST_F(Containers, ItemsPastTheLastSlotAreDroppedWithOneWarning) {
  // Capturing starts before the first open, which is the message expected to log the warning.
  support::LogCapture logs;
  const std::vector<network::messages::ItemEntry> three{
      {ItemId{ids::kSword}, 1}, {ItemId{ids::kCoin}, 7}, {ItemId{ids::kFlask}, 2}};
  open(1, three, 2);
  EXPECT_EQ(shown(content(1)), (std::vector<std::uint16_t>{ids::kSword, ids::kCoin}));
  EXPECT_EQ(world().get<LootContainerUI>(content(1))->items.size(), 2u);
  // Also too long, as is the update after it, yet neither may add a warning. The second update
  // brings the sword and coin back, which shows that updates are still applied after a cut.
  update(1, std::vector<network::messages::ItemEntry>(21000, {ItemId{ids::kArrow}, 1}));
  update(1, three);
  EXPECT_EQ(world().get<LootContainerUI>(content(1))->items.size(), 2u);
  EXPECT_EQ(shown(content(1)), (std::vector<std::uint16_t>{ids::kSword, ids::kCoin}));
  // The count of 3 comes from the open, the first message that was too long; the 21000 of the
  // later update must not appear.
  EXPECT_EQ(logs.texts("items::container", spdlog::level::warn),
            std::vector<std::string>{"container 1 was sent 3 items for its 2 slots; those past "
                                     "the last slot are dropped"});
  // A capacity of zero still opens a window, just one without slots.
  open(2, {}, 0);
  EXPECT_TRUE(children(content(2)).empty());
  EXPECT_EQ(windows(), 2u);
}

// However many containers the server opens, no more windows stand than the
// bound: each one past it closes the oldest, which the server is told, and
// the bound is logged once while it holds.
TEST_F(Containers, PastTheBoundEachNewWindowClosesTheOldest) {
  using items::container::kMaxContainerWindows;
  // Starts before the burst, so the count of warnings covers every window opened past the bound.
  support::LogCapture logs;
  const std::size_t extra = 3;
  // All in one frame, as a burst from the server arrives.
  for (std::size_t i = 0; i < kMaxContainerWindows + extra; ++i) {
    // No frame is stepped between these events, so the bound has to hold without relying on a
    // frame to tidy up in between.
    network::events::OpenContainer event;
    event.container_id = ContainerId{static_cast<std::uint16_t>(100 + i)};
    event.title = "Bag";
    event.capacity = 8;
    event.items = {{ItemId{ids::kCoin}, 1}};
    world().trigger(std::move(event));
  }
  t.step();
  EXPECT_EQ(windows(), kMaxContainerWindows);
  std::vector<ClientMessage> closed;
  for (std::uint16_t i = 0; i < extra; ++i) {
    // With three extra windows, ids 100, 101 and 102 must be gone, while 103 is the oldest one
    // left.
    EXPECT_TRUE(content(100 + i).is_null()) << i;
    closed.push_back(close_request(100 + i));
  }
  EXPECT_FALSE(content(100 + extra).is_null());
  EXPECT_FALSE(content(100 + kMaxContainerWindows + extra - 1).is_null());
  // The lists are compared in order, so the requests must go out oldest first, one for each closed
  // window.
  EXPECT_EQ(take_sent(), closed);
  EXPECT_EQ(logs.texts("items::container", spdlog::level::warn).size(), 1u);

  // Below the bound again, the next time it is reached is logged anew.
  world().trigger(game_ui::window::CloseUIWindow{window_of(content(100 + extra))});
  // Closing 103 leaves one window fewer than the bound. Opening 1 fills that place and opening 2
  // goes past it again, so the count stays at the bound both times.
  t.step();
  open(1, {}, 4);
  EXPECT_EQ(windows(), kMaxContainerWindows);
  open(2, {}, 4);
  EXPECT_EQ(windows(), kMaxContainerWindows);
  EXPECT_EQ(logs.texts("items::container", spdlog::level::warn).size(), 2u);
}

// The slots of all container windows together are bounded too: the largest
// containers fit six at a time, and one more closes the oldest windows until
// it fits.
TEST_F(Containers, PastTheSlotBoundTheOldestWindowsGiveWay) {
  using items::container::kMaxContainerSlots;
  // Pins the bound the numbers below are built on: 6 + 6 * 255 = 1536 slots. With another value
  // the test would no longer fill the bound exactly, so it stops compiling instead of checking the
  // wrong case.
  static_assert(kMaxContainerSlots == 6 + 6 * 255);
  open(1, {}, 6);
  // Six containers of 255 slots, the most a `std::uint8_t` capacity can hold, bring the total to
  // exactly 1536. All seven windows stay, so reaching the bound is allowed and only passing it
  // closes windows.
  for (std::uint16_t id = 2; id <= 7; ++id) open(id, {}, 255);
  EXPECT_EQ(windows(), 7u);
  take_sent();
  // The small oldest one alone is not room enough: two go.
  open(8, {}, 255);
  // Another 255 would make 1791. Closing container 1 frees 6 and leaves 1785, still too many;
  // closing container 2 as well leaves 1530, which fits, so container 3 stays.
  EXPECT_TRUE(content(1).is_null());
  EXPECT_TRUE(content(2).is_null());
  EXPECT_FALSE(content(3).is_null());
  EXPECT_EQ(take_sent(), (std::vector<ClientMessage>{close_request(1), close_request(2)}));
  EXPECT_EQ(windows(), 6u);
}

// The update is the whole new content, not a change to single slots: the flask takes the sword's
// place and the coin's slot becomes empty.
TEST_F(Containers, AnUpdateReplacesTheItemsAndEmptiedSlotsLoseTheirIcons) {
  open(1, {{ItemId{ids::kSword}, 1}, {ItemId{ids::kCoin}, 7}}, 4);
  update(1, {{ItemId{ids::kFlask}, 1}});
  EXPECT_EQ(shown(content(1)), (std::vector<std::uint16_t>{ids::kFlask, 0, 0, 0}));
  update(9, {{ItemId{ids::kSword}, 1}});  // shown nowhere: ignored
  EXPECT_EQ(shown(content(1)), (std::vector<std::uint16_t>{ids::kFlask, 0, 0, 0}));
}

// Without a navigation target a second open of the same container is ignored altogether: the root
// entity, the sword and the four slots all stay, although the message brings a coin and eight
// slots.
TEST_F(Containers, AContainerShownAlreadyWithoutNavigationStaysAsItWas) {
  open(1, {{ItemId{ids::kSword}, 1}}, 4);
  const Entity root = content(1);
  open(1, {{ItemId{ids::kCoin}, 3}}, 8, false, "Other");
  EXPECT_EQ(content(1), root);
  EXPECT_EQ(windows(), 1u);
  EXPECT_EQ(shown(root), (std::vector<std::uint16_t>{ids::kSword, 0, 0, 0}));
}

// The close request follows the closing of the window, whoever caused it, so even a close by the
// server is answered with one. A container with no window sends nothing.
TEST_F(Containers, ClosingByEitherSideTellsTheServer) {
  open(1, {}, 4);
  open(2, {}, 4);
  take_sent();
  // The player's close button.
  world().trigger(game_ui::window::CloseUIWindow{window_of(content(1))});
  t.step();
  EXPECT_EQ(take_sent(), std::vector<ClientMessage>{close_request(1)});
  close_by_server(2);
  EXPECT_EQ(windows(), 0u);
  EXPECT_EQ(take_sent(), std::vector<ClientMessage>{close_request(2)});
  close_by_server(3);  // shown nowhere
  EXPECT_TRUE(take_sent().empty());
}

TEST_F(Containers, OpeningIntoTheNavigationTargetReplacesItsContentAndClosesTheOldContainer) {
  open(1, {}, 4);
  // The window id is kept because it must survive the navigation, while the content root inside it
  // is replaced.
  const WindowId window = window_of(content(1));
  take_sent();
  world().insert_resource(ContainerNavTarget{window});
  open(2, {{ItemId{ids::kCoin}, 5}}, 6, true, "Bag");
  EXPECT_TRUE(content(1).is_null());
  ASSERT_FALSE(content(2).is_null());
  EXPECT_EQ(window_of(content(2)), window);
  EXPECT_EQ(windows(), 1u);
  // The target serves one open only. Left in place, it would draw the next container into this
  // window too.
  EXPECT_FALSE(world().has_resource<ContainerNavTarget>());
  EXPECT_EQ(take_sent(), std::vector<ClientMessage>{close_request(1)});
}

// Container 1 leaves its own window, which goes away, and takes over the window of container 2.
// The server has just opened container 1 again, so a close request for it would be wrong.
TEST_F(Containers, AContainerOpenElsewhereMovesSilentlyIntoTheTargetWindow) {
  open(1, {}, 4);
  open(2, {}, 4);
  const WindowId target = window_of(content(2));
  take_sent();
  world().insert_resource(ContainerNavTarget{target});
  open(1, {{ItemId{ids::kSword}, 1}}, 4);
  EXPECT_EQ(windows(), 1u);
  EXPECT_EQ(window_of(content(1)), target);
  EXPECT_TRUE(content(2).is_null());
  // Only the container the target showed before is closed for the server.
  EXPECT_EQ(take_sent(), std::vector<ClientMessage>{close_request(2)});
  // The resource must not outlast the move, or it could still be there when a later close has to
  // be reported.
  EXPECT_FALSE(world().has_resource<items::container::PreventContainerCloseEvent>());
}

// Here the old and the new content show the same container. Its items are replaced, unlike in a
// reopen without a target, but no close request may go out because the server still counts it as
// open.
TEST_F(Containers, AContainerReopenedIntoItsOwnWindowStaysOpenForTheServer) {
  open(1, {{ItemId{ids::kSword}, 1}}, 4);
  const WindowId window = window_of(content(1));
  take_sent();
  world().insert_resource(ContainerNavTarget{window});
  open(1, {{ItemId{ids::kCoin}, 3}}, 4, false, "Backpack");
  ASSERT_FALSE(content(1).is_null());
  EXPECT_EQ(window_of(content(1)), window);
  EXPECT_EQ(windows(), 1u);
  EXPECT_EQ(shown(content(1)), (std::vector<std::uint16_t>{ids::kCoin, 0, 0, 0}));
  EXPECT_TRUE(take_sent().empty());
  EXPECT_FALSE(world().has_resource<items::container::PreventContainerCloseEvent>());
  // Closing it for real still tells the server.
  world().trigger(game_ui::window::CloseUIWindow{window});
  t.step();
  EXPECT_EQ(take_sent(), std::vector<ClientMessage>{close_request(1)});
}

// A target can outlive its window when the player closes it before the answer arrives. The
// container then gets a new window with an id of its own, and the stale target is removed all the
// same.
TEST_F(Containers, ATargetWhoseWindowHasGoneOpensANewWindow) {
  open(1, {}, 4);
  const WindowId gone = window_of(content(1));
  world().trigger(game_ui::window::CloseUIWindow{gone});
  t.step();
  world().insert_resource(ContainerNavTarget{gone});
  open(2, {{ItemId{ids::kSword}, 1}}, 4);
  ASSERT_FALSE(content(2).is_null());
  EXPECT_EQ(windows(), 1u);
  EXPECT_NE(window_of(content(2)), gone);
  EXPECT_FALSE(world().has_resource<ContainerNavTarget>());
}

// With the target window gone there is nowhere to move to, so container 1 keeps its present
// window, no second one opens and nothing is sent.
TEST_F(Containers, AContainerShownElsewhereStaysWhenTheTargetWindowHasGone) {
  open(1, {}, 4);
  open(2, {}, 4);
  const WindowId gone = window_of(content(2));
  // This local hides the `shown` helper for the rest of the test.
  const WindowId shown = window_of(content(1));
  world().trigger(game_ui::window::CloseUIWindow{gone});
  t.step();
  take_sent();
  world().insert_resource(ContainerNavTarget{gone});
  open(1, {{ItemId{ids::kSword}, 1}}, 4);
  ASSERT_FALSE(content(1).is_null());
  EXPECT_EQ(window_of(content(1)), shown);
  EXPECT_EQ(windows(), 1u);
  EXPECT_TRUE(take_sent().empty());
  EXPECT_FALSE(world().has_resource<ContainerNavTarget>());
}

TEST_F(Containers, TheParentButtonAsksForTheParentIntoTheSameWindow) {
  open(4, {}, 4, true, "Pouch");
  const WindowId window = window_of(content(4));
  t.step();  // laid out
  take_sent();
  Entity button;
  // The button is found by its picture: the image node's parent is the entity to press.
  const auto parent_picture = world().res<game_ui::assets::GameUiAssets>().window_icons.parent;
  for (auto [e, image] : world().query<Entity, const engine::ui::UiImage>())
    if (image.image == parent_picture) button = world().parent(e);
  ASSERT_FALSE(button.is_null());
  press_release_on(button);
  EXPECT_EQ(take_sent(), std::vector<ClientMessage>{client::OpenParentContainer{ContainerId{4}}});
  // The press only sends the request and remembers the window; the content changes when the server
  // answers with an open.
  ASSERT_TRUE(world().has_resource<ContainerNavTarget>());
  EXPECT_EQ(world().res<ContainerNavTarget>().window, window);

  // Stands for the server's answer. It lands in the remembered window, and the pouch it replaces
  // is reported closed.
  open(3, {{ItemId{ids::kBackpack}, 1}}, 8, false, "Backpack");
  EXPECT_EQ(window_of(content(3)), window);
  EXPECT_EQ(take_sent(), std::vector<ClientMessage>{close_request(4)});
  // Without a window showing the container nothing is asked.
  world().trigger(items::events::OpenParentContainer{ContainerId{4}});
  t.step();
  EXPECT_TRUE(take_sent().empty());
}

// One unknown id refuses the whole message: the open makes no window, and the update leaves the
// slots alone even though its first item is known. Each refused message is reported, so the count
// goes from 1 to 2.
TEST_F(Containers, UnknownItemsReportAnOutdatedClientAndChangeNothing) {
  open(1, {{ItemId{ids::kUnknown}, 1}}, 4);
  EXPECT_EQ(outdated, 1);
  EXPECT_EQ(windows(), 0u);
  open(2, {{ItemId{ids::kSword}, 1}}, 4);
  update(2, {{ItemId{ids::kSword}, 1}, {ItemId{ids::kUnknown}, 1}});
  EXPECT_EQ(outdated, 2);
  EXPECT_EQ(shown(content(2)), (std::vector<std::uint16_t>{ids::kSword, 0, 0, 0}));
}

TEST_F(Containers, AHoveredSlotIsOutlinedAndNamedUntilThePointerLeaves) {
  open(1, {}, 8);
  t.step();  // laid out
  const Entity root = content(1);
  // The first row of a 60-pixel window: four slots fit across the dock.
  const Entity slot = children(root)[2];
  point_at(slot);
  EXPECT_EQ(hover().container, std::optional<Entity>{root});
  EXPECT_EQ(hover().container_slot, std::optional<std::size_t>{2});
  EXPECT_EQ(*world().get<engine::ui::Outline>(slot),
            (engine::ui::Outline{1, 0, engine::ui::Color{0.8f, 0.8f, 0.8f, 1}}));
  // A neighbour that was never hovered has no outline component at all, so only the slot under the
  // pointer was touched.
  EXPECT_EQ(world().get<engine::ui::Outline>(children(root)[1]), nullptr);
  point_at(10, 10);
  EXPECT_FALSE(hover().container);
  EXPECT_FALSE(hover().container_slot);
  // Leaving does not remove the outline: the slot keeps one of the same width in a darker grey, so
  // do not expect null here.
  EXPECT_EQ(*world().get<engine::ui::Outline>(slot),
            (engine::ui::Outline{1, 0, engine::ui::Color{0.35f, 0.35f, 0.35f, 1}}));
}

TEST(ItemVec, KeepsTheOrderAndFailsWholeOnAnUnknownId) {
  const auto known = configs();
  const std::vector<network::messages::ItemEntry> entries{{ItemId{ids::kCoin}, 9},
                                                          {ItemId{ids::kSword}, 1}};
  const auto items = items::container::as_item_vec(entries, known);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0]->config->id, ItemId{ids::kCoin});
  EXPECT_EQ((*items)[0]->count, 9);
  EXPECT_EQ((*items)[1]->config->id, ItemId{ids::kSword});
  // An empty list is a success with no items, distinct from the empty result that reports an
  // unknown id.
  EXPECT_TRUE(items::container::as_item_vec({}, known)->empty());
  const std::vector<network::messages::ItemEntry> bad{{ItemId{ids::kCoin}, 9},
                                                      {ItemId{ids::kUnknown}, 1}};
  // The coin before the unknown id is not returned either; the caller gets everything or nothing.
  EXPECT_FALSE(items::container::as_item_vec(bad, known));
  // A limit keeps the first items, and an unknown id past it still fails.
  const auto first = items::container::as_item_vec(entries, known, 1);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0]->config->id, ItemId{ids::kCoin});
  // With a limit of 1 the unknown item in second place would be dropped anyway, but its id is
  // still checked, so cutting a list to the slots cannot hide an outdated client.
  EXPECT_FALSE(items::container::as_item_vec(bad, known, 1));
}

}  // namespace
}  // namespace item_windows
