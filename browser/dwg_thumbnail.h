#pragma once

#include <QImage>
#include <QString>

// The preview picture a CAD program embeds in a DWG file. Only the version
// stamp, the preview offset at byte 13, the second entry of the preview
// directory and the picture itself are read: one seek, whatever the size.
//
// Returns true when a bitmap (entry code 2) or PNG (code 6) preview was
// loaded into `bitmap`, which then takes the picture's size and format. Also
// returns true with `bitmap` untouched for versions up to 1012 (and stamps
// whose four digits are not a number) and for any other entry code.
// Everything else - a missing or unreadable file, a header that points past
// the end of the file, a picture that does not decode - throws SilentAbort.
// Offsets and sizes are checked against the file's size before anything is
// read or allocated, so a damaged header cannot ask for gigabytes.
bool GetDwgThumbnail(const QString& fileName, QImage& bitmap);

// The same on bytes already in memory (the file's whole content).
bool GetDwgThumbnailFromBytes(const QByteArray& file, QImage& bitmap);
