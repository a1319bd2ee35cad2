#pragma once

#include "model/drawing_model.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Reads a Jw_cad drawing (.jww) into the same model a DXF fills, replacing
// what it held (a file that is not read leaves the model as it was): its
// layer groups and layers as layers named "G-L" (or by the names the file
// gives them), hidden where the group or the layer is; its
// lines, circles, arcs, ellipse arcs, points, texts, solids, dimensions (as
// their lines and texts) and block references with their definitions. Pens
// become colour numbers and line types linetype names, as a DXF states them.
// Coordinates stay in the millimetres Jw_cad stores (InsUnits 4): on the
// paper, before the scale of their layer group.
//
// A file that ends early or holds what no drawing holds keeps what was read
// before that point, and errorReport says where reading stopped. Counts and
// lengths are checked against the bytes left before anything is made of them.
struct JwwRead {
  bool read = false;        // false: not opened, or not a Jw_cad drawing
  std::uint32_t version = 0;  // 600 for Jw_cad 6.00, 700 for 7.00...
  bool utf16 = false;       // its texts are stored as UTF-16
  // Empty when the whole drawing was read; "busy" when the file cannot be
  // opened, "error" when it is no Jw_cad drawing; "BYTE:PART" (the byte offset
  // and what was read there) when reading stopped early.
  QString errorReport;
  qint64 stoppedAt = -1;  // the byte where reading stopped, -1 when it did not

  // "JWW 7.00", as the file list's version column shows it.
  QString versionCell() const;
  // "UTF-16" or "CP932".
  QString codePage() const;
};

// The largest file read (no drawing comes near it).
inline constexpr qint64 kMaxJwwFileSize = qint64{1} << 30;

JwwRead ReadJww(DrawingModel& model, const QString& path);

// The version and the texts' encoding from the first bytes alone (the
// signature, the version and the start of the memo), for the batch scans:
// `read` is false when the file cannot be opened or is no Jw_cad drawing.
JwwRead ProbeJww(const QString& path);
JwwRead ReadJwwBytes(DrawingModel& model, const QByteArray& bytes);
