/*
 * Turns remembered window values into a rectangle that fits a screen, using plain rectangles only.
 * PlaceWindow first replaces undersized dimensions and limits extremes, then picks a screen
 * through NearestScreen, and finally shrinks and shifts the window into it.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <limits>

namespace {

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : static_cast<qint64>(r.width()) * r.height(); }

// How far a window lies from a screen: 0 when they touch or overlap.
qint64 GapBetween(const QRect& window, const QRect& screen) {
  const qint64 dx = std::max<qint64>({0, static_cast<qint64>(screen.left()) - window.right(),
                                      static_cast<qint64>(window.left()) - screen.right()});
  const qint64 dy = std::max<qint64>({0, static_cast<qint64>(screen.top()) - window.bottom(),
                                      static_cast<qint64>(window.top()) - screen.bottom()});
  // The squared distance is enough, since gaps are only compared with each other.
  return dx * dx + dy * dy;
}

// Needs at least one screen; PlaceWindow returns early when there are none. On a tie the earlier
// screen stays.
QRect NearestScreen(const QRect& window, const QList<QRect>& screens) {
  QRect best = screens.front();
  // Below any real area, so the first screen is taken even with no overlap, and gaps decide from
  // there.
  qint64 bestOverlap = -1;
  qint64 bestGap = std::numeric_limits<qint64>::max();
  for (const QRect& screen : screens) {
    const qint64 overlap = Area(window.intersected(screen));
    const qint64 gap = GapBetween(window, screen);
    if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && gap < bestGap)) {
      best = screen;
      bestOverlap = overlap;
      bestGap = gap;
    }
  }
  return best;
}

}  // namespace

QRect FirstStartGeometry(const QRect& available) {
  // An available area of 1920 x 1040 gives 1536 x 832, inset by 192 and 104.
  const QSize size(available.width() * 4 / 5, available.height() * 4 / 5);
  return {available.left() + (available.width() - size.width()) / 2,
          available.top() + (available.height() - size.height()) / 2, size.width(), size.height()};
}

QRect PlaceWindow(QPoint position, QSize size, const QRect& firstStart, const QList<QRect>& screens) {
  // Far beyond any desktop, yet far from where a rectangle's edges overflow.
  constexpr int kFarthest = 1 << 24;
  // Width and height fall back separately: 200 x 900 keeps its height but takes the first-start
  // width.
  const int width = std::min(size.width() >= kSmallestWindowWidth ? size.width() : firstStart.width(), kFarthest);
  const int height =
      std::min(size.height() >= kSmallestWindowHeight ? size.height() : firstStart.height(), kFarthest);
  QRect window(std::clamp(position.x(), -kFarthest, kFarthest), std::clamp(position.y(), -kFarthest, kFarthest),
               width, height);
  if (screens.isEmpty()) return window;
  const QRect screen = NearestScreen(window, screens);
  // Shrinking must come before moving: a window wider than the screen would give std::clamp an
  // upper bound below its lower one.
  window.setSize(window.size().boundedTo(screen.size()));
  // QRect::right() is left + width - 1, hence the + 1: on a screen spanning 0 to 1919, an 800 wide
  // window can start at 1120 at most.
  window.moveLeft(std::clamp(window.left(), screen.left(), screen.right() - window.width() + 1));
  window.moveTop(std::clamp(window.top(), screen.top(), screen.bottom() - window.height() + 1));
  return window;
}
