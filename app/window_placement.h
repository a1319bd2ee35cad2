#pragma once

#include <QList>
#include <QRect>

// Where the main window opens, worked out without widgets.

// The first start (nothing remembered): 80 % of the screen's available area,
// centred on it.
QRect FirstStartGeometry(const QRect& available);

// Sizes below these are no sane remembered size (a hand-edited file, a
// collapsed window); they give the first-start size instead.
inline constexpr int kSmallestWindowWidth = 320;
inline constexpr int kSmallestWindowHeight = 240;

// The window from remembered values (Left, Top; Width, Height): a width or
// height below the smallest sane one takes that of
// `firstStart`. The window goes onto the screen it overlaps most, or the
// nearest one when it lies off every screen (a file from a larger monitor),
// and is made to lie wholly on it: larger than the screen, it shrinks to it;
// hanging over an edge, it moves in. Without screens it stays as remembered.
QRect PlaceWindow(QPoint position, QSize size, const QRect& firstStart, const QList<QRect>& screens);
