#pragma once

#include "model/drawing_model.h"

// Arcs and circles whose plane is not the world's XY plane, as seen from
// above. A plane turned upside down (extrusion straight down) shows its
// curves as true circles, mirrored: they stay arcs and circles, drawn at the
// pixel size like any other. A tilted plane shows them as ellipses, broken
// into chords fine enough that a view of the whole drawing never shows them.

// Whether curves under `extrusion` are seen from above as mirrored circles.
bool FacesStraightDown(const TAcadPoint& extrusion);

// The world arc or circle a curve facing straight down shows as; its
// extrusion becomes the world's.
void TurnOver(TArcBlk& arc);
void TurnOver(TCircleBlk& circle);

// How many chords the tilted curves of a drawing take: each chord deviates
// from its curve by at most 1/4096 of the drawing's size (as far as it can
// be told before the references are placed), never more than 10 degrees of
// the curve and never less than 1; past a budget of chords for the whole
// drawing, the curves fall back to 10-degree steps.
class ChordSteps {
public:
  explicit ChordSteps(const DrawingModel& m);
  // Chords for `sweep` radians of a curve of `radius`; 0 when the numbers
  // are not a curve's.
  int chords(long double sweep, long double radius);

private:
  long double tolerance_ = 0;
  long double budget_ = 0;
};
