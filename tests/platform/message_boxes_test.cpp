/*
 * Checks that the recording message boxes give the scripted answer first, answer Ok to an Ok box
 * after that, and keep what was shown in order.
 */
#include "platform/message_boxes.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingMessageBoxes, RecordsAndAnswersFromTheScript) {
  RecordingMessageBoxes boxes;
  boxes.answerNext(MessageAnswer::No);
  EXPECT_EQ(boxes.show("q", "c", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
  EXPECT_EQ(boxes.show("i", "c", MessageIcon::Information, MessageButtons::Ok), MessageAnswer::Ok);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("q"));
  EXPECT_EQ(boxes.shown()[1].icon, MessageIcon::Information);
}

}  // namespace
