#pragma once

#include "model/drawing_kind.h"

#include <QString>
#include <optional>

// The two batch scans of the "一括処理" menu, one file at a time: they read
// only headers (six bytes of a DWG, fifteen of a Jw_cad drawing, the HEADER
// section of a DXF) and say
// which file-list cells change. A cell left empty in the result is left alone.

struct BatchCells {
  std::optional<QString> version;   // column "Version"
  std::optional<QString> status;    // column "..."
  std::optional<QString> codePage;  // column "DWGCODEPAGE"
};

// "DXF/DWG バージョン 取得" for one file. `path` opens the file; `kind` is
// the listed name's.
BatchCells VersionScanCells(const QString& path, DrawingKind kind);

// "DXF DwgCodePage 取得" for one file; DWG files are left alone, a Jw_cad
// drawing gets "CP932" or "UTF-16".
BatchCells CodePageScanCells(const QString& path, DrawingKind kind);

// The progress bar of a loop over n files: at most 50 steps.
struct ProgressSteps {
  int maximum = 0;
  int step = 1;  // the bar advances on file r when (r - 1) mod step is 0
};
ProgressSteps ProgressStepsFor(int fileCount);

// The progress texts of the two scans.
QString VersionScanText();
QString CodePageScanText();
