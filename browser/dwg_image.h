#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// How a DWG preview is shrunk into its cell.
enum class StretchMode {
  Halftone = 0,    // area average
  WhiteWins = 1,   // the brightest of the merged pixels (thin white lines survive)
  BlackWins = 2,   // the darkest of them
};
// The remembered number (bltMode): 0, 1, anything else is BlackWins.
StretchMode StretchModeOf(int bltMode);

// The colour most of the four corners share, in the order top-left,
// top-right, bottom-left, bottom-right; the first of them on a tie.
QRgb VotedBackground(const QImage& picture);

// Exact black becomes exact white and exact white exact black.
void SwapBlackAndWhite(QImage& picture);

// Where the content (pixels other than `background`) lies, with a one-pixel
// margin on the left and top, as the thumbnail list has always cut it.
struct ContentBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
ContentBox FindContentBox(const QImage& picture, QRgb background);

// Shrinks (or enlarges) `source` of `picture` to `size`.
QImage StretchCopy(const QImage& picture, QRect source, QSize size, StretchMode mode);

// Fits a preview into `target`, which keeps its size and is filled with
// `background` around the picture: the preview's own background is voted
// from its corners, a white one is turned black (and black lines white), the
// content is cut out when `crop` is on and is at least four pixels each way,
// and the result fills 90 % of the target in its limiting direction, centred.
void FitPreview(const QImage& preview, QImage& target, QRgb background, StretchMode mode, bool crop);

// The thumbnail of a DWG file: false when the file does not exist; the
// preview's own size (or the target's, when the file has no usable preview
// and the target stays `background`) in the out values. A preview that cannot
// be read throws SilentAbort (see GetDwgThumbnail).
bool MakeDwgImage(const QString& fileName, QImage& target, QRgb background, StretchMode mode, int& previewWidth,
                  int& previewHeight, bool crop);
