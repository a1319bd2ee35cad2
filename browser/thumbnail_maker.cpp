/*
 * Fills the thumbnail list, taking each picture from its cache file or else from the drawing
 * itself. Cache names are settled for the whole list first, then the items are built in order on
 * one shared model that is cleared before each drawing is opened. An error thrown by one file ends
 * in a message and a marked picture, while a drawing that merely yields nothing keeps its black
 * one. Hooks may let other commands run, so the build asks whether it was abandoned before it
 * touches an item again.
 */
#include "browser/thumbnail_maker.h"

#include "browser/batch_scan.h"
#include "browser/thumbnail_cells.h"
#include "platform/qt_canvas.h"
#include "platform/silent_abort.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"
#include "render/view.h"

#include <QFile>
#include <QHash>
#include <exception>
#include <sys/stat.h>

namespace {

constexpr int kVersionColumn = 1;
constexpr int kStatusColumn = 4;
constexpr int kCodePageColumn = 5;

// Whether something is found by this name (links followed).
bool Exists(const QByteArray& path) {
  // A link whose target is gone counts as absent, so the drawing is read instead; a folder or FIFO
  // counts as present and then fails to load.
  struct stat info {};
  return ::stat(path.constData(), &info) == 0;
}

void SetCell(const ThumbnailHooks& hooks, int row, int column, const QString& text) {
  // Calling an empty std::function throws, which the build would take for a failure of the
  // drawing.
  if (hooks.setCell) hooks.setCell(row, column, text);
}

void Status(const ThumbnailHooks& hooks, const QString& text) {
  if (hooks.status) hooks.status(text);
}

QString Counter(const char* activity, int i, int n) {
  return QString::fromUtf8(activity) + QString::number(i + 1) + QStringLiteral(" / ") + QString::number(n);
}

// The preset layers NEWJIS and OLDJIS follow the two switches in pictures.
void ApplyPresetLayers(DrawingModel& model, const ThumbnailOptions& options) {
  int set = 0;
  for (TLayer& layer : model.LayerAry) {
    const QString name = layer.Name.toUpper();
    if (name == QLatin1String("NEWJIS")) {
      layer.visible = options.NEWJIS;
      ++set;
    } else if (name == QLatin1String("OLDJIS")) {
      layer.visible = options.OLDJIS;
      ++set;
    }
    // Nothing is left to set after two matches, so the remaining layers are not looked at.
    if (set == 2) return;
  }
}

void MakeDwgItem(const QString& path, const OpenedDrawing& opened, TDxfbmp& item, const ThumbnailOptions& options,
                 const ThumbnailHooks& hooks, int row) {
  SetCell(hooks, row, kVersionColumn, opened.versionLabel);
  SetCell(hooks, row, kStatusColumn, QStringLiteral("DWG"));
  QImage picture(options.picture, QImage::Format_RGB32);
  int w = 0;
  int h = 0;
  // Failure here is not an error: the item keeps its black picture, without the cross.
  if (!MakeDwgImage(path, picture, qRgb(0, 0, 0), options.dwgMode, w, h, options.dwgCrop)) {
    item.imgFlag = false;
    return;
  }
  SetCell(hooks, row, kStatusColumn,
          QStringLiteral("DWG (") + QString::number(w) + QLatin1Char('x') + QString::number(h) + QLatin1Char(')'));
  item.bmp = picture;
  item.imgFlag = true;
  // The item is complete before window events run, since a command among them may make the build
  // moot.
  if (hooks.pump) hooks.pump();
}

OpenedDrawing OpenForPicture(const QString& path, const QString& name, DrawingUse use, DrawingModel& model,
                             const ThumbnailHooks& hooks) {
  // Takes the reader's messages when the caller gave no message boxes; it must outlive the
  // OpenDrawing call.
  RecordingMessageBoxes quiet;
  MessageBoxes& messages = hooks.messages ? *hooks.messages : quiet;
  ClearDrawingModel(model);
  OpenDrawingOptions opening;
  opening.progress = hooks.progress;
  return OpenDrawing(model, path, use, messages, opening, name);
}

// The cells and picture of a DXF as opened: false when nothing was read.
bool DrawDxfPicture(const OpenedDrawing& opened, DrawingModel& model, QImage& picture, const ThumbnailOptions& options,
                    const ThumbnailHooks& hooks, int row) {
  // A binary DXF is labelled but not drawn; a file that cannot be read is neither.
  if (opened.outcome != OpenOutcome::Read && opened.outcome != OpenOutcome::NeedsConverter) return false;
  SetCell(hooks, row, kVersionColumn, opened.versionLabel);
  // The encoding's mark too, as opening and printing show it.
  SetCell(hooks, row, kStatusColumn, opened.statusCell);
  if (!opened.isRead()) return false;
  PrepareHooks prepare;
  // Set from within PrepareModel, because the extents are already worked out when it returns.
  prepare.beforeExtents = [&options](DrawingModel& prepared) { ApplyPresetLayers(prepared, options); };
  const WorldBox extents = PrepareModel(model, prepare);
  const int w = picture.width();
  const int h = picture.height();
  QtPainterCanvas canvas(picture);
  ClearCanvas(canvas, w, h, 0);
  TAcadPoint centre;
  // The middle of the extents lands on the middle of the picture: x from 0 to 100 gives 50, drawn
  // at pixel 100 of a 200-pixel width.
  centre.x = (extents.min.x + extents.max.x) / 2;
  centre.y = (extents.min.y + extents.max.y) / 2;
  centre.z = 0;
  DrawDxf(model, canvas,
          DrawRequest{.centre = centre,
                      .fitWidth = static_cast<double>(extents.max.x - extents.min.x),
                      .fitHeight = static_cast<double>(extents.max.y - extents.min.y),
                      .origin = QPoint(w / 2, h / 2),
                      .pixWidth = w,
                      .pixHeight = h,
                      .zoom = ViewState{}.ZoomFactor,
                      .colourMode = options.colourMode});
  canvas.flush();
  return true;
}

}  // namespace

bool MakeDxfImage(const QString& path, DrawingModel& model, QImage& picture, const ThumbnailOptions& options,
                  const ThumbnailHooks& hooks, int row, DrawingUse use) {
  // The model still holds the drawing on return; it is cleared only when the next one is opened.
  const OpenedDrawing opened = OpenForPicture(path, QString(), use, model, hooks);
  if (opened.kind == DrawingKind::Dwg) return false;
  return DrawDxfPicture(opened, model, picture, options, hooks, row);
}

bool MakeThumbnailItems(const std::vector<ThumbnailSource>& sources, const ThumbnailOptions& options,
                        const ThumbnailHooks& hooks, std::vector<TDxfbmp>& items) {
  const int n = std::min(static_cast<int>(sources.size()), kMaxThumbnails);
  items.assign(static_cast<size_t>(n), TDxfbmp{});
  QHash<QByteArray, int> cacheNameUses;
  for (int i = 0; i < n; ++i) {
    const ThumbnailSource& source = sources[static_cast<size_t>(i)];
    TDxfbmp& item = items[static_cast<size_t>(i)];
    item.name = source.name;
    item.readPath = source.readPath;
    item.cachePath = ThumbnailCacheName(source.rawPath.isEmpty() ? QFile::encodeName(source.name) : source.rawPath);
    // Counted over the whole list before any name is dropped, as a clash may come from a later
    // drawing.
    ++cacheNameUses[item.cachePath];
  }
  for (TDxfbmp& item : items) {
    // Every drawing of a clash loses its name, not just the later ones: a.dxf and a.DXF both count
    // 2 for a_DXF.bmp. An empty path makes the loop below read the drawing itself.
    if (cacheNameUses.value(item.cachePath) > 1) item.cachePath.clear();
  }
  const ProgressSteps steps = ProgressStepsFor(n);
  if (hooks.progress) {
    hooks.progress->setMaximum(steps.maximum);
    hooks.progress->setPosition(0);
  }
  const auto abandoned = [&hooks] { return hooks.abandoned && hooks.abandoned(); };
  DrawingModel model;
  for (int i = 0; i < n; ++i) {
    // Asked before the item is touched, which covers events let through while the previous drawing
    // was made.
    if (abandoned()) return false;
    const ThumbnailSource& source = sources[static_cast<size_t>(i)];
    TDxfbmp& item = items[static_cast<size_t>(i)];
    item.imgFlag = false;
    // Set before anything can fail, so that the catch block has a picture to mark and an undrawn
    // file shows black.
    item.bmp = QImage(options.picture, QImage::Format_RGB32);
    item.bmp.fill(Qt::black);
    try {
      if (!item.cachePath.isEmpty() && Exists(item.cachePath)) {
        Status(hooks, Counter("イメージ読み込み中 ... ", i, n));
        // Cached items move the bar only at every step-th index: with a step of 3, at 0, 3 and 6.
        // Drawings that are opened hand the indicator to the reader instead.
        if (hooks.progress && i % steps.step == 0) hooks.progress->setPosition(hooks.progress->position() + 1);
        // Anything but a regular file of a cache file's size fails as a
        // damaged cache file does: it is never opened in a way that waits.
        QImage cached = LoadThumbnailCache(item.cachePath);
        // Goes to the catch block below: a damaged cache file is reported and marked, and the
        // drawing is not read in its place.
        if (cached.isNull()) throw SilentAbort{};
        // The cached picture keeps its own size, which may differ from options.picture.
        item.bmp = cached;
        item.imgFlag = true;
        SetCell(hooks, i, kVersionColumn, QStringLiteral("-"));
        SetCell(hooks, i, kCodePageColumn, QStringLiteral("-"));
        continue;
      }
      Status(hooks, Counter("イメージ作成中 ... ", i, n));
      const OpenedDrawing opened = OpenForPicture(source.readPath, source.name, DrawingUse::Thumbnail, model, hooks);
      switch (opened.kind) {
        case DrawingKind::None: break;
        case DrawingKind::Dxf:
        case DrawingKind::Jww: {
          // Drawn apart from the item, which keeps its black picture when nothing was drawn.
          QImage picture(options.picture, QImage::Format_RGB32);
          if (DrawDxfPicture(opened, model, picture, options, hooks, i)) {
            item.bmp = picture;
            item.imgFlag = true;
          }
          break;
        }
        case DrawingKind::Dwg:
          if (opened.outcome == OpenOutcome::NeedsConverter) MakeDwgItem(source.readPath, opened, item, options, hooks, i);
          break;
      }
    } catch (...) {
      // SilentAbort, a failed allocation or any other error of this one file.
      if (hooks.messages) {
        hooks.messages->show(source.name + QStringLiteral("\n 読み込みエラーです"), QStringLiteral("情報"),
                             MessageIcon::Information, MessageButtons::Ok);
      }
      // The message box may have let a command run that made the items moot, so this comes before
      // marking the picture.
      if (abandoned()) return false;
      MarkFailedPicture(item.bmp);
    }
  }
  ClearDrawingModel(model);
  // Reached only by a build that ran to its end; an abandoned one leaves the indicator where it
  // stands.
  if (hooks.progress) hooks.progress->setPosition(0);
  return true;
}
