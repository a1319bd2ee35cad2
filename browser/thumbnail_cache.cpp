#include "browser/thumbnail_cache.h"

#include "model/drawing_kind.h"
#include "platform/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCaption = QStringLiteral("Korvale2025");

// The largest picture the menus offer is 200 x 160 pixels, some 96 KB at 24
// bits; anything far beyond that is no cache file of ours.
constexpr qint64 kLargestCacheFile = 4 * 1024 * 1024;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

QByteArray JoinedPath(const QByteArray& folder, const QByteArray& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

void PutLittleEndian(QByteArray& bytes, quint32 value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A bitmap file of 8 bits per pixel with a full 256-entry palette, as DXF
// pictures are kept. Qt's own writer stores a picture of up to 16 colours at
// 4 bits per pixel instead.
QByteArray Indexed8Bitmap(const QImage& indexed) {
  const int width = indexed.width();
  const int height = indexed.height();
  const quint32 stride = (static_cast<quint32>(width) + 3u) & ~3u;
  const quint32 pixelsAt = 14 + 40 + 256 * 4;
  const quint32 pixelBytes = stride * static_cast<quint32>(height);
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(pixelsAt + pixelBytes));
  bytes.append("BM", 2);
  PutLittleEndian(bytes, pixelsAt + pixelBytes, 4);
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, pixelsAt, 4);
  PutLittleEndian(bytes, 40, 4);
  PutLittleEndian(bytes, static_cast<quint32>(width), 4);
  PutLittleEndian(bytes, static_cast<quint32>(height), 4);
  PutLittleEndian(bytes, 1, 2);   // planes
  PutLittleEndian(bytes, 8, 2);   // bits per pixel
  PutLittleEndian(bytes, 0, 4);   // no compression
  PutLittleEndian(bytes, pixelBytes, 4);
  PutLittleEndian(bytes, 3780, 4);  // 96 dots to the inch
  PutLittleEndian(bytes, 3780, 4);
  PutLittleEndian(bytes, 256, 4);
  PutLittleEndian(bytes, 0, 4);
  const QList<QRgb> table = indexed.colorTable();
  for (int i = 0; i < 256; ++i) {
    const QRgb colour = i < table.size() ? table[i] : qRgb(0, 0, 0);
    const char entry[4] = {static_cast<char>(qBlue(colour)), static_cast<char>(qGreen(colour)),
                           static_cast<char>(qRed(colour)), 0};
    bytes.append(entry, 4);
  }
  const QByteArray padding(static_cast<qsizetype>(stride) - width, '\0');
  for (int y = height - 1; y >= 0; --y) {
    bytes.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), width);
    bytes.append(padding);
  }
  return bytes;
}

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

QByteArray ThumbnailCacheName(const QByteArray& drawingPath) {
  const qsizetype slash = drawingPath.lastIndexOf('/');
  qsizetype dot = drawingPath.lastIndexOf('.');
  if (dot <= slash) dot = drawingPath.size();
  QByteArray suffix;
  switch (DrawingKindOfName(drawingPath)) {
    case DrawingKind::Dxf: suffix = QByteArrayLiteral("_DXF.bmp"); break;
    case DrawingKind::Jww: suffix = QByteArrayLiteral("_JWW.bmp"); break;
    case DrawingKind::None:
    case DrawingKind::Dwg: suffix = QByteArrayLiteral("_DWG.bmp"); break;
  }
  return drawingPath.left(dot) + suffix;
}

QString ThumbnailCacheName(const QString& drawingPath) {
  return QFile::decodeName(ThumbnailCacheName(QFile::encodeName(drawingPath)));
}

bool IsOwnCacheFileName(const QString& fileName) {
  return fileName.endsWith(QLatin1String("_DXF.bmp"), Qt::CaseInsensitive) ||
         fileName.endsWith(QLatin1String("_DWG.bmp"), Qt::CaseInsensitive) ||
         fileName.endsWith(QLatin1String("_JWW.bmp"), Qt::CaseInsensitive);
}

CacheDepth CacheDepthFor(const QString& drawingPath) {
  // Pictures Korvale draws itself hold only palette colours; a DWG's preview may hold any.
  const DrawingKind kind = DrawingKindOfName(drawingPath);
  return kind == DrawingKind::Dxf || kind == DrawingKind::Jww ? CacheDepth::Indexed8 : CacheDepth::Rgb24;
}

QByteArray ThumbnailCacheBytes(const QImage& picture, CacheDepth depth) {
  if (picture.isNull()) return QByteArray();
  if (depth == CacheDepth::Indexed8) {
    const QImage indexed = ToExactIndexed8(picture);
    if (!indexed.isNull()) return Indexed8Bitmap(indexed);
  }
  // Qt's bitmap writer stores 32-bit images as 24 bits per pixel.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP")) {
    return QByteArray();
  }
  return bytes;
}

bool SaveThumbnailCache(const QImage& picture, const QByteArray& cachePath, CacheDepth depth) {
  const QByteArray bytes = ThumbnailCacheBytes(picture, depth);
  return !bytes.isEmpty() && ReplaceFileContent(cachePath, bytes);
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

QImage LoadThumbnailCache(const QByteArray& cachePath) {
  QByteArray bytes;
  if (!ReadRegularFile(cachePath, kLargestCacheFile, bytes)) return QImage();
  return LoadThumbnailCacheFromBytes(bytes);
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
    // A drawing whose cache name another drawing shares keeps no cache file.
    if (item.cachePath.isEmpty()) continue;
    if (!SaveThumbnailCache(item.bmp, item.cachePath, CacheDepthFor(item.name))) {
      messages.show(QStringLiteral("中止しました．"), kCaption, MessageIcon::Information, MessageButtons::Ok);
      status(QString());
      return;
    }
  }
  messages.show(QStringLiteral("BMPファイルを作成しました．"), kCaption, MessageIcon::Information, MessageButtons::Ok);
  status(QString());
}

QList<QByteArray> OwnCacheFilesIn(const QByteArray& folder) {
  QList<QByteArray> own;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.constData()));
  if (!dir) return own;
  const int dirFd = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const QByteArray name(entry->d_name);
    // The suffixes are ASCII: the rest of a name need not be text.
    if (!IsOwnCacheFileName(QString::fromLatin1(name.right(8)))) continue;
    struct stat info {};
    if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) own << name;
  }
  std::sort(own.begin(), own.end());
  return own;
}

void DeleteThumbnailCaches(const QByteArray& folder, MessageBoxes& messages, const StatusText& status) {
  if (OwnCacheFilesIn(folder).isEmpty()) return;
  if (messages.show(QStringLiteral("DXFファイルと同じフォルダ内のすべてのBMPファイルを削除します．よろしいですか？"),
                    kCaption, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) {
    return;
  }
  int count = 0;
  for (const QByteArray& name : OwnCacheFilesIn(folder)) {
    ++count;
    status(QStringLiteral("BMPファイル削除中 ... ") + QString::number(count));
    // A link goes, never what it points at.
    ::unlink(JoinedPath(folder, name).constData());
  }
  messages.show(count > 0 ? QStringLiteral("BMPファイルを削除しました．") : QStringLiteral("削除するBMPファイルはありません．"),
                kCaption, MessageIcon::Information, MessageButtons::Ok);
  status(QString());
}
