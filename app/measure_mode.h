#pragma once

#include "detail/measure_snaps.h"

#include <QList>
#include <QPoint>
#include <optional>

class QPlainTextEdit;
class QToolButton;

// The measuring mode of the detail view: the chain of points placed (in
// world units, so that they follow zooming and panning), the snap under the
// cursor, and the widgets that show them. The drawing is never changed.
struct MeasureSession {
  bool on = false;
  QList<TAcadPoint> points;
  bool closed = false;  // the chain was closed: the next click starts a new one
  quint64 figuresStamp = 0;  // the figures the points were placed on
  std::optional<SnapPoint> snap;
  std::optional<QPoint> cursor;     // over the picture
  std::optional<QPoint> lastPress;  // where the last point was placed
  QToolButton* button = nullptr;
  QPlainTextEdit* panel = nullptr;
};
