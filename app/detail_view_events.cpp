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
#include "render/view_motion.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Pure green in either byte order, since only the middle byte is set. Under the xor pen it flips
// just the green bits of a pixel, so black turns green and white turns magenta.
constexpr TColor kGreen = 0x00FF00;

// The crosshair at `at`, drawn inverted: drawn twice, it is gone.
void DrawCrosshairOn(QImage& image, QPoint at) {
  QtPainterCanvas canvas(image);
  canvas.setPenMode(PenMode::Xor);
  canvas.setPenColor(kGreen);
  const int w = image.width();
  const int h = image.height();
  // Both lines lie one pixel up and left of `at`: a pointer at (100, 50) gives row 49 and column
  // 99. To erase them, call again with the same point on an image of the same size.
  canvas.moveTo({0, at.y() - 1});
  canvas.lineTo({w, at.y() - 1});
  canvas.moveTo({at.x() - 1, 0});
  canvas.lineTo({at.x() - 1, h});
}

// The picture shown, without the crosshair.
QImage WithoutCrosshair(const QImage& shown, const DetailState& detail) {
  // A QImage shares its pixels until one side is written to, so this copy is cheap and erasing the
  // crosshair in it leaves the shown image as it was.
  QImage picture = shown;
  if (detail.crosshairShown && !picture.isNull()) DrawCrosshairOn(picture, detail.crosshairPos);
  return picture;
}

}  // namespace

int TForm1::buttonColourMode() const { return detail_.buttonColourMode; }

// The timer is created by the first wheel step, so it is null until then. It is single shot and no
// longer counts as active once it has fired or been stopped.
bool TForm1::detailRedrawPending() const { return zoomRedraw_ && zoomRedraw_->isActive(); }

// Builds a whole new image, so crosshair, rubber band and pick highlight vanish with the old one
// and need no erasing first. The picture comes from the first source that applies: the drawing,
// the preview of the fallback path, or a cleared canvas with or without the placeholder.
void TForm1::redrawDetailView(int colourMode, Redraw redraw) {
  // The exact picture of the view now: a wheel step's waiting redraw is done too.
  if (zoomRedraw_) zoomRedraw_->stop();
  zoomBase_ = QImage();
  detail_.crosshairShown = false;
  const int w = std::max(1, image1_->width());
  const int h = std::max(1, image1_->height());
  // A new QImage has undefined pixels, so each branch below has to cover the whole image or
  // replace it.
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

// Draws the band from dragStart to `corner`. The NotXor pen with colour 0 inverts what lies below,
// so a second call with the same corner erases it, as long as dragStart has not changed in
// between.
void TForm1::drawRubberBand(QPoint corner) {
  QtPainterCanvas canvas(image1_->image);
  canvas.setPenStyle(TPenStyle::DashDotDot);
  canvas.setPenMode(PenMode::NotXor);
  canvas.setPenWidth(3);
  canvas.setPenColor(0);
  canvas.setBrushStyle(BrushStyle::Clear);
  // QRect built from two points includes both, so equal points give 1x1, which the adjustment
  // widens to 2x2.
  canvas.rectangle(QRect(detail_.dragStart, corner).normalized().adjusted(0, 0, 1, 1));
  canvas.setPenMode(PenMode::Copy);
}

void TForm1::drawCrosshair(QPoint at) { DrawCrosshairOn(image1_->image, at); }

// Inverts the picked entity's outline. The press calls it to show the highlight and the release
// calls it again to remove it, which works only while pick, view and image size stay the same. A
// text is marked by a circle about its reference point with code40 as radius.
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
    // The pick is stored even when nothing was hit. That replaces the pick of an earlier press, so
    // the Shift release after a miss finds nothing to erase.
    detail_.pick = PickNearest(model_, DetailPixelToWorld(view_, at, w, h));
    if (!detail_.pick.any()) return;
    if (detail_.pick.circle >= 0) setStatusText(CircleRadiusText(model_.EntCircleAry[detail_.pick.circle]));
    if (detail_.pick.arc >= 0) setStatusText(ArcRadiusText(model_.EntArcAry[detail_.pick.arc]));
    if (detail_.pick.text >= 0) setStatusText(TextHeightText(model_.EntTextAry[detail_.pick.text]));
    paintPickHighlight();
    image1_->update();
    return;
  }
  // A press used for measuring starts no drag, so the drag fields stay untouched.
  if (measurePress(button, modifiers, at)) return;
  detail_.dragStart = at;
  detail_.dragLast = at;
  if (button == Qt::MiddleButton) {
    detail_.panDragging = true;
    // Frames move the exact picture's pixels: a wheel step's one is made first.
    if (detailRedrawPending()) finishWheelZoom();
    // Taken without the crosshair, as its lines would otherwise be carried along with the moved
    // pixels. panFrameAt_ holds the pointer position this frame belongs to.
    panFrame_ = WithoutCrosshair(image1_->image, detail_);
    panFrameAt_ = at;
    return;
  }
  detail_.bandDragging = true;
  // The band is drawn even at zero size because the first band move erases one at dragLast, which
  // is still the pressed point.
  drawRubberBand(at);
  image1_->update();
}

void TForm1::image1MouseMove(Qt::KeyboardModifiers modifiers, QPoint at) {
  if (image1_->image.isNull()) return;
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  const bool navigating = !(modifiers & Qt::ShiftModifier) && view_.FitWidth != 0;
  // A band or pan step needs both coordinates to differ from dragLast: from (100, 100), a move to
  // (140, 100) gives none and (140, 101) does. The release works from dragStart and its own
  // position, so it does not depend on these steps.
  const bool bothMoved = at.x() != detail_.dragLast.x() && at.y() != detail_.dragLast.y();
  const bool bandMoves = navigating && detail_.bandDragging && bothMoved;
  const bool panFrame =
      navigating && !bandMoves && detail_.panDragging && bothMoved && !detail_.panPreviewBusy && drawingShown_;
  // A pan frame replaces the picture, crosshair and all: none is drawn on it.
  if (!panFrame) {
    if (detail_.crosshairShown) drawCrosshair(detail_.crosshairPos);
    drawCrosshair(at);
    detail_.crosshairPos = at;
    detail_.crosshairShown = true;
  }
  if (navigating) {
    statusPanels_[1]->setText(VisibleSizeText(view_, w, h));
    statusPanels_[2]->setText(CursorText(view_, at, w, h));
  }
  if (bandMoves) {
    // Crosshair and band both invert, so either can be erased while the other lies across it.
    // dragLast must advance only after the old band is erased.
    drawRubberBand(detail_.dragLast);
    drawRubberBand(at);
    detail_.dragLast = at;
  } else if (panFrame) {
    detail_.panPreviewBusy = true;
    // dragLast stays at the pressed point during a pan and view_ is not changed, so each centre
    // comes from the whole drag. The pixel shift below counts from the last frame instead: pressed
    // at (100, 100), last frame at (110, 104), pointer now at (125, 103), the shift is (15, -1).
    const TAcadPoint centre = PanPreviewCentre(view_, DetailPixelToWorld(view_, detail_.dragLast, w, h),
                                               DetailPixelToWorld(view_, at, w, h));
    const DrawRequest request{.centre = centre,
                              .fitWidth = view_.FitWidth,
                              .fitHeight = view_.FitHeight,
                              .zoom = view_.ZoomFactor,
                              .colourMode = buttonColourMode(),
                              .culling = Culling::CullToWindow,
                              .figureIndex = &figureIndex_};
    const QPoint shift = at - panFrameAt_;
    if (panFrame_.size() == QSize(w, h) && MovedFramePays(panFrame_.size(), shift)) {
      // The frame before, moved with the pointer, and what that uncovers
      // painted in full; moved in place, shown by nothing else meanwhile.
      image1_->image = QImage();
      // After a frame has been shown, image1_->image shares its pixels with panFrame_. Emptying it
      // above drops that share, so the move does not copy the picture first.
      PaintMovedFrame(panFrame_, shift, model_, request);
    } else {
      // Too much uncovered at once: the quick preview, thinned.
      panFrame_ = QImage(w, h, QImage::Format_RGB32);
      DrawRequest thinned = request;
      thinned.thinning = Thinning::EverySecond;
      // The thinned picture becomes panFrame_, so later moved frames can carry it along until the
      // release paints the exact one.
      PaintDrawing(panFrame_, model_, thinned);
    }
    panFrameAt_ = at;
    image1_->image = panFrame_;
    detail_.crosshairShown = false;
    detail_.panPreviewBusy = false;
  }
  measureMove(at);
  image1_->update();
}

void TForm1::image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  if (modifiers & Qt::ShiftModifier) {
    if (detail_.pick.line >= 0) {
      const TAcadLineBlk line = model_.EntLineAry[detail_.pick.line];
      // The text is made from this line and the one measured before, so lastMeasuredLine_ may be
      // replaced only afterwards.
      setStatusText(LineLengthText(line, lastMeasuredLine_));
      lastMeasuredLine_ = line;
    }
    if (detail_.pick.any()) {
      paintPickHighlight();  // "not" twice: the highlight is gone
      image1_->update();
    }
    return;
  }
  if (measure_.on && button == Qt::LeftButton) return;  // the press placed a point
  // Read before the flags are cleared. Whichever button is released during a pan, the gesture is
  // then decided as a middle drag.
  const bool wasPanning = detail_.panDragging;
  detail_.crosshairShown = detail_.bandDragging = detail_.panDragging = false;
  panFrame_ = QImage();
  QElapsedTimer timer;
  timer.start();
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  // Both ends are converted before ApplyGesture gets to change view_, so they refer to the view
  // the user dragged in.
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
  // WithoutCrosshair reads crosshairShown, so the copy has to be made before the flag is cleared.
  const QImage shown = WithoutCrosshair(image1_->image, detail_);
  detail_.crosshairShown = false;
  if (pageControl1_->currentIndex() != 1) return;
  if (at.x() < 0 || at.y() < 0 || at.x() >= image1_->width() || at.y() >= image1_->height()) return;
  image1_->setFocus();  // in the page control; there the view's keys work
  const double k = steps > 0 ? 0.5 : 2.0;
  const int w = image1_->width();
  const int h = image1_->height();
  // Steps that come before the exact picture scale the one before them all.
  if (!detailRedrawPending()) {
    zoomBase_ = shown;
    zoomBaseView_ = view_;
  }
  // The limit is checked before each step, so a large turn stops at the last zoom allowed. The
  // pointer is converted anew each time because the step before changed view_. Three steps forward
  // apply 0.5 three times, and zero steps leave the view alone.
  for (int i = 0; i < std::abs(steps) && ZoomStepAllowed(view_, k, w, h); ++i) {
    WheelZoom(view_, DetailPixelToWorld(view_, at, w, h), k);
  }
  // At once the picture before, scaled about the cursor; the exact one when
  // the event loop comes back to the timer, unless a newer step starts it anew.
  if (drawingShown_ && zoomBase_.size() == QSize(w, h)) {
    // Scaling starts from zoomBase_ and the view it was painted for, not from the last scaled
    // picture, so blur does not build up over several steps.
    image1_->image = ScaledPicture(zoomBase_, zoomBaseView_, view_, 0);
    statusPanels_[1]->setText(VisibleSizeText(view_, w, h));
    // repaint() draws before it returns, whereas update() would only queue the painting and the
    // exact redraw could come first.
    image1_->repaint();
  }
  if (!zoomRedraw_) {
    zoomRedraw_ = new QTimer(this);
    zoomRedraw_->setSingleShot(true);
    zoomRedraw_->setInterval(0);
    connect(zoomRedraw_, &QTimer::timeout, this, [this] { finishWheelZoom(); });
  }
  zoomRedraw_->start();
}

// Runs from the timer, or directly when a middle press needs the exact picture. redrawDetailView
// stops the timer, so a direct call does not lead to a second redraw.
void TForm1::finishWheelZoom() {
  if (detail_.wheelBusy) {
    zoomRedraw_->start();  // after the redraw under way, for the view it did not see
    return;
  }
  detail_.wheelBusy = true;
  QElapsedTimer timer;
  timer.start();
  redrawDetailView(buttonColourMode(), Redraw::Culled);
  statusPanels_[3]->setText(QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000));
  detail_.wheelBusy = false;
}

void TForm1::speedButton1Click() {
  // Switches only the button's mode and leaves view_.MonochromeMode alone. Wheel, pan and gesture
  // redraws follow the button, while layer checks and text jumps redraw in the view's mode.
  detail_.buttonColourMode = detail_.buttonColourMode == 0 ? 1 : 0;
  speedButton1_->setText(ColourButtonCaption(detail_.buttonColourMode));
  redrawDetailView(detail_.buttonColourMode, Redraw::Culled);
}

void TForm1::n23Click() {
  // Sets the view's mode but not the button's, which takes it over when the detail page is next
  // turned to.
  view_.MonochromeMode = action(QStringLiteral("N23"))->isChecked() ? 1 : 0;
  // The pictures are made again in the new colours when the list page is next shown.
  if (pageControl1_->currentIndex() == 0) browser_.ThumbFolder.clear();
  if (pageControl1_->currentIndex() == 1) redrawDetailView(view_.MonochromeMode, Redraw::Culled);
}
