#include "platform/recording_canvas.h"

#include <gtest/gtest.h>

namespace {

void DrawSomething(Canvas& canvas) {
  if (canvas.penColor() != 0x0000FF) canvas.setPenColor(0x0000FF);
  if (canvas.penWidth() != 3) canvas.setPenWidth(3);
  canvas.setBrushStyle(BrushStyle::Clear);
  canvas.moveTo({1, 2});
  canvas.lineTo({30, 40});
  canvas.textOut({5, 5}, QStringLiteral("平面図"));
}

// A canvas used again after reset() records what a new canvas records:
// nothing of the pen, brush or calls of its earlier use is left.
TEST(RecordingCanvas, AfterResetItRecordsAsANewCanvas) {
  RecordingCanvas used;
  DrawSomething(used);
  used.setPenMode(PenMode::Xor);
  used.reset();
  EXPECT_TRUE(used.calls().empty());
  RecordingCanvas fresh;
  EXPECT_EQ(used.penColor(), fresh.penColor());
  EXPECT_EQ(used.penWidth(), fresh.penWidth());
  EXPECT_EQ(used.penMode(), fresh.penMode());
  EXPECT_EQ(used.brushStyle(), fresh.brushStyle());
  DrawSomething(used);
  DrawSomething(fresh);
  ASSERT_EQ(used.calls().size(), fresh.calls().size());
  for (std::size_t i = 0; i < used.calls().size(); ++i) {
    const CanvasCall& a = used.calls()[i];
    const CanvasCall& b = fresh.calls()[i];
    EXPECT_TRUE(a.kind == b.kind && a.point == b.point && a.colour == b.colour && a.value == b.value &&
                a.text == b.text && a.drawnColour == b.drawnColour && a.drawnWidth == b.drawnWidth)
        << "call " << i;
  }
}

}  // namespace
