#pragma once

#include "platform/message_boxes.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One drawing of the thumbnail list.
struct TDxfbmp {
  QImage bmp;      // the cell's picture
  QString name;    // full path of the drawing, as listed
  bool imgFlag = false;  // a picture was loaded from the cache or made from the drawing
  // Where the picture is cached beside the drawing; empty when it has no
  // cache file (a name that cannot be written back as text).
  QString cachePath;
};

// The cache file of a drawing: "base_DXF.bmp" beside a .dxf (any case),
// "base_DWG.bmp" beside anything else. Only the last extension is replaced.
QString ThumbnailCacheName(const QString& drawingPath);

// Whether a file name is one of Korvale's own cache files (ends in
// "_DXF.bmp" or "_DWG.bmp", any case).
bool IsOwnCacheFileName(const QString& fileName);

// Writes a picture as a Windows bitmap file, replacing any file there:
// 8 bits per pixel with a palette of exactly the colours used for a DXF
// picture (24 bits if it ever holds more than 256), 24 bits for a DWG one.
enum class CacheDepth { Indexed8, Rgb24 };
CacheDepth CacheDepthFor(const QString& drawingPath);
bool SaveThumbnailCache(const QImage& picture, const QString& cachePath, CacheDepth depth);
// Reads one back; a null image when the file cannot be loaded.
QImage LoadThumbnailCache(const QString& cachePath);
// The same on a cache file's content already in memory.
QImage LoadThumbnailCacheFromBytes(const QByteArray& bytes);

// The commands of the "一括処理" menu that write and delete cache files. They
// ask their questions and show their messages (caption "Korvale2025") and
// report progress through `status` (empty at the end).
using StatusText = std::function<void(const QString&)>;
// "一覧用イメージ作成": every item, in order; the first failure stops it.
void SaveThumbnailCaches(const std::vector<TDxfbmp>& items, MessageBoxes& messages, const StatusText& status);
// Korvale's own cache files in a folder, sorted by name.
QStringList OwnCacheFilesIn(const QString& folder);
// "一覧用イメージ削除": nothing at all happens in a folder without any.
void DeleteThumbnailCaches(const QString& folder, MessageBoxes& messages, const StatusText& status);
