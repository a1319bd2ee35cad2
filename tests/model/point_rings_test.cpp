#include "model/drawing_model.h"

#include <gtest/gtest.h>

namespace {

QList<TAcadPoint> Square(real80 side) { return {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}}; }

// Rings held end to end read back as the lists they were given, in order,
// also empty ones, and change in place point by point.
TEST(Rings, ReadBackAsTheListsTheyWereGiven) {
  const QList<QList<TAcadPoint>> given = {Square(1), {}, {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, Square(2)};
  TRings rings;
  for (const QList<TAcadPoint>& ring : given) rings.push_back(ring);
  ASSERT_EQ(rings.size(), given.size());
  EXPECT_EQ(rings.pointCount(), 11);
  qsizetype i = 0;
  for (const TRings::Ring ring : rings) {
    EXPECT_EQ(ring.toList(), given[i]) << i;
    EXPECT_EQ(ring.size(), given[i].size()) << i;
    ++i;
  }
  EXPECT_EQ(i, given.size());
  EXPECT_TRUE(rings[1].isEmpty());
  EXPECT_EQ(rings.last()[2], (TAcadPoint{2, 2, 0}));
  EXPECT_EQ(rings.first().last(), (TAcadPoint{0, 1, 0}));

  TRings same = {Square(1), {}, {{5, 5, 0}, {6, 5, 0}, {5, 6, 0}}, Square(2)};
  EXPECT_TRUE(same == rings);
  // The same points parted into other rings are other rings.
  TRings parted = {Square(1), {{5, 5, 0}}, {{6, 5, 0}, {5, 6, 0}}, Square(2)};
  EXPECT_FALSE(parted == rings);

  for (TAcadPoint& p : rings.points()) p.x += 10;
  EXPECT_EQ(rings[2].first(), (TAcadPoint{15, 5, 0}));
  EXPECT_EQ(rings[3][1], (TAcadPoint{12, 0, 0}));
}

}  // namespace
