// Pan frames made by moving the picture before and painting what that
// uncovers, and the scaled picture a wheel step shows first.
#include "render/view_motion.h"

#include "platform/qt_canvas.h"
#include "render/box_index.h"
#include "render/decomposition.h"
#include "render/paint_picture.h"

#include "dxf_fixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// Lines, circles, arcs, wide polylines and texts of several colours in a
// 1000 x 1000 field.
std::string Field() {
  std::mt19937 random(31);
  std::uniform_real_distribution<double> field(0, 1000);
  std::uniform_real_distribution<double> unit(0, 1);
  DxfPairs entities;
  for (int i = 0; i < 3000; ++i) {
    const double x = field(random);
    const double y = field(random);
    const double r = unit(random);
    const DxfPairs common = {{8, "0"}, {62, std::to_string(1 + random() % 7)}};
    if (r < 0.55) {
      const double length = std::pow(10.0, -1 + 3.5 * unit(random));
      const double angle = unit(random) * 2 * M_PI;
      entities.push_back({0, "LINE"});
      entities.insert(entities.end(), common.begin(), common.end());
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {11, Number(x + length * std::cos(angle))},
                                       {21, Number(y + length * std::sin(angle))}});
    } else if (r < 0.7) {
      entities.push_back({0, "CIRCLE"});
      entities.insert(entities.end(), common.begin(), common.end());
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {40, Number(std::pow(10.0, -1 + 3 * unit(random)))}});
    } else if (r < 0.85) {
      entities.push_back({0, "ARC"});
      entities.insert(entities.end(), common.begin(), common.end());
      const double start = unit(random) * 360;
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {40, Number(std::pow(10.0, -1 + 3 * unit(random)))},
                                       {50, Number(start)}, {51, Number(std::fmod(start + unit(random) * 359, 360))}});
    } else if (r < 0.92) {
      entities.push_back({0, "LWPOLYLINE"});
      entities.insert(entities.end(), common.begin(), common.end());
      entities.insert(entities.end(), {{90, "3"}, {70, "1"}, {43, "2"}});
      for (int k = 0; k < 3; ++k) {
        entities.insert(entities.end(), {{10, Number(x + 30 * unit(random))}, {20, Number(y + 30 * unit(random))}});
      }
    } else {
      entities.push_back({0, "TEXT"});
      entities.insert(entities.end(), common.begin(), common.end());
      entities.insert(entities.end(), {{10, Number(x)}, {20, Number(y)}, {40, Number(2 + 10 * unit(random))},
                                       {1, "TEXT " + std::to_string(i)}});
    }
  }
  return DxfFile({Section("ENTITIES", entities)});
}

struct Prepared {
  std::unique_ptr<ReadOutcome> read = ReadText(Field());
  WorldBox extents = PrepareModel(read->model);
  FigureIndexCache index;
};

DrawRequest RequestAt(const TAcadPoint& centre, double fitWidth, Prepared& p) {
  return {.centre = centre, .fitWidth = fitWidth, .fitHeight = fitWidth, .zoom = 0.85,
          .culling = Culling::CullToWindow, .figureIndex = &p.index};
}

QImage Exact(Prepared& p, const DrawRequest& request) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  PaintDrawing(image, p.read->model, request, PaintThreads::One);
  return image;
}

// How two pictures differ: in how many pixels, and in how many at most in
// one row or one column.
struct Difference {
  qint64 pixels = 0;
  int inOneRow = 0;
  int inOneColumn = 0;
};

Difference Compare(const QImage& a, const QImage& b) {
  Difference d;
  std::vector<int> columns(static_cast<std::size_t>(a.width()), 0);
  for (int y = 0; y < a.height(); ++y) {
    int row = 0;
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      ++row;
      ++columns[static_cast<std::size_t>(x)];
    }
    d.pixels += row;
    d.inOneRow = std::max(d.inOneRow, row);
  }
  for (const int column : columns) d.inOneColumn = std::max(d.inOneColumn, column);
  return d;
}

TEST(PanFrame, TheStripsAMoveUncovers) {
  const QSize size(100, 50);
  const struct {
    QPoint shift;
    QList<QRect> strips;
    bool pays;
  } cases[] = {
      {{0, 0}, {}, true},
      {{10, 0}, {QRect(0, 0, 10, 50)}, true},
      {{-10, 0}, {QRect(90, 0, 10, 50)}, true},
      {{0, 7}, {QRect(0, 0, 100, 7)}, true},
      {{0, -7}, {QRect(0, 43, 100, 7)}, true},
      {{10, 7}, {QRect(0, 0, 10, 50), QRect(10, 0, 90, 7)}, true},
      {{-10, -7}, {QRect(90, 0, 10, 50), QRect(0, 43, 90, 7)}, true},
      {{50, 0}, {QRect(0, 0, 50, 50)}, true},   // half the picture: still moved
      {{51, 0}, {QRect(0, 0, 51, 50)}, false},  // more than half: the thinned preview
      {{30, 20}, {QRect(0, 0, 30, 50), QRect(30, 0, 70, 20)}, false},
      {{100, 3}, {QRect(0, 0, 100, 50)}, false},  // moved off altogether
      {{-3, -60}, {QRect(0, 0, 100, 50)}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UncoveredStrips(size, c.shift), c.strips) << c.shift.x() << ", " << c.shift.y();
    EXPECT_EQ(MovedFramePays(size, c.shift), c.pays) << c.shift.x() << ", " << c.shift.y();
  }
}

// A frame moved from the picture before, its strips painted culled to
// themselves, is the drawing painted whole at the new centre, not a thinned
// one: the pan follows the hand with the real drawing. Not to the pixel: Qt
// rasterises a big arc or circle a pixel apart at another place, and a figure
// just beside the picture may reach its edge pixels without being painted
// there. No strip is left out or misplaced: that would differ along whole
// rows or columns.
TEST(PanFrame, AMovedFrameIsTheDrawingAtTheNewCentre) {
  Prepared p;
  for (const double fitWidth : {1000.0, 250.0, 40.0}) {
    const TAcadPoint start{400, 600, 0};
    const double scale = ViewScale(fitWidth, fitWidth, kWidth, kHeight, 0.85);
    QImage frame = Exact(p, RequestAt(start, fitWidth, p));
    QPoint moved(0, 0);
    // A hand's moves, one after the other, each frame the base of the next.
    for (const QPoint shift : {QPoint(12, 5), QPoint(3, -9), QPoint(-40, 1), QPoint(0, 17), QPoint(-1, -1),
                               QPoint(200, 0), QPoint(-150, -120)}) {
      moved += shift;
      const TAcadPoint centre{start.x - moved.x() * scale, start.y + moved.y() * scale, 0};
      const DrawRequest request = RequestAt(centre, fitWidth, p);
      PaintMovedFrame(frame, shift, p.read->model, request);
      const QImage exact = Exact(p, request);
      const Difference d = Compare(frame, exact);
      const std::string where = "width " + std::to_string(fitWidth) + ", moved by " + std::to_string(moved.x()) +
                                ", " + std::to_string(moved.y());
      EXPECT_LE(d.pixels, kWidth * kHeight / 400) << where;
      EXPECT_LE(d.inOneRow, 40) << where;
      EXPECT_LE(d.inOneColumn, 40) << where;
      // The thinned preview at the same centre is far from it.
      DrawRequest thinned = request;
      thinned.thinning = Thinning::EverySecond;
      EXPECT_GT(Compare(Exact(p, thinned), exact).pixels, 4 * d.pixels) << where;
    }
  }
}

// The scaled picture puts each world point where the new view shows it: the
// pixel under the cursor stays; a step out leaves a border of background; a
// scale far beyond the picture shows background only.
TEST(ZoomPreview, TheScaledPictureKeepsThePointUnderTheCursor) {
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
  }
  ViewState from;
  from.ViewCenter = {500, 500, 0};
  from.FitWidth = from.FitHeight = 1000;
  const QPoint cursor(123, 77);
  const TAcadPoint under = PixelToWorld(from.ViewCenter, cursor, kHeight, from.FitWidth, from.FitHeight, kWidth,
                                        from.ZoomFactor);
  const auto zoomed = [&](double k) {
    ViewState to = from;
    to.FitWidth *= k;
    to.FitHeight *= k;
    to.ViewCenter = {under.x - (under.x - from.ViewCenter.x) * k, under.y - (under.y - from.ViewCenter.y) * k, 0};
    return to;
  };
  // Which pixel of `picture` a pixel came from.
  const auto sourceOf = [](QRgb pixel) {
    return QPoint(qRed(pixel) + 256 * (qBlue(pixel) / 16), qGreen(pixel) + 256 * (qBlue(pixel) % 16));
  };
  // In: every pixel comes from the one at half its distance from the cursor.
  const QImage in = ScaledPicture(picture, from, zoomed(0.5), 0);
  EXPECT_EQ(in.pixel(cursor), picture.pixel(cursor));
  for (const QPoint at : {QPoint(0, 0), QPoint(639, 399), QPoint(300, 200), QPoint(125, 79)}) {
    EXPECT_LE((sourceOf(in.pixel(at)) - (cursor + (at - cursor) / 2)).manhattanLength(), 2) << at.x() << ", " << at.y();
  }
  // Out: the picture at half size about the cursor, background round it.
  const QImage out = ScaledPicture(picture, from, zoomed(2), 0x0000FF);
  EXPECT_EQ(out.pixel(cursor), picture.pixel(cursor));
  for (const QPoint source : {QPoint(2, 2), QPoint(637, 397), QPoint(300, 200)}) {
    const QPoint at = cursor + (source - cursor) / 2;
    EXPECT_LE((sourceOf(out.pixel(at)) - source).manhattanLength(), 4) << source.x() << ", " << source.y();
  }
  EXPECT_EQ(out.pixel(kWidth - 1, kHeight - 1), qRgb(255, 0, 0));
  EXPECT_EQ(out.pixel(cursor + (QPoint(kWidth, kHeight) - cursor) / 2 + QPoint(2, 2)), qRgb(255, 0, 0));
  // Far beyond: nothing worth showing.
  const QImage far = ScaledPicture(picture, from, zoomed(1.0 / 1024), 0);
  EXPECT_EQ(far.pixel(cursor), qRgb(0, 0, 0));
  EXPECT_TRUE(ScaledPicture(QImage(), from, zoomed(0.5), 0).isNull());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  InstallFontSubstitutes();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
