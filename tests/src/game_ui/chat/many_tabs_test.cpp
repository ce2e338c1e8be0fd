// Many private partners and long typed lines on the in-game screen: the
// number of private tabs a server can open is bounded (the oldest unread
// one gives way, with one warning), the tab strip scrolls inside its panel
// whatever the number of tabs, and the chat field keeps its size however
// long the line typed into it.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <engine/testing/input.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text_input.hpp>

#include "chat_app.hpp"
#include "game_ui/chat/input.hpp"
#include "game_ui/chat/panel.hpp"
#include "game_ui/chat/tabs.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/rightpanel.hpp"
#include "src/game_ui/hud/hud_app.hpp"
#include "support/log_capture.hpp"

namespace chat_tests {
namespace {

using core::text::ChatMessageType;
using engine::ui::Rect;
using game_ui::chat::state::ChannelKind;
using game_ui::chat::state::kMaxPrivateTabs;
using hud_tests::HudApp;

network::events::ChatMessageReceived private_line(std::string author) {
  network::events::ChatMessageReceived m{};
  m.author = std::move(author);
  m.message_type = ChatMessageType::Private;
  m.text = "psst";
  return m;
}

std::string author(int i) { return fmt::format("Stranger{}", i); }

std::vector<std::string> private_tabs(const ChatState& chat) {
  std::vector<std::string> out;
  for (const auto& c : chat.channels)
    if (c.config.key.kind == ChannelKind::Private) out.push_back(c.config.name);
  return out;
}

bool inside(const Rect& r, const Rect& box) {
  return r.min.x >= box.min.x && r.max.x <= box.max.x && r.min.y >= box.min.y &&
         r.max.y <= box.max.y;
}

TEST(ManyPrivatePartners, TheOldestUnreadTabGivesWayAndOneWarningIsLogged) {
  struct Case {
    const char* name;
    // Partners whose tab the player looks at before the flood goes on.
    std::vector<int> read;
    // Which of the first partners' tabs are left after 8 more than the bound.
    std::vector<int> kept_early;
  };
  const Case cases[] = {
      {"all unread: the first eight give way", {}, {}},
      {"a read tab outlives unread ones", {0, 3}, {0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::LogCapture log;
    ChatApp app;
    for (int i = 0; i < 4; ++i) app.trigger(private_line(author(i)));
    for (int i : c.read)
      app.trigger(events::ActivateChannel{ChannelKey::private_chat(static_cast<std::uint16_t>(i))});
    app.trigger(events::ActivateChannel{ChannelKey::local()});
    const int total = static_cast<int>(kMaxPrivateTabs) + 8;
    for (int i = 4; i < total; ++i) app.trigger(private_line(author(i)));

    std::vector<std::string> want;
    for (int i : c.kept_early) want.push_back(author(i));
    for (int i = 0; i < total; ++i)
      if (i >= 8 + static_cast<int>(c.kept_early.size())) want.push_back(author(i));
    EXPECT_EQ(private_tabs(app.chat()), want);
    // Every partner keeps his index, so a reopened tab addresses him again.
    EXPECT_EQ(app.chat().pm_names.size(), static_cast<std::size_t>(total));
    EXPECT_EQ(log.texts("game_ui::chat::state", spdlog::level::warn).size(), 1u);
  }
}

TEST(ManyPrivatePartners, TheActiveTabNeverGivesWay) {
  ChatApp app;
  app.trigger(network::events::PrivateChatOpened{{"Mira"}});  // asked for: active
  for (int i = 0; i < 2 * static_cast<int>(kMaxPrivateTabs); ++i)
    app.trigger(private_line(author(i)));
  const auto tabs = private_tabs(app.chat());
  EXPECT_EQ(tabs.size(), kMaxPrivateTabs);
  EXPECT_EQ(tabs.front(), "Mira");
  EXPECT_EQ(app.chat().active, ChannelKey::private_chat(0));
  // A partner whose tab gave way is heard again in a new tab.
  app.trigger(private_line(author(0)));
  EXPECT_EQ(private_tabs(app.chat()).back(), author(0));
  EXPECT_EQ(app.chat().find(ChannelKey::private_chat(1))->messages.size(), 1u);
}

TEST(ManyPrivatePartners, TheTabStripStaysInsideItsPanel) {
  for (const int authors : {60, 2000}) {
    SCOPED_TRACE(authors);
    for (const auto& [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{668.0f, 405.0f}}) {
      SCOPED_TRACE(width);
      HudApp hud(width, height);
      const Rect right = hud.computed(hud.single<game_ui::rightpanel::RightPanel>()).rect();
      const Rect view = hud.computed(hud.single<game_ui::game_overlay::GameViewport>()).rect();
      for (int i = 0; i < authors; ++i) {
        hud.world().commands().trigger(private_line(author(i)));
        hud.world().flush();
      }
      hud.t.step_frames(3);

      EXPECT_EQ(hud.computed(hud.single<game_ui::rightpanel::RightPanel>()).rect(), right);
      EXPECT_EQ(hud.computed(hud.single<game_ui::game_overlay::GameViewport>()).rect(), view);
      const Rect chat = hud.computed(hud.single<game_ui::chat::panel::ChatRoot>()).rect();
      const Rect strip = hud.computed(hud.single<game_ui::chat::panel::TabsRow>()).rect();
      EXPECT_TRUE(inside(strip, chat));
      EXPECT_LE(hud.all<game_ui::chat::tabs::ChannelTab>().size(), kMaxPrivateTabs + 1);
    }
  }
}

TEST(ManyPrivatePartners, TheStripScrollsToTheActiveTabAndByTheWheel) {
  HudApp hud(668, 405);
  for (int i = 0; i < 20; ++i) {
    hud.world().commands().trigger(private_line(author(i)));
    hud.world().flush();
  }
  hud.t.step_frames(2);
  const engine::Entity row = hud.single<game_ui::chat::panel::TabsRow>();
  const auto tab_of = [&](int i) {
    for (engine::Entity tab : hud.all<game_ui::chat::tabs::ChannelTab>())
      if (hud.world().get<game_ui::chat::tabs::ChannelTab>(tab)->key ==
          ChannelKey::private_chat(static_cast<std::uint16_t>(i)))
        return tab;
    return engine::Entity::null();
  };
  const Rect strip = hud.computed(row).padding_rect();
  ASSERT_GT(hud.computed(row).content_size.width, hud.computed(row).size.width);

  // The last tab is activated: it is brought into view, whole.
  hud.world().commands().trigger(events::ActivateChannel{ChannelKey::private_chat(19)});
  hud.world().flush();
  hud.t.step_frames(3);
  EXPECT_TRUE(inside(hud.computed(tab_of(19)).rect(), strip));
  EXPECT_FALSE(inside(hud.computed(tab_of(0)).rect(), strip));

  // The wheel over the strip takes the player back to the first tabs, and
  // the active tab does not pull the strip back.
  const auto [x, y] = std::pair{strip.min.x + 20, (strip.min.y + strip.max.y) / 2};
  hud.move(x, y);
  for (int i = 0; i < 100; ++i) hud.send(engine::MouseWheel{engine::MouseScrollUnit::Line, 0, 1});
  hud.t.step_frames(3);
  EXPECT_EQ(hud.world().get<engine::ui::Node>(row)->scroll_position.x, 0);
  EXPECT_TRUE(inside(hud.computed(tab_of(0)).rect(), strip));
}

TEST(ChatField, ALongTypedLineScrollsInsideTheFieldAndMovesNothing) {
  for (const auto& [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{668.0f, 405.0f}}) {
    SCOPED_TRACE(width);
    HudApp hud(width, height);
    const engine::Entity field = hud.single<game_ui::chat::input::ChatInputField>();
    const Rect right = hud.computed(hud.single<game_ui::rightpanel::RightPanel>()).rect();
    const Rect box = hud.computed(field).rect();
    hud.world().commands().trigger(events::EnterChatMode{});
    hud.world().flush();
    hud.t.step();
    for (int i = 0; i < 30; ++i) {
      engine::testing::type_text(hud.world(), "and the wolves came down ");
      hud.t.step();
    }
    hud.t.step();
    EXPECT_GT(hud.world().get<engine::ui::TextInputValue>(field)->text.size(), 700u);
    EXPECT_EQ(hud.computed(field).rect(), box);
    EXPECT_EQ(hud.computed(hud.single<game_ui::rightpanel::RightPanel>()).rect(), right);
    EXPECT_GT(hud.world().get<engine::ui::TextInputScroll>(field)->x, 0);
  }
}

}  // namespace
}  // namespace chat_tests
