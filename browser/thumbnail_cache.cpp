#include "browser/thumbnail_cache.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSaveFile>

namespace {

const QString kCaption = QStringLiteral("Korvale2025");

// A DXF picture has few colours (the ACI colours it uses and black); its
// palette holds exactly those, so the 8-bit file keeps every pixel.
QImage ToExactIndexed8(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> index;
  QList<QRgb> palette;
  QImage out(rgb.size(), QImage::Format_Indexed8);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* target = out.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb colour = line[x] | 0xff000000u;
      auto found = index.constFind(colour);
      if (found == index.constEnd()) {
        if (palette.size() == 256) return QImage();
        found = index.insert(colour, static_cast<int>(palette.size()));
        palette.append(colour);
      }
      target[x] = static_cast<uchar>(*found);
    }
  }
  out.setColorTable(palette);
  return out;
}

}  // namespace

QString ThumbnailCacheName(const QString& drawingPath) {
  const qsizetype slash = drawingPath.lastIndexOf(QLatin1Char('/'));
  qsizetype dot = drawingPath.lastIndexOf(QLatin1Char('.'));
  if (dot <= slash) dot = drawingPath.size();
  const QString extension = drawingPath.mid(dot);
  const QString suffix = extension.toUpper() == QLatin1String(".DXF") ? QStringLiteral("_DXF.bmp")
                                                                      : QStringLiteral("_DWG.bmp");
  return drawingPath.left(dot) + suffix;
}

bool IsOwnCacheFileName(const QString& fileName) {
  return fileName.endsWith(QLatin1String("_DXF.bmp"), Qt::CaseInsensitive) ||
         fileName.endsWith(QLatin1String("_DWG.bmp"), Qt::CaseInsensitive);
}

CacheDepth CacheDepthFor(const QString& drawingPath) {
  return drawingPath.endsWith(QLatin1String(".DXF"), Qt::CaseInsensitive) ? CacheDepth::Indexed8 : CacheDepth::Rgb24;
}

bool SaveThumbnailCache(const QImage& picture, const QString& cachePath, CacheDepth depth) {
  if (picture.isNull()) return false;
  QImage file = depth == CacheDepth::Indexed8 ? ToExactIndexed8(picture) : QImage();
  // Qt's bitmap writer stores 32-bit images as 24 bits per pixel.
  if (file.isNull()) file = picture.convertToFormat(QImage::Format_RGB32);
  QSaveFile out(cachePath);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (!file.save(&out, "BMP")) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

namespace {

// A damaged bitmap can hold pixels that name colours past the end of its
// palette, and painting such a picture reads past the palette (and may crash).
// Every index a pixel can hold gets a colour: black, as Qt's conversions use.
QImage WithEveryIndexColoured(QImage picture) {
  const bool mono = picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
  const int indices = picture.format() == QImage::Format_Indexed8 ? 256 : mono ? 2 : 0;
  if (picture.colorCount() < indices) {
    QList<QRgb> table = picture.colorTable();
    while (table.size() < indices) table.push_back(qRgb(0, 0, 0));
    picture.setColorTable(table);
  }
  return picture;
}

QImage ReadCacheBitmap(QIODevice* device) {
  QImageReader reader(device, "BMP");
  return WithEveryIndexColoured(reader.read());
}

}  // namespace

QImage LoadThumbnailCache(const QString& cachePath) {
  QFile file(cachePath);
  if (!file.open(QIODevice::ReadOnly)) return QImage();
  return ReadCacheBitmap(&file);
}

QImage LoadThumbnailCacheFromBytes(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return QImage();
  return ReadCacheBitmap(&buffer);
}

void SaveThumbnailCaches(const std::vector<TDxfbmp>& items, MessageBoxes& messages, const StatusText& status) {
  if (items.empty()) {
    messages.show(QStringLiteral("一覧イメージが作成されていません．"), kCaption, MessageIcon::Information,
                  MessageButtons::Ok);
    return;
  }
  if (messages.show(QStringLiteral("DXFファイルと同じフォルダ内に、すべてのBMPファイルを作成します．よろしいですか？"),
                    kCaption, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
    return;
  }
  const int n = static_cast<int>(items.size());
  for (int i = 0; i < n; ++i) {
    const TDxfbmp& item = items[static_cast<size_t>(i)];
    status(QStringLiteral("BMPファイル保存中 ... ") + QString::number(i + 1) + QStringLiteral(" / ") +
           QString::number(n));
    if (item.cachePath.isEmpty() || !SaveThumbnailCache(item.bmp, item.cachePath, CacheDepthFor(item.name))) {
      messages.show(QStringLiteral("中止しました．"), kCaption, MessageIcon::Information, MessageButtons::Ok);
      status(QString());
      return;
    }
  }
  messages.show(QStringLiteral("BMPファイルを作成しました．"), kCaption, MessageIcon::Information, MessageButtons::Ok);
  status(QString());
}

QStringList OwnCacheFilesIn(const QString& folder) {
  QStringList own;
  const QStringList candidates =
      QDir(folder).entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : candidates) {
    if (IsOwnCacheFileName(name)) own << name;
  }
  return own;
}

void DeleteThumbnailCaches(const QString& folder, MessageBoxes& messages, const StatusText& status) {
  if (OwnCacheFilesIn(folder).isEmpty()) return;
  if (messages.show(QStringLiteral("DXFファイルと同じフォルダ内のすべてのBMPファイルを削除します．よろしいですか？"),
                    kCaption, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
    return;
  }
  int count = 0;
  const QDir dir(folder);
  for (const QString& name : OwnCacheFilesIn(folder)) {
    ++count;
    status(QStringLiteral("BMPファイル削除中 ... ") + QString::number(count));
    QFile::remove(dir.filePath(name));
  }
  messages.show(count > 0 ? QStringLiteral("BMPファイルを削除しました．") : QStringLiteral("削除するBMPファイルはありません．"),
                kCaption, MessageIcon::Information, MessageButtons::Ok);
  status(QString());
}
