/*
 * Draws the preview stored in a drawing file into a thumbnail of given size. MakeDwgImage fetches
 * the preview and hands it to FitPreview, which turns a white background black, finds the box
 * around the content, and scales and centres that part on the target. The pixel helpers read scan
 * lines as 32-bit values, so FitPreview converts the preview to RGB32 before it calls them.
 */
#include "browser/dwg_image.h"

#include "browser/dwg_thumbnail.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

namespace {

// Colours are compared with full alpha, so that two pixels differing only in the alpha byte count
// as equal.
QRgb Opaque(QRgb colour) { return colour | 0xff000000u; }

}  // namespace

StretchMode StretchModeOf(int bltMode) {
  if (bltMode == 0) return StretchMode::Halftone;
  if (bltMode == 1) return StretchMode::WhiteWins;
  return StretchMode::BlackWins;
}

// Picks the colour that most corners share. Only a higher count replaces the best so far, so a tie
// goes to the earlier corner: two white and two black corners give the top left one. The picture
// must not be null.
QRgb VotedBackground(const QImage& picture) {
  const int r = picture.width() - 1;
  const int b = picture.height() - 1;
  const QRgb corners[4] = {Opaque(picture.pixel(0, 0)), Opaque(picture.pixel(r, 0)), Opaque(picture.pixel(0, b)),
                           Opaque(picture.pixel(r, b))};
  int best = 0;
  int bestCount = 0;
  for (int i = 0; i < 4; ++i) {
    const int count = static_cast<int>(std::count(std::begin(corners), std::end(corners), corners[i]));
    if (count > bestCount) {
      best = i;
      bestCount = count;
    }
  }
  return corners[best];
}

void SwapBlackAndWhite(QImage& picture) {
  const QRgb black = qRgb(0, 0, 0);
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = Opaque(line[x]);
      if (pixel == black) line[x] = white;
      else if (pixel == white) line[x] = black;
    }
  }
}

ContentBox FindContentBox(const QImage& picture, QRgb background) {
  const int lastColumn = picture.width() - 1;
  const int lastRow = picture.height() - 1;
  // Starts inverted, so that the first content pixel sets every side it touches. A picture of
  // background alone keeps right below left, which FitPreview takes as a reason to use the whole
  // picture.
  ContentBox box{lastColumn, lastRow, 0, 0};
  bool found = false;
  background = Opaque(background);
  for (int y = 0; y <= lastRow; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x <= lastColumn; ++x) {
      if (Opaque(line[x]) == background) {
        if (!found) box.top = y;
        continue;
      }
      found = true;
      box.bottom = y;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      if (x == 0) box.left = 0;
      if (x == lastColumn) box.right = lastColumn;
      if (y == 0) box.top = 0;
      if (y == lastRow) box.bottom = lastRow;
    }
  }
  // Widens the box by one pixel to the left and top only; FitPreview starts its source one pixel
  // further in, which cancels this.
  if (box.left > 0) --box.left;
  if (box.top > 0) --box.top;
  box.right = std::min(box.right, lastColumn);
  box.bottom = std::min(box.bottom, lastRow);
  return box;
}

QImage StretchCopy(const QImage& picture, QRect source, QSize size, StretchMode mode) {
  const QImage part = picture.copy(source).convertToFormat(QImage::Format_RGB32);
  if (mode == StretchMode::Halftone) {
    return part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  }
  // Each target pixel combines the source pixels it covers, channel by channel.
  QImage out(size, QImage::Format_RGB32);
  const int sw = part.width();
  const int sh = part.height();
  const bool brightest = mode == StretchMode::WhiteWins;
  for (int ty = 0; ty < size.height(); ++ty) {
    const int y0 = static_cast<int>(qint64(ty) * sh / size.height());
    // Covers at least one source row even when enlarging. Shrinking 10 rows to 4, target row 1
    // takes source rows 2 to 4; enlarging 2 rows to 4, it takes row 0 alone.
    const int y1 = std::max(y0 + 1, static_cast<int>(qint64(ty + 1) * sh / size.height()));
    auto* target = reinterpret_cast<QRgb*>(out.scanLine(ty));
    for (int tx = 0; tx < size.width(); ++tx) {
      const int x0 = static_cast<int>(qint64(tx) * sw / size.width());
      const int x1 = std::max(x0 + 1, static_cast<int>(qint64(tx + 1) * sw / size.width()));
      // The start value is the one that any source pixel can replace. Channels are combined
      // separately, so with WhiteWins a red and a blue pixel give magenta.
      int r = brightest ? 0 : 255;
      int g = r;
      int b = r;
      for (int y = y0; y < y1; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        for (int x = x0; x < x1; ++x) {
          const QRgb p = line[x];
          if (brightest) {
            r = std::max(r, qRed(p)), g = std::max(g, qGreen(p)), b = std::max(b, qBlue(p));
          } else {
            r = std::min(r, qRed(p)), g = std::min(g, qGreen(p)), b = std::min(b, qBlue(p));
          }
        }
      }
      target[tx] = qRgb(r, g, b);
    }
  }
  return out;
}

void FitPreview(const QImage& preview, QImage& target, QRgb background, StretchMode mode, bool crop) {
  target.fill(background);
  if (preview.isNull() || target.isNull()) return;
  QImage work = preview.convertToFormat(QImage::Format_RGB32);
  QRgb own = VotedBackground(work);
  if (own == qRgb(255, 255, 255)) {
    SwapBlackAndWhite(work);
    // The background must follow the swap, or FindContentBox would take the now black surroundings
    // for content.
    own = qRgb(0, 0, 0);
  }
  const ContentBox box = FindContentBox(work, own);
  int left = box.left;
  int top = box.top;
  int w = work.width();
  int h = work.height();
  if (box.left < box.right) w = box.right - box.left + 1;
  if (box.top < box.bottom) h = box.bottom - box.top + 1;
  // A box at most 4 pixels wide or high is not worth cropping to, and an empty one also ends up
  // here.
  if (box.right - box.left <= 3 || box.bottom - box.top <= 3 || !crop) {
    w = work.width();
    h = work.height();
    left = 0;
    top = 0;
  }
  const double sx = target.width() * 0.9 / w;
  const double sy = target.height() * 0.9 / h;
  // The smaller factor keeps the proportions and leaves a margin: a 100 x 100 source in a 200 x
  // 100 target gets min(1.8, 0.9) and becomes 90 x 90, drawn at (55, 5).
  const double s = sy >= sx ? sx : sy;
  const int scaledWidth = static_cast<int>(w * s);
  const int scaledHeight = static_cast<int>(h * s);
  // The source starts one pixel in (the way these cells have always been cut).
  if (left + 1 + w > work.width()) w = work.width() - (left + 1);
  // Keeps the shifted source inside the picture, since QImage::copy would pad whatever lies beyond
  // it. An uncropped height of 150 leaves 149 rows.
  if (top + 1 + h > work.height()) h = work.height() - (top + 1);
  // A one-pixel preview, or a very thin one whose scaled side truncates to 0, leaves the target as
  // plain background.
  if (w <= 0 || h <= 0 || scaledWidth <= 0 || scaledHeight <= 0) return;
  const QImage scaled = StretchCopy(work, QRect(left + 1, top + 1, w, h), QSize(scaledWidth, scaledHeight), mode);
  QPainter painter(&target);
  painter.drawImage(QPoint((target.width() - scaledWidth) / 2, (target.height() - scaledHeight) / 2), scaled);
}

bool MakeDwgImage(const QString& fileName, QImage& target, QRgb background, StretchMode mode, int& previewWidth,
                  int& previewHeight, bool crop) {
  target.fill(background);
  // On this path the target is already filled, but previewWidth and previewHeight keep the
  // caller's values.
  if (!QFileInfo::exists(fileName)) return false;
  QImage preview;
  GetDwgThumbnail(fileName, preview);
  if (preview.isNull()) {
    // No preview of its own: the picture is all background.
    previewWidth = target.width();
    previewHeight = target.height();
    return true;
  }
  previewWidth = preview.width();
  previewHeight = preview.height();
  FitPreview(preview, target, background, mode, crop);
  return true;
}
