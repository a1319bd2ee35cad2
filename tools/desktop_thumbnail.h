#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Thumbnails for file managers, made the way the thumbnail list makes its
// pictures: a DXF read, prepared and drawn whole at the list's 85 %, a DWG
// through its embedded preview cropped and scaled as the list does. The
// list's own defaults stand for the settings (colour, NEWJIS shown, OLDJIS
// hidden, white-wins shrinking, cropping on): nothing is read but the input.

// The picture for a thumbnail whose longer side is `size`: the list's
// proportions (a 200 × 136 cell picture) scaled up or down.
QSize DesktopThumbnailSize(int size);

struct DesktopThumbnail {
  QImage picture;  // null when there is nothing to show
  QString reason;  // why, when there is nothing
};

// The thumbnail of the drawing called `name`, read from `readPath` (the same
// path, or another way to the same file for a name that is not text).
// Never starts the outside converter. Errors of the readers end in a null
// picture with a reason; a failed allocation is left to the caller.
DesktopThumbnail MakeDesktopThumbnail(const QString& name, const QString& readPath, int size);
