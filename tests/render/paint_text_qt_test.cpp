/*
 * Paints single aligned and fit texts with real fonts into an image and checks that they span the
 * distance between their two points. Each case is read from a small DXF text and painted by
 * PaintText through a wrapper around the Qt canvas. The wrapper's notes are compared with the
 * expected pixels, then the image itself is scanned for ink. Fonts need an existing
 * QGuiApplication, so main creates it before the tests run.
 */
#include "render/paint_text.h"

#include "platform/qt_canvas.h"
#include "render/decomposition.h"
#include "render/text_layout.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// Passes every call to a Qt canvas and notes, at each text output, where the
// string went and how wide the selected font draws it.
class MeasuringCanvas final : public Canvas {
public:
  explicit MeasuringCanvas(QtPainterCanvas& canvas) : canvas_(canvas) {}

  struct Output {
    QPoint topLeft;
    int width = 0;
    int averageWidth = 0;
  };
  const std::vector<Output>& outputs() const { return outputs_; }

  int penWidth() const override { return canvas_.penWidth(); }
  void setPenWidth(int width) override { canvas_.setPenWidth(width); }
  TColor penColor() const override { return canvas_.penColor(); }
  void setPenColor(TColor colour) override { canvas_.setPenColor(colour); }
  TPenStyle penStyle() const override { return canvas_.penStyle(); }
  void setPenStyle(TPenStyle style) override { canvas_.setPenStyle(style); }
  PenMode penMode() const override { return canvas_.penMode(); }
  void setPenMode(PenMode mode) override { canvas_.setPenMode(mode); }
  TColor brushColor() const override { return canvas_.brushColor(); }
  void setBrushColor(TColor colour) override { canvas_.setBrushColor(colour); }
  BrushStyle brushStyle() const override { return canvas_.brushStyle(); }
  void setBrushStyle(BrushStyle style) override { canvas_.setBrushStyle(style); }
  void moveTo(QPoint point) override { canvas_.moveTo(point); }
  void lineTo(QPoint point) override { canvas_.lineTo(point); }
  void arc(QRect box, QPoint start, QPoint end) override { canvas_.arc(box, start, end); }
  void rectangle(QRect box) override { canvas_.rectangle(box); }
  void polyline(const QList<QPoint>& points) override { canvas_.polyline(points); }
  void polyPolygon(const QList<QList<QPoint>>& rings, FillRule rule) override { canvas_.polyPolygon(rings, rule); }
  void setPixel(QPoint point, TColor colour) override { canvas_.setPixel(point, colour); }
  QString fontFace() const override { return canvas_.fontFace(); }
  // Keeps the font as requested, so that textOut can report the average width that was asked for.
  CanvasFont selectFont(const CanvasFont& font) override {
    font_ = font;
    return canvas_.selectFont(font);
  }
  TColor fontColor() const override { return canvas_.fontColor(); }
  void setFontColor(TColor colour) override { canvas_.setFontColor(colour); }
  void textOut(QPoint topLeft, const QString& text) override {
    // The width is measured now, while the font that draws this string is still selected.
    outputs_.push_back({topLeft, canvas_.textWidth(text), font_.averageWidth});
    canvas_.textOut(topLeft, text);
  }
  int textWidth(const QString& text) override { return canvas_.textWidth(text); }

private:
  // Not owned: the wrapped canvas must outlive this one.
  QtPainterCanvas& canvas_;
  std::vector<Output> outputs_;
  CanvasFont font_;
};

TEST(PaintTextOnQt, AlignedAndFitTextsSpanTheirPoints) {
  if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic"))) GTEST_SKIP() << "IPA fonts missing";
  // 0.1 units a pixel, the origin at pixel (20, 80): the first point (0, 0)
  // falls on pixel x 20, the second at 20 + its x × 10.
  constexpr double kScale = 0.1;
  const QPoint origin(20, 80);
  const struct {
    const char* what;
    const char* text;
    const char* alignment;
    const char* height;
    // At 10 pixels a unit, 30 ends at pixel 320, inside the 360-pixel image.
    const char* secondX;
  } cases[] = {
      {"fit title", "Ｆ－２４０３５", "5", "3", "30"},
      {"aligned title", "Ｆ－２４０３５", "3", "3", "30"},
      {"small fit title", "Ｆ－２４０３５", "5", "1.2", "12"},
      {"fit squeezed", "ＡＢＣ－１２", "5", "3", "8"},
      {"fit half-width", "A-101", "5", "2", "25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto read = ReadText(DxfFile({Section("ENTITIES", {{0, "TEXT"}, {1, c.text}, {10, "0"}, {20, "0"}, {40, c.height},
                                                       {72, c.alignment}, {11, c.secondX}, {21, "0"}})}));
    ASSERT_EQ(read->model.EntTextAry.size(), 1);
    const TTextBlk& t = read->model.EntTextAry[0];
    QImage image(360, 120, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    std::vector<MeasuringCanvas::Output> outputs;
    {
      // Both canvases are gone before the pixels are read; the outputs are copied out because they
      // belong to the measuring one.
      QtPainterCanvas qt(image);
      MeasuringCanvas canvas(qt);
      PaintText(canvas, origin, t, t.str, {0, 0, 0}, 0xFFFFFF, kScale);
      outputs = canvas.outputs();
    }
    ASSERT_EQ(outputs.size(), 1u);
    const int first = origin.x();
    // 0.1 has no exact binary form, so a quotient may fall just short of a whole number, which a
    // plain cast would cut down. For 8 the result is 20 + 80 = 100.
    const int second = origin.x() + static_cast<int>(std::lround(std::stod(c.secondX) / kScale));
    EXPECT_EQ(outputs[0].topLeft.x(), first);
    // The average width is whole pixels: the string's width moves in steps of
    // width / averageWidth, so it lands within half a step, or 2 pixels where
    // the steps are finer.
    const MeasuringCanvas::Output& out = outputs[0];
    // Stops the test on zero, which the next line would divide by.
    ASSERT_GT(out.averageWidth, 0);
    // A string 300 pixels wide at average width 15 may miss by 300 / 30 = 10 pixels; at average
    // width 100 the floor of 2 applies.
    const double halfStep = std::max(2.0, out.width / (2.0 * out.averageWidth));
    EXPECT_NEAR(out.topLeft.x() + out.width, second, halfStep) << "average width " << out.averageWidth;
    // What is inked stays between the points.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // The text is white on black, so whatever is not pure black counts as ink, blended edges
        // included.
        if (image.pixel(x, y) == qRgb(0, 0, 0)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GE(left, first - 1);
    EXPECT_LE(right, second + 1);
    // Also fails when nothing was drawn: left stays 360 and right -1, which the two checks above
    // let pass. For points 300 pixels apart, the ink must span more than 240.
    EXPECT_GT(right - left, (second - first) * 8 / 10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform plugin when the application is constructed, so this must be set first;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
