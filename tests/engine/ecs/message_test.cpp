/*
 * Shows that a message stays readable across one update() but not two, while each reader keeps its
 * own place.
 */
#include <engine/ecs/message.hpp>

#include <gtest/gtest.h>

namespace {

TEST(Messages, EachReaderSeesEachMessageOnceAcrossOneFrameBoundary) {
  engine::Messages<int> messages;
  engine::MessageReader<int> early, late;
  messages.send(1);
  EXPECT_EQ(early.read(messages), std::vector<int>{1});
  messages.update();  // frame boundary
  messages.send(2);
  // This reader starts late and still gets 1, sent before the boundary, ahead of 2.
  EXPECT_EQ(late.read(messages), (std::vector<int>{1, 2}));
  EXPECT_EQ(early.read(messages), std::vector<int>{2});
  messages.update();
  messages.update();  // two boundaries: unread messages are gone
  EXPECT_TRUE(late.read(messages).empty());
}

}  // namespace
