// The detail view's measuring mode: left clicks place points that snap to
// what is drawn, the panel reads distance, ΔX/ΔY and angle of the last two,
// a closed chain's area and perimeter, and with Ctrl a clicked outline's.
// Marks are drawn over the picture, never into it. The geometry is in
// detail/measure_snaps.
#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolButton>

#include "app/detail_image.h"
#include "app/main_window.h"
#include "render/box_index.h"
#include "render/geometry.h"

namespace {

// How near the cursor a snap is taken, in pixels.
constexpr int kSnapPixels = 8;
// Half a mark's width in pixels, so the marks span 12 pixels whatever the zoom.
constexpr int kMarkHalf = 6;

const QColor kMarkColour(255, 220, 0);
const QColor kChainColour(0, 200, 255);

// A snap's mark: square end, triangle mid, circle centre, diamond quadrant,
// X crossing, hourglass nearest.
void PaintSnapMark(QPainter& painter, SnapKind kind, QPointF at) {
  const double s = kMarkHalf;
  QPainterPath path;
  switch (kind) {
    case SnapKind::End: path.addRect(at.x() - s, at.y() - s, 2 * s, 2 * s); break;
    case SnapKind::Mid:
      path.moveTo(at.x(), at.y() - s);
      path.lineTo(at.x() + s, at.y() + s);
      path.lineTo(at.x() - s, at.y() + s);
      path.closeSubpath();
      break;
    case SnapKind::Centre: path.addEllipse(at, s, s); break;
    case SnapKind::Quadrant:
      path.moveTo(at.x(), at.y() - s);
      path.lineTo(at.x() + s, at.y());
      path.lineTo(at.x(), at.y() + s);
      path.lineTo(at.x() - s, at.y());
      path.closeSubpath();
      break;
    case SnapKind::Intersection:
      path.moveTo(at.x() - s, at.y() - s);
      path.lineTo(at.x() + s, at.y() + s);
      path.moveTo(at.x() + s, at.y() - s);
      path.lineTo(at.x() - s, at.y() + s);
      break;
    case SnapKind::Nearest:
      path.moveTo(at.x() - s, at.y() - s);
      path.lineTo(at.x() + s, at.y() - s);
      path.lineTo(at.x() - s, at.y() + s);
      path.lineTo(at.x() + s, at.y() + s);
      path.closeSubpath();
      break;
  }
  painter.drawPath(path);
}

// Numbers start at 1, and a point placed without a snap has an empty kind and gets no bracketed
// name. The casts are needed because %.3f reads a double from the argument list, whatever type the
// coordinates have.
QString PointText(int number, const TAcadPoint& p, const std::optional<SnapKind>& kind) {
  return QStringLiteral("点 %1").arg(number) +
         (kind ? QStringLiteral(" (") + SnapKindName(*kind) + QLatin1Char(')') : QString()) +
         QString::asprintf(": X= %.3f  Y= %.3f", static_cast<double>(p.x), static_cast<double>(p.y));
}

}  // namespace

// Must run once, before any call to setMeasureMode, which uses the button and the panel straight
// away. The key and leave handlers of the view are wrapped rather than replaced, so a second run
// would stack them.
void TForm1::connectMeasure() {
  measure_.button = new QToolButton;
  measure_.button->setObjectName(QStringLiteral("MeasureButton"));
  measure_.button->setText(QStringLiteral("計測"));
  measure_.button->setCheckable(true);
  measure_.button->setToolTip(QStringLiteral("計測モード (M)：クリックで点を置き、距離・角度・面積を測ります"));
  // Beside the colour button, in one row.
  if (auto* column = qobject_cast<QBoxLayout*>(panel3_->layout())) {
    // The place is read before the button is taken out, so the new row lands where the button
    // stood. If it was not in the column, indexOf gives -1 and the row goes to the top.
    const int at = column->indexOf(speedButton1_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->removeWidget(speedButton1_);
    row->addWidget(speedButton1_, 1);
    row->addWidget(measure_.button, 1);
    column->insertLayout(std::max(0, at), row);
  }
  connect(measure_.button, &QToolButton::toggled, this, [this](bool on) { setMeasureMode(on); });
  if (QAction* item = action(QStringLiteral("Measure1"))) {
    connect(item, &QAction::toggled, this, [this](bool on) { setMeasureMode(on); });
  }

  measure_.panel = new QPlainTextEdit;
  measure_.panel->setObjectName(QStringLiteral("MeasurePanel"));
  measure_.panel->setReadOnly(true);
  measure_.panel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  measure_.panel->setFocusPolicy(Qt::ClickFocus);
  measure_.panel->setFixedHeight(measure_.panel->fontMetrics().lineSpacing() * 7 + 10);
  measure_.panel->setVisible(false);
  // Esc leaves the mode also from the panel, where the text is being copied.
  auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), measure_.panel, nullptr, nullptr, Qt::WidgetShortcut);
  connect(leave, &QShortcut::activated, this, [this] { setMeasureMode(false); });
  if (auto* page = qobject_cast<QBoxLayout*>(image1_->parentWidget()->layout())) page->addWidget(measure_.panel);

  image1_->overlay = [this](QPainter& painter) { paintMeasureOverlay(painter); };
  image1_->doubleClicked = [this](QMouseEvent* event) {
    if (!measure_.on || event->button() != Qt::LeftButton || (event->modifiers() & Qt::ShiftModifier)) return false;
    // The double click's first press placed its point; one that came alone places it now.
    const QPoint at = event->position().toPoint();
    // A double click at most 2 pixels from the last press, x and y added together, belongs to that
    // press: after (100, 100), one at (101, 101) adds nothing while one at (103, 100) places a
    // point. With Ctrl no point is placed.
    if (!(event->modifiers() & Qt::ControlModifier) &&
        (measure_.closed || measure_.points.isEmpty() || !measure_.lastPress ||
         (*measure_.lastPress - at).manhattanLength() > 2)) {
      measurePress(Qt::LeftButton, event->modifiers(), at);
    }
    closeMeasureChain();
    return true;
  };
  // The handler set earlier is copied into the closure before the assignment overwrites it, and it
  // gets the keys that measureKey turns down.
  image1_->keyPressed = [this, viewKeys = image1_->keyPressed](QKeyEvent* event) {
    return measureKey(event) || (viewKeys && viewKeys(event));
  };
  // Without the resets the snap mark and the dashed line would stay where the cursor left the
  // picture.
  image1_->left = [this, leave = image1_->left] {
    if (leave) leave();
    measure_.snap.reset();
    measure_.cursor.reset();
    image1_->update();
  };
}

// The new state is stored before the button and the menu item are set, because their toggled
// signals call back here at once and must meet the early return. The points are kept, so the chain
// shows again when the mode is switched back on over the same figures.
void TForm1::setMeasureMode(bool on) {
  if (measure_.on == on) return;
  measure_.on = on;
  measure_.button->setChecked(on);
  if (QAction* item = action(QStringLiteral("Measure1"))) item->setChecked(on);
  measure_.panel->setVisible(on);
  measure_.snap.reset();
  // The hint appears only in an empty panel, so an earlier result can still be read when the mode
  // returns.
  if (on && measure_.panel->toPlainText().isEmpty()) {
    showMeasureText(
        QStringLiteral("クリックで点を置きます（端点・交点・中点・中心・四半円点・近接点に吸着）。\n"
                       "ダブルクリックか Enter で点列を閉じて面積，Ctrl+クリックで図形の面積。Esc で終了。"));
  }
  if (on) image1_->setFocus();
  image1_->update();
}

void TForm1::showMeasureText(const QString& text) {
  measure_.panel->setPlainText(QStringLiteral("単位: ") + InsUnitsName(model_.InsUnits) + QLatin1Char('\n') + text);
}

// Gives true when the mode has used up the press. With no drawing shown it is still used up but
// places nothing.
bool TForm1::measurePress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at) {
  if (!measure_.on || button != Qt::LeftButton) return false;
  if (!drawingShown_) return true;
  // Has to come before the chain is extended, or points of two sets of figures would be measured
  // together.
  if (measure_.figuresStamp != model_.figuresStamp) {
    measure_.points.clear();  // another drawing, or the same one prepared again
    measure_.closed = false;
    measure_.figuresStamp = model_.figuresStamp;
  }
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  const TAcadPoint world = DetailPixelToWorld(view_, at, w, h);
  // Turns the pixel distance into world units at the present zoom: at 0.5 units to a pixel, 8
  // pixels reach 4 units.
  const real80 reach = kSnapPixels * ViewScale(view_.FitWidth, view_.FitHeight, w, h, view_.ZoomFactor);
  const std::shared_ptr<const BoxIndex> figures = figureIndex_.indexFor(model_);
  // The Ctrl branch returns before a point is added or a closed chain is dropped, so an outline
  // can be measured in the middle of a chain.
  if (modifiers & Qt::ControlModifier) {
    const std::optional<MeasuredFigure> figure = NearestFigure(model_, figures.get(), world, reach);
    const std::optional<AreaPerimeter> outline =
        figure ? ClosedOutlineMeasure(model_, figures.get(), *figure) : std::nullopt;
    if (!figure) {
      showMeasureText(QStringLiteral("カーソルの近くに図形がありません。"));
    } else if (!outline) {
      showMeasureText(QStringLiteral("閉じた図形ではありません。"));
    } else {
      const QString what = figure->kind == MeasuredFigure::Circle ? QStringLiteral("円") : QStringLiteral("閉じた外形");
      showMeasureText(what + QLatin1Char('\n') + AreaText(*outline, model_.InsUnits));
    }
    return true;
  }
  const std::optional<SnapPoint> snap = FindSnap(model_, figures.get(), world, reach);
  if (measure_.closed) {
    measure_.points.clear();
    measure_.closed = false;
  }
  measure_.points.append(snap ? snap->point : world);
  // The pixel position is kept beside the world point, because a snap may have moved the point
  // away from the cursor and the double click has to compare presses.
  measure_.lastPress = at;
  const qsizetype n = measure_.points.size();
  QString text =
      PointText(static_cast<int>(n), measure_.points.last(), snap ? std::optional<SnapKind>(snap->kind) : std::nullopt);
  // With 3 points this measures from points[1] to points[2]. The chain's length is added from the
  // third point on, as with two it would equal their distance.
  if (n >= 2) text += QLatin1Char('\n') + TwoPointText(measure_.points[n - 2], measure_.points[n - 1], model_.InsUnits);
  if (n >= 3) {
    text += QStringLiteral("\n点列の長さ = ") + LengthText(ChainLength(measure_.points), model_.InsUnits);
  }
  showMeasureText(text);
  image1_->update();
  return true;
}

// Reached by Enter and by a double click. A chain already closed, or one placed on other figures,
// is left alone and the panel keeps its text.
void TForm1::closeMeasureChain() {
  if (measure_.closed || measure_.figuresStamp != model_.figuresStamp) return;
  if (measure_.points.size() < 3) {
    showMeasureText(QStringLiteral("面積には 3 点以上が要ります。"));
    return;
  }
  // The first point is not added again at the end: the flag alone makes paintMeasureOverlay join
  // the last point to the first, and the count shown is that of the points placed.
  measure_.closed = true;
  showMeasureText(QStringLiteral("閉じた点列（%1 点）\n").arg(measure_.points.size()) +
                  AreaText(PolygonMeasure(measure_.points), model_.InsUnits));
  image1_->update();
}

void TForm1::measureMove(QPoint at) {
  if (!measure_.on) return;
  measure_.cursor = at;
  // Cleared before the checks, so that a snap found earlier cannot outlive the picture it was
  // found on.
  measure_.snap.reset();
  if (!drawingShown_ || image1_->image.isNull()) return;
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  const real80 reach = kSnapPixels * ViewScale(view_.FitWidth, view_.FitHeight, w, h, view_.ZoomFactor);
  const std::shared_ptr<const BoxIndex> figures = figureIndex_.indexFor(model_);
  measure_.snap = FindSnap(model_, figures.get(), DetailPixelToWorld(view_, at, w, h), reach);
}

// M is tested before the mode, as it both enters and leaves it; with Ctrl, Shift or Alt held it
// does not count. False lets the view's earlier key handler try.
bool TForm1::measureKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_M && modifiers == Qt::NoModifier) {
    setMeasureMode(!measure_.on);
    return true;
  }
  if (!measure_.on) return false;
  switch (event->key()) {
    case Qt::Key_Escape: setMeasureMode(false); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: closeMeasureChain(); return true;
    default: return false;
  }
}

void TForm1::paintMeasureOverlay(QPainter& painter) {
  if (!measure_.on || !drawingShown_ || detail_.panDragging || image1_->image.isNull()) return;
  const int w = image1_->image.width();
  const int h = image1_->image.height();
  const double scale = ViewScale(view_.FitWidth, view_.FitHeight, w, h, view_.ZoomFactor);
  // The view's centre falls on the middle of the image, (400, 300) for 800 by 600, and pixels are
  // worked out anew from world units at each paint.
  const QPoint origin(w / 2, h / 2);
  const auto pixel = [&](const TAcadPoint& p) {
    return QPointF(WorldToPixel(RelativePoint(p, view_.ViewCenter), origin, scale));
  };
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  // Points placed on other figures stay unpainted until the next press clears them.
  if (measure_.figuresStamp == model_.figuresStamp && !measure_.points.isEmpty()) {
    painter.setPen(QPen(kChainColour, 1.5));
    QPolygonF chain;
    for (const TAcadPoint& p : measure_.points) chain << pixel(p);
    if (measure_.closed) {
      painter.drawPolygon(chain);
    } else {
      painter.drawPolyline(chain);
    }
    for (const QPointF& p : chain) {
      painter.drawLine(p - QPointF(4, 0), p + QPointF(4, 0));
      painter.drawLine(p - QPointF(0, 4), p + QPointF(0, 4));
    }
    // The dashed line ends where the next click would put its point: at the snap if there is one,
    // else under the cursor. The chain has at least one point here, which last() needs.
    if (!measure_.closed && measure_.cursor) {
      painter.setPen(QPen(kChainColour, 1, Qt::DashLine));
      painter.drawLine(chain.last(), measure_.snap ? pixel(measure_.snap->point) : QPointF(*measure_.cursor));
    }
  }
  if (measure_.snap) {
    painter.setPen(QPen(kMarkColour, 2));
    PaintSnapMark(painter, measure_.snap->kind, pixel(measure_.snap->point));
  }
}
