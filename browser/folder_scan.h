#pragma once

#include "model/drawing_kind.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// The folder scan's reading of a folder: its drawings with their sizes and
// modification times, in listing order. Only the folder's entries are read,
// never the drawings.

struct ScannedFile {
  QByteArray rawName;  // the name's bytes, for opening
  QString name;        // the caption shown (see file_names.h)
  qint64 size = 0;     // bytes
  qint64 modified = 0; // seconds since the epoch
};

struct FolderScan {
  // Some entry looked like a drawing by its name ("*.d??" or "*.jww"), drawing or not.
  bool anyMatched = false;
  // A later scan took over while this one let events through; the files are
  // incomplete and must not be shown.
  bool abandoned = false;
  std::vector<ScannedFile> files;  // sorted by name (name_order.h)
};

struct ScanHooks {
  // Called once for every entry that matches "*.d??" or "*.jww", before it is looked at;
  // returning false abandons the scan.
  std::function<bool()> pump;
  // Called with the number of drawings kept so far, each time one is kept.
  std::function<void(int kept)> kept;
};

// Lists the regular files of `folder` (links followed) whose extension,
// upper-cased, is ".DXF", ".DWG" or ".JWW". Folders, devices, pipes and broken links
// are never drawings, whatever their names: opening a pipe would wait for a
// writer forever. An unreadable folder, or a path that is not absolute,
// lists nothing.
FolderScan ScanFolder(const QByteArray& folder, const ScanHooks& hooks = {});

// Whether a name matches "*.d??" or "*.jww": its last extension is "d" and
// at most two more characters, or "jww", in any case.
bool MatchesDrawingPattern(const QByteArray& name);

// The Size column: whole kilobytes, "37KB"; under 1024 bytes "0KB".
QString SizeText(qint64 bytes);
// The Time column: the local time "yyyy/MM/dd hh:mm".
QString TimeText(qint64 secondsSinceEpoch);
