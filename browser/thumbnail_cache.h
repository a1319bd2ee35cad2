#pragma once

#include "platform/message_boxes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One drawing of the thumbnail list.
struct TDxfbmp {
  QImage bmp;      // the cell's picture
  QString name;    // full path of the drawing, as listed
  // The path it is read from and handed on (to the CAD program): `name`
  // itself, or a link to its exact bytes when they are not text.
  QString readPath;
  bool imgFlag = false;  // a picture was loaded from the cache or made from the drawing
  // The exact bytes of the cache file beside the drawing; empty when it has
  // none (another drawing of the folder has the same cache name).
  QByteArray cachePath;
};

// The cache file of a drawing: "base_DXF.bmp" beside a .dxf (any case),
// "base_JWW.bmp" beside a .jww, "base_DWG.bmp" beside anything else. Only
// the last extension is replaced.
QByteArray ThumbnailCacheName(const QByteArray& drawingPath);
QString ThumbnailCacheName(const QString& drawingPath);

// Whether a file name is one of Korvale's own cache files (ends in
// "_DXF.bmp", "_DWG.bmp" or "_JWW.bmp", any case).
bool IsOwnCacheFileName(const QString& fileName);

// Writes a picture as a Windows bitmap file, replacing a regular file there
// but never writing through a link or over anything else (false then):
// 8 bits per pixel with a 256-entry palette holding the colours used for a
// DXF or Jw_cad picture (24 bits if it ever holds more than 256), 24 bits
// for a DWG one.
enum class CacheDepth { Indexed8, Rgb24 };
CacheDepth CacheDepthFor(const QString& drawingPath);
bool SaveThumbnailCache(const QImage& picture, const QByteArray& cachePath, CacheDepth depth);
// The bitmap file's bytes; empty when the picture cannot be written.
QByteArray ThumbnailCacheBytes(const QImage& picture, CacheDepth depth);
// Reads one back; a null image when it is not a regular file (never waiting
// on a FIFO), is too big to be a cache file, or cannot be loaded.
QImage LoadThumbnailCache(const QByteArray& cachePath);
// The same on a cache file's content already in memory.
QImage LoadThumbnailCacheFromBytes(const QByteArray& bytes);

// The commands of the "一括処理" menu that write and delete cache files. They
// ask their questions and show their messages (caption "Korvale2025") and
// report progress through `status` (empty at the end).
using StatusText = std::function<void(const QString&)>;
// "一覧用イメージ作成": every item, in order; the first failure stops it.
void SaveThumbnailCaches(const std::vector<TDxfbmp>& items, MessageBoxes& messages, const StatusText& status);
// Korvale's own cache files in a folder (the exact bytes of their names:
// regular files and links, not folders or special files), sorted by name.
QList<QByteArray> OwnCacheFilesIn(const QByteArray& folder);
// "一覧用イメージ削除": nothing at all happens in a folder without any.
void DeleteThumbnailCaches(const QByteArray& folder, MessageBoxes& messages, const StatusText& status);
