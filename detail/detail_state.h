#pragma once

#include "detail/measure.h"
#include "detail/navigation.h"

#include <QPoint>
#include <QString>

// What the detail view knows besides its picture and the view: the colour the
// colour button shows the drawing in, and the gesture under way. The
// widgets show it; nothing is read back from a caption.
struct DetailState {
  // The colour button's mode (0 colour, 1 monochrome); its caption offers the other.
  int buttonColourMode = 0;

  // The mouse gesture under way.
  QPoint dragStart;
  QPoint dragLast;
  bool bandDragging = false;
  bool panDragging = false;
  bool panPreviewBusy = false;
  bool wheelBusy = false;
  WheelNotches wheelNotches;
  // The crosshair of the last click, drawn inverted over the picture.
  bool crosshairShown = false;
  QPoint crosshairPos;
  // The figure measured by the last Shift+click.
  Pick pick;
};

// The colour button's caption: what a click turns the picture into.
inline QString ColourButtonCaption(int buttonColourMode) {
  return buttonColourMode == 0 ? QStringLiteral("モノクロ表示") : QStringLiteral("カラー表示");
}
