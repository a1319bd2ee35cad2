// The detail view's mouse: crosshair, rubber band, pan preview, the release
// gestures, the wheel and Shift-click measuring. The maths is in detail/.
#include "app/main_window.h"

#include "app/detail_image.h"
#include "app/show_drawing.h"
#include "detail/zoom_limits.h"

#include "platform/qt_canvas.h"
#include "render/draw_pass.h"
#include "render/geometry.h"
#include "render/paint_picture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString kMonochromeCaption = QStringLiteral("モノクロ表示");
const QString kColourCaption = QStringLiteral("カラー表示");
constexpr TColor kGreen = 0x00FF00;

}  // namespace

int TForm1::buttonColourMode() const { return speedButton1_->text() == kMonochromeCaption ? 0 : 1; }

void TForm1::redrawDetailView(int colourMode, Redraw redraw) {
  crosshairShown_ = false;
  const int w = std::max(1, image1_->width());
  const int h = std::max(1, image1_->height());
  QImage image(w, h, QImage::Format_RGB32);
  detailEntitiesDrawn_ = 0;
  if (drawingShown_) {
    detailEntitiesDrawn_ =
        PaintDrawing(image, model_,
                     DrawRequest{.centre = view_.ViewCenter,
                                 .fitWidth = view_.FitWidth,
                                 .fitHeight = view_.FitHeight,
                                 .zoom = view_.ZoomFactor,
                                 .colourMode = colourMode,
                                 .culling = redraw == Redraw::DrawAll ? Culling::DrawAll : Culling::CullToWindow,
                                 .figureIndex = &figureIndex_});
  } else if (QImage preview = previewFallbackPath_.isEmpty()
                                   ? QImage()
                                   : DwgPreviewPicture(previewFallbackPath_, w, h, StretchModeOf(settings_.bltMode),
                                                       settings_.clipFlag);
             !preview.isNull()) {
    image = std::move(preview);
  } else {
    QtPainterCanvas canvas(image);
    ClearCanvas(canvas, w, h, 0);
    if (placeholderShown_) PaintPlaceholder(canvas, w, h);  // the cross stays at every size
  }
  image1_->image = image;
  image1_->update();
  // The visible size changes with the picture, not only when the mouse moves.
  if (drawingShown_ && pageControl1_->currentIndex() == 1) statusPanels_[1]->setText(VisibleSizeText(view_, w, h));
}

void TForm1::drawRubberBand(QPoint corner) {
  QtPainterCanvas canvas(image1_->image);
  canvas.setPenStyle(TPenStyle::DashDotDot);
  canvas.setPenMode(PenMode::NotXor);
  canvas.setPenWidth(3);
  canvas.setPenColor(0);
  canvas.setBrushStyle(BrushStyle::Clear);
  canvas.rectangle(QRect(dragStart_, corner).normalized().adjusted(0, 0, 1, 1));
  canvas.setPenMode(PenMode::Copy);
}

void TForm1::drawCrosshair(QPoint at) {
  QtPainterCanvas canvas(image1_->image);
  canvas.setPenMode(PenMode::Xor);
  canvas.setPenColor(kGreen);
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  canvas.moveTo({0, at.y() - 1});
  canvas.lineTo({w, at.y() - 1});
  canvas.moveTo({at.x() - 1, 0});
  canvas.lineTo({at.x() - 1, h});
}

void TForm1::paintPickHighlight() {
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  const double scale = ViewScale(view_.FitWidth, view_.FitHeight, w, h, view_.ZoomFactor);
  const QPoint origin(w / 2, h / 2);
  QtPainterCanvas canvas(image1_->image);
  canvas.setPenMode(PenMode::Not);
  const TColor white = 0xFFFFFF;
  if (pick_.line >= 0) {
    const TAcadLineBlk& line = model_.EntLineAry[pick_.line];
    PaintLine(canvas, origin, RelativePoint(line.st, view_.ViewCenter), scale, RelativePoint(line.ed, view_.ViewCenter),
              1, 1, 0, white, 7, TPenStyle::Solid);
  } else if (pick_.circle >= 0) {
    const TCircleBlk& circle = model_.EntCircleAry[pick_.circle];
    PaintArc(canvas, origin, RelativePoint(circle.center, view_.ViewCenter), scale, circle.hankei, 0, 0, 1, 1, 0, white,
             7, TPenStyle::Solid);
  } else if (pick_.arc >= 0) {
    const TArcBlk& arc = model_.EntArcAry[pick_.arc];
    PaintArc(canvas, origin, RelativePoint(arc.center, view_.ViewCenter), scale, arc.hankei, arc.st * kDegreesToRadians,
             arc.ed * kDegreesToRadians, 1, 1, 0, white, 7, TPenStyle::Solid);
  } else if (pick_.text >= 0) {
    const TTextBlk& text = model_.EntTextAry[pick_.text];
    PaintArc(canvas, origin, RelativePoint(TextReferencePoint(text), view_.ViewCenter), scale, text.code40, 0, 0, 1, 1,
             0, white, 7, TPenStyle::Solid);
  }
  canvas.setPenMode(PenMode::Copy);
}

void TForm1::image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  if (modifiers & Qt::ShiftModifier) {
    if (!drawingShown_) return;
    const int w = image1_->image.width();
    const int h = image1_->image.height();
    pick_ = PickNearest(model_, DetailPixelToWorld(view_, at, w, h));
    if (!pick_.any()) return;
    if (pick_.circle >= 0) statusPanels_[0]->setText(CircleRadiusText(model_.EntCircleAry[pick_.circle]));
    if (pick_.arc >= 0) statusPanels_[0]->setText(ArcRadiusText(model_.EntArcAry[pick_.arc]));
    if (pick_.text >= 0) statusPanels_[0]->setText(TextHeightText(model_.EntTextAry[pick_.text]));
    paintPickHighlight();
    image1_->update();
    return;
  }
  dragStart_ = at;
  dragLast_ = at;
  if (button == Qt::MiddleButton) {
    panDragging_ = true;
    return;
  }
  bandDragging_ = true;
  drawRubberBand(at);
  image1_->update();
}

void TForm1::image1MouseMove(Qt::KeyboardModifiers modifiers, QPoint at) {
  if (image1_->image.isNull()) return;
  if (crosshairShown_) drawCrosshair(crosshairPos_);
  drawCrosshair(at);
  crosshairPos_ = at;
  crosshairShown_ = true;
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  if (!(modifiers & Qt::ShiftModifier) && view_.FitWidth != 0) {
    statusPanels_[1]->setText(VisibleSizeText(view_, w, h));
    statusPanels_[2]->setText(CursorText(view_, at, w, h));
    const bool bothMoved = at.x() != dragLast_.x() && at.y() != dragLast_.y();
    if (bandDragging_ && bothMoved) {
      drawRubberBand(dragLast_);
      drawRubberBand(at);
      dragLast_ = at;
    } else if (panDragging_ && bothMoved && !panPreviewBusy_ && drawingShown_) {
      panPreviewBusy_ = true;
      const TAcadPoint centre = PanPreviewCentre(view_, DetailPixelToWorld(view_, dragLast_, w, h),
                                                 DetailPixelToWorld(view_, at, w, h));
      QImage preview(w, h, QImage::Format_RGB32);
      PaintDrawing(preview, model_,
                   DrawRequest{.centre = centre,
                               .fitWidth = view_.FitWidth,
                               .fitHeight = view_.FitHeight,
                               .zoom = view_.ZoomFactor,
                               .colourMode = buttonColourMode(),
                               .culling = Culling::CullToWindow,
                               .thinning = Thinning::EverySecond,
                               .figureIndex = &figureIndex_});
      image1_->image = preview;
      crosshairShown_ = false;
      panPreviewBusy_ = false;
    }
  }
  image1_->update();
}

void TForm1::image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  if (modifiers & Qt::ShiftModifier) {
    if (pick_.line >= 0) {
      const TAcadLineBlk line = model_.EntLineAry[pick_.line];
      statusPanels_[0]->setText(LineLengthText(line, lastMeasuredLine_));
      lastMeasuredLine_ = line;
    }
    if (pick_.any()) {
      paintPickHighlight();  // "not" twice: the highlight is gone
      image1_->update();
    }
    return;
  }
  const bool wasPanning = panDragging_;
  crosshairShown_ = bandDragging_ = panDragging_ = false;
  QElapsedTimer timer;
  timer.start();
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  const TAcadPoint a = DetailPixelToWorld(view_, dragStart_, w, h);
  const TAcadPoint b = DetailPixelToWorld(view_, at, w, h);
  const DragButton drag = (button == Qt::MiddleButton || wasPanning) ? DragButton::Middle
                          : button == Qt::RightButton                ? DragButton::Right
                                                                     : DragButton::Left;
  const Redraw redraw = ApplyGesture(view_, DecideGesture(drag, dragStart_, at), a, b, w, h);
  redrawDetailView(buttonColourMode(), redraw);
  statusPanels_[3]->setText(QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000));
}

void TForm1::image1Wheel(int steps, QPoint at) {
  crosshairShown_ = false;
  if (pageControl1_->currentIndex() != 1) return;
  if (at.x() < 0 || at.y() < 0 || at.x() >= image1_->width() || at.y() >= image1_->height()) return;
  image1_->setFocus();  // in the page control; there the view's keys work
  const double k = steps > 0 ? 0.5 : 2.0;
  const int w = image1_->width();
  const int h = image1_->height();
  for (int i = 0; i < std::abs(steps) && ZoomStepAllowed(view_, k, w, h); ++i) {
    WheelZoom(view_, DetailPixelToWorld(view_, at, w, h), k);
  }
  if (wheelBusy_) return;
  wheelBusy_ = true;
  QElapsedTimer timer;
  timer.start();
  redrawDetailView(buttonColourMode(), Redraw::Culled);
  statusPanels_[3]->setText(QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000));
  wheelBusy_ = false;
}

void TForm1::speedButton1Click() {
  const bool toMonochrome = speedButton1_->text() == kMonochromeCaption;
  speedButton1_->setText(toMonochrome ? kColourCaption : kMonochromeCaption);
  redrawDetailView(toMonochrome ? 1 : 0, Redraw::Culled);
}

void TForm1::n23Click() {
  view_.MonochromeMode = action(QStringLiteral("N23"))->isChecked() ? 1 : 0;
  // The pictures are made again in the new colours when the list page is next shown.
  if (pageControl1_->currentIndex() == 0) browser_.ThumbFolder.clear();
  if (pageControl1_->currentIndex() == 1) redrawDetailView(view_.MonochromeMode, Redraw::Culled);
}
