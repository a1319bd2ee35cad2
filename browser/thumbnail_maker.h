#pragma once

#include "browser/dwg_image.h"
#include "browser/thumbnail_cache.h"
#include "model/open_drawing.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

struct DrawingModel;

// What the pictures are made with.
struct ThumbnailOptions {
  QSize picture{200, 136};
  StretchMode dwgMode = StretchMode::WhiteWins;  // bltMode
  bool dwgCrop = true;                           // clipFlag
  bool NEWJIS = true;                            // layers shown in DXF pictures
  bool OLDJIS = false;
  int colourMode = 0;  // MonochromeMode
};

// One listed drawing: the path shown, the path it is read from (which
// differs only for paths that are not text) and its exact bytes, beside which
// its cache file lies.
struct ThumbnailSource {
  QString name;
  QString readPath;
  QByteArray rawPath;
};

// What the build tells its surroundings. Any of them may be empty.
struct ThumbnailHooks {
  std::function<void(const QString&)> status;                  // status panel 0
  std::function<void(int row, int column, const QString&)> setCell;  // file-list cells
  std::function<void()> pump;                                   // let window events through
  // Asked after anything that may have let window events through (the pump,
  // a message box): true when a command run meanwhile made the build moot,
  // which then stops at once without touching the items again.
  std::function<bool()> abandoned;
  ProgressIndicator* progress = nullptr;
  MessageBoxes* messages = nullptr;  // the per-file failure message and the reader's
};

// Makes the picture of one DXF through the same read, prepare and draw path
// as the detail view, on its own model. Sets the Version and status cells
// through `setCell` for `row`. False when nothing was drawn (a binary DXF, a
// file whose probes fail). Errors while preparing or drawing throw. `use`
// says whose picture it is: the grid's (Thumbnail) or a tool's, which is
// handed files of any name (Tool).
bool MakeDxfImage(const QString& path, DrawingModel& model, QImage& picture, const ThumbnailOptions& options,
                  const ThumbnailHooks& hooks, int row, DrawingUse use = DrawingUse::Thumbnail);

// Builds the items of at most kMaxThumbnails drawings into `items`: each from
// its cache file when there is one, else from the drawing. Drawings whose
// cache names coincide (plan.dwg and plan.DWG) have no cache file at all. Items start
// without a picture and get theirs one by one. A file that fails is reported
// (its path and " 読み込みエラーです"), marked with the aqua cross, and the
// build goes on with the next. False when the build was abandoned.
bool MakeThumbnailItems(const std::vector<ThumbnailSource>& sources, const ThumbnailOptions& options,
                        const ThumbnailHooks& hooks, std::vector<TDxfbmp>& items);
