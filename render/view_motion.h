#pragma once

#include "render/draw_pass.h"
#include "render/view.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

// Pictures made from the one before while the view moves, so that the screen
// answers within a frame: a pan frame that moves the pixels and paints only
// what they uncover, and a wheel step's first picture, scaled from the last.

// What moving a picture of `size` by `shift` pixels uncovers: a strip of
// columns on the side it moved away from, full height, and a strip of rows
// beside it. All of the picture when the move is at least its size.
QList<QRect> UncoveredStrips(QSize size, QPoint shift);

// Whether a moved frame pays: the strips cover at most half the picture.
bool MovedFramePays(QSize size, QPoint shift);

// Moves the pixels of `picture` (32 bits a pixel) by `shift` in place and
// paints the strips that uncovers with the culled pass of `request`, each
// strip culled to itself: `request` is the view after the move, for the whole
// picture (its origin and size are taken from the picture). Returns how many
// figures the strips' passes counted.
int PaintMovedFrame(QImage& picture, QPoint shift, DrawingModel& model, const DrawRequest& request);

// `picture`, painted for the view `from` about its middle, as the view `to`
// shows it: scaled and moved so that every world point lies at its pixel in
// `to`, the pixels nearest taken. What `from` does not show is `background`;
// so is everything when the two views differ by more than 256 times in scale.
QImage ScaledPicture(const QImage& picture, const ViewState& from, const ViewState& to, TColor background);
