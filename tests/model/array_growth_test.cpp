// The arrays a big drawing is read into: reserved for the file's size and
// filled record by record, each megabyte made resident ahead of its records.
#include "model/array_growth.h"

#include <gtest/gtest.h>

namespace {

TEST(ArrayGrowth, ABigFilesRecordsAreFilledWhereTheyWereReserved) {
  DrawingModel model;
  ReserveForFileSize(model, 200ll << 20);
  const qsizetype reserved = model.EntLineAry.capacity();
  ASSERT_GE(reserved, 200ll << 20 >> 7);
  // 16 MiB of lines, well past the megabytes made resident ahead.
  const qsizetype count = (16 << 20) / static_cast<qsizetype>(sizeof(TAcadLineBlk));
  for (qsizetype i = 0; i < count; ++i) {
    TAcadLineBlk& line = AppendRecord(model.EntLineAry);
    line.st.x = static_cast<real80>(i);
    line.ed.y = -static_cast<real80>(i);
  }
  EXPECT_EQ(model.EntLineAry.capacity(), reserved);  // filled where it was reserved, never moved
  for (qsizetype i = 0; i < count; i += 997) {
    ASSERT_EQ(model.EntLineAry[i].st.x, static_cast<real80>(i));
    ASSERT_EQ(model.EntLineAry[i].ed.y, -static_cast<real80>(i));
    ASSERT_EQ(model.EntLineAry[i].layer, kLayerZero);
  }
}

}  // namespace
