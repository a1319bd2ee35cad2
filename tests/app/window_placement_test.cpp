/*
 * Checks the geometry of the main window as plain rectangles, so neither a window nor a real
 * screen is needed. FirstStartGeometry turns one available area into the starting rectangle.
 * PlaceWindow takes a stored position and size, a fallback rectangle and the list of screens, and
 * returns where the window goes. Both tests run over tables and print the row's x or label when a
 * case fails.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace {

// Width and height are four fifths rounded down, and the rest is halved and added to the area's
// own origin. With the panel, 1048 gives 838, and (1048 - 838) / 2 + 32 = 137.
TEST(WindowPlacement, FirstStartTakesFourFifthsCentred) {
  const struct {
    QRect available;
    QRect expected;
  } cases[] = {
      {{0, 0, 1920, 1080}, {192, 108, 1536, 864}},
      {{0, 32, 1920, 1048}, {192, 137, 1536, 838}},  // a panel on top
      {{1920, 0, 1280, 1024}, {2048, 102, 1024, 819}},  // a second screen to the right
  };
  for (const auto& c : cases) EXPECT_EQ(FirstStartGeometry(c.available), c.expected) << c.available.x();
}

// The size is settled first, then the position is pulled in just far enough: 5000 becomes 1920 -
// 1200 = 720. A window at 1800 that is 1000 wide has more of itself on the right screen, so it
// moves to 1920 rather than back to the left one. With no screens the values come back unchanged.
TEST(WindowPlacement, RememberedWindowLandsWhollyOnTheNearestScreen) {
  const QRect first(192, 108, 1536, 864);
  const QRect left(0, 0, 1920, 1080);
  const QRect right(1920, 0, 1280, 1024);
  const struct {
    const char* what;
    QPoint position;
    QSize size;
    QList<QRect> screens;
    QRect expected;
  } cases[] = {
      {"as remembered", {100, 50}, {1200, 800}, {left}, {100, 50, 1200, 800}},
      {"size not remembered", {192, 108}, {0, 0}, {left}, first},
      {"nonsense sizes", {10, 10}, {-5, 100}, {left}, {10, 10, 1536, 864}},
      {"from a larger monitor", {5000, 3000}, {1200, 800}, {left}, {720, 280, 1200, 800}},
      {"far to the top left", {-9000, -200}, {1200, 800}, {left}, {0, 0, 1200, 800}},
      {"over the right edge", {1500, 100}, {1200, 800}, {left}, {720, 100, 1200, 800}},
      {"larger than the screen", {0, 0}, {4000, 3000}, {left}, left},
      {"on the second screen", {2000, 100}, {1000, 700}, {left, right}, {2000, 100, 1000, 700}},
      {"mostly on the second screen", {1800, 100}, {1000, 700}, {left, right}, {1920, 100, 1000, 700}},
      {"right of both", {9000, 200}, {1000, 700}, {left, right}, {2200, 200, 1000, 700}},
      {"below the second screen", {2500, 1100}, {1000, 700}, {left, right}, {2200, 324, 1000, 700}},
      {"absurd numbers", {2147483647, -2147483647}, {2147483647, 2147483647}, {left}, left},
      {"no screens", {5000, 10}, {800, 600}, {}, {5000, 10, 800, 600}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceWindow(c.position, c.size, first, c.screens), c.expected) << c.what;
}

}  // namespace
