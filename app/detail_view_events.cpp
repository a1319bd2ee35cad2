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

constexpr TColor kGreen = 0x00FF00;

}  // namespace

int TForm1::buttonColourMode() const { return detail_.buttonColourMode; }

void TForm1::redrawDetailView(int colourMode, Redraw redraw) {
  detail_.crosshairShown = false;
  const int w = std::max(1, image1_->width());
  const int h = std::max(1, image1_->height());
  QImage image(w, h, QImage::Format_RGB32);
  detailEntitiesDrawn_ = 0;
  if (drawingShown_) {
    detailEntitiesDrawn_ = PaintDrawing(
        image, model_,
        ViewDrawRequest(view_, {.colourMode = colourMode,
                                .culling = redraw == Redraw::DrawAll ? Culling::DrawAll : Culling::CullToWindow,
                                .figureIndex = &figureIndex_}));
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
  canvas.rectangle(QRect(detail_.dragStart, corner).normalized().adjusted(0, 0, 1, 1));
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
  if (detail_.pick.line >= 0) {
    const TAcadLineBlk& line = model_.EntLineAry[detail_.pick.line];
    PaintLine(canvas, origin, RelativePoint(line.st, view_.ViewCenter), scale, RelativePoint(line.ed, view_.ViewCenter),
              1, 1, 0, white, 7, TPenStyle::Solid);
  } else if (detail_.pick.circle >= 0) {
    const TCircleBlk& circle = model_.EntCircleAry[detail_.pick.circle];
    PaintArc(canvas, {.origin = origin,
                      .scale = scale,
                      .centre = RelativePoint(circle.center, view_.ViewCenter),
                      .radius = circle.hankei,
                      .colour = white,
                      .penWidth = 7});
  } else if (detail_.pick.arc >= 0) {
    const TArcBlk& arc = model_.EntArcAry[detail_.pick.arc];
    PaintArc(canvas, {.origin = origin,
                      .scale = scale,
                      .centre = RelativePoint(arc.center, view_.ViewCenter),
                      .radius = arc.hankei,
                      .startAngle = arc.st * kDegreesToRadians,
                      .endAngle = arc.ed * kDegreesToRadians,
                      .colour = white,
                      .penWidth = 7});
  } else if (detail_.pick.text >= 0) {
    const TTextBlk& text = model_.EntTextAry[detail_.pick.text];
    PaintArc(canvas, {.origin = origin,
                      .scale = scale,
                      .centre = RelativePoint(TextReferencePoint(text), view_.ViewCenter),
                      .radius = text.code40,
                      .colour = white,
                      .penWidth = 7});
  }
  canvas.setPenMode(PenMode::Copy);
}

void TForm1::image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  if (modifiers & Qt::ShiftModifier) {
    if (!drawingShown_) return;
    const int w = image1_->image.width();
    const int h = image1_->image.height();
    detail_.pick = PickNearest(model_, DetailPixelToWorld(view_, at, w, h));
    if (!detail_.pick.any()) return;
    if (detail_.pick.circle >= 0) setStatusText(CircleRadiusText(model_.EntCircleAry[detail_.pick.circle]));
    if (detail_.pick.arc >= 0) setStatusText(ArcRadiusText(model_.EntArcAry[detail_.pick.arc]));
    if (detail_.pick.text >= 0) setStatusText(TextHeightText(model_.EntTextAry[detail_.pick.text]));
    paintPickHighlight();
    image1_->update();
    return;
  }
  detail_.dragStart = at;
  detail_.dragLast = at;
  if (button == Qt::MiddleButton) {
    detail_.panDragging = true;
    return;
  }
  detail_.bandDragging = true;
  drawRubberBand(at);
  image1_->update();
}

void TForm1::image1MouseMove(Qt::KeyboardModifiers modifiers, QPoint at) {
  if (image1_->image.isNull()) return;
  if (detail_.crosshairShown) drawCrosshair(detail_.crosshairPos);
  drawCrosshair(at);
  detail_.crosshairPos = at;
  detail_.crosshairShown = true;
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  if (!(modifiers & Qt::ShiftModifier) && view_.FitWidth != 0) {
    statusPanels_[1]->setText(VisibleSizeText(view_, w, h));
    statusPanels_[2]->setText(CursorText(view_, at, w, h));
    const bool bothMoved = at.x() != detail_.dragLast.x() && at.y() != detail_.dragLast.y();
    if (detail_.bandDragging && bothMoved) {
      drawRubberBand(detail_.dragLast);
      drawRubberBand(at);
      detail_.dragLast = at;
    } else if (detail_.panDragging && bothMoved && !detail_.panPreviewBusy && drawingShown_) {
      detail_.panPreviewBusy = true;
      const TAcadPoint centre = PanPreviewCentre(view_, DetailPixelToWorld(view_, detail_.dragLast, w, h),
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
      detail_.crosshairShown = false;
      detail_.panPreviewBusy = false;
    }
  }
  image1_->update();
}

void TForm1::image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  if (modifiers & Qt::ShiftModifier) {
    if (detail_.pick.line >= 0) {
      const TAcadLineBlk line = model_.EntLineAry[detail_.pick.line];
      setStatusText(LineLengthText(line, lastMeasuredLine_));
      lastMeasuredLine_ = line;
    }
    if (detail_.pick.any()) {
      paintPickHighlight();  // "not" twice: the highlight is gone
      image1_->update();
    }
    return;
  }
  const bool wasPanning = detail_.panDragging;
  detail_.crosshairShown = detail_.bandDragging = detail_.panDragging = false;
  QElapsedTimer timer;
  timer.start();
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  const TAcadPoint a = DetailPixelToWorld(view_, detail_.dragStart, w, h);
  const TAcadPoint b = DetailPixelToWorld(view_, at, w, h);
  const DragButton drag = (button == Qt::MiddleButton || wasPanning) ? DragButton::Middle
                          : button == Qt::RightButton                ? DragButton::Right
                                                                     : DragButton::Left;
  const Redraw redraw = ApplyGesture(view_, DecideGesture(drag, detail_.dragStart, at), a, b, w, h);
  redrawDetailView(buttonColourMode(), redraw);
  statusPanels_[3]->setText(QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000));
}

void TForm1::image1Wheel(int steps, QPoint at) {
  detail_.crosshairShown = false;
  if (pageControl1_->currentIndex() != 1) return;
  if (at.x() < 0 || at.y() < 0 || at.x() >= image1_->width() || at.y() >= image1_->height()) return;
  image1_->setFocus();  // in the page control; there the view's keys work
  const double k = steps > 0 ? 0.5 : 2.0;
  const int w = image1_->width();
  const int h = image1_->height();
  for (int i = 0; i < std::abs(steps) && ZoomStepAllowed(view_, k, w, h); ++i) {
    WheelZoom(view_, DetailPixelToWorld(view_, at, w, h), k);
  }
  if (detail_.wheelBusy) return;
  detail_.wheelBusy = true;
  QElapsedTimer timer;
  timer.start();
  redrawDetailView(buttonColourMode(), Redraw::Culled);
  statusPanels_[3]->setText(QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000));
  detail_.wheelBusy = false;
}

void TForm1::speedButton1Click() {
  detail_.buttonColourMode = detail_.buttonColourMode == 0 ? 1 : 0;
  speedButton1_->setText(ColourButtonCaption(detail_.buttonColourMode));
  redrawDetailView(detail_.buttonColourMode, Redraw::Culled);
}

void TForm1::n23Click() {
  view_.MonochromeMode = action(QStringLiteral("N23"))->isChecked() ? 1 : 0;
  // The pictures are made again in the new colours when the list page is next shown.
  if (pageControl1_->currentIndex() == 0) browser_.ThumbFolder.clear();
  if (pageControl1_->currentIndex() == 1) redrawDetailView(view_.MonochromeMode, Redraw::Culled);
}
