#include "render/paint_text.h"

#include "model/extended_math.h"
#include "platform/code_page.h"
#include "render/geometry.h"
#include "render/text_layout.h"
#include "render/view.h"

#include <algorithm>
#include <cmath>

namespace {

// Outputs `text` with its cell offset by (dx, dy) hundredths of a pixel from
// the anchor, the offset mirrored and turned with the text.
void OutputAt(Canvas& canvas, QPoint origin, const TAcadPoint& anchor, real80 dx, real80 dy, real80 rotation,
              int mirror, double scale, const QString& text) {
  if (mirror & kTextBackward) dx = -dx;
  if (mirror & kTextUpsideDown) dy = -dy;
  const TAcadPoint turned = RotatePoint(TAcadPoint{dx, dy, 0}, rotation);
  const TAcadPoint at{anchor.x + turned.x * scale / 100, anchor.y + turned.y * scale / 100, anchor.z};
  canvas.textOut(WorldToPixel(at, origin, scale), text);
}

// An aligned or fit text meets both its points: the width the chosen face
// gives the string is measured once and the average character width scaled
// so that the string spans `span` pixels.
void StretchToSpan(Canvas& canvas, CanvasFont& font, const QString& text, real80 span) {
  const int measured = canvas.textWidth(text);
  if (measured <= 0 || font.averageWidth <= 0) return;  // nothing to scale from
  const int stretched = std::max(1, RoundSizeToPixels(font.averageWidth * span / measured));
  if (stretched == font.averageWidth) return;
  font.averageWidth = stretched;
  canvas.selectFont(font);
}

}  // namespace

void PaintText(Canvas& canvas, QPoint origin, const TTextBlk& t, const QString& text, const TAcadPoint& viewCentre,
               TColor colour, double scale) {
  const bool fromInsertion = t.mtflag || ((t.code72 == 0 || t.code72 == 3 || t.code72 == 5) && t.code73 == 0);
  TAcadPoint anchor = RelativePoint(fromInsertion ? t.pt10 : t.pt11, viewCentre);
  const real80 degrees = TextRotationDegrees(t);
  const real80 rotation = degrees * kDegreesToRadians;
  const real80 h = t.code40;
  const int cell = RoundSizeToPixels(1.3L * h / scale);
  if (cell <= 1) return;
  int averageWidth = 0;
  if (t.mtflag) {
    averageWidth = RoundSizeToPixels(1.3L * h / scale * 0.51L * 0.8L * 0.75L);
  } else if (t.code72 == 5) {
    const int bytes = Cp932ByteCount(text);
    if (bytes == 0) return;  // a fit text without characters has no width to share out
    averageWidth = RoundSizeToPixels(PointDistance(t.pt10, t.pt11) / scale * 0.8L / bytes);
  } else {
    averageWidth = RoundSizeToPixels(1.3L * h / scale * 0.51L * t.code41 * 0.75L);
  }
  // A backward text runs the other way round; either mirror alone reflects
  // its glyphs, both together only turn them.
  const int mirror = TextMirror(t);
  CanvasFont font;
  font.cellHeight = cell;
  font.averageWidth = averageWidth;
  font.escapement = RoundSizeToPixels((mirror & kTextBackward ? degrees + 180 : degrees) * 10);
  font.mirrored = mirror == kTextBackward || mirror == kTextUpsideDown;
  font.face = canvas.fontFace();
  const CanvasFont previous = canvas.selectFont(font);
  if (SpansAlignmentPoints(t)) StretchToSpan(canvas, font, text, PointDistance(t.pt10, t.pt11) / scale);
  canvas.setFontColor(colour);
  canvas.setBrushStyle(BrushStyle::Clear);
  const real80 u = static_cast<real80>(cell) * 100;
  if (!t.mtflag) {
    const real80 width = static_cast<real80>(canvas.textWidth(text)) * 100;
    real80 dx = 0;
    if (t.code72 == 1 || t.code72 == 4) dx = -width / 2;
    if (t.code72 == 2) dx = -width;
    OutputAt(canvas, origin, anchor, dx, TextLift(t.code73, t.code72, u), rotation, mirror, scale, text);
    canvas.selectFont(previous);
    return;
  }
  QStringList lines;
  const int count = SplitMtextLines(text, lines);
  // Lines follow each other down the glyphs: up the page when upside down.
  const real80 pitch = (mirror & kTextUpsideDown ? -h : h) * 1.7L * t.code44;
  const int attachment = t.code71;
  if (count > 1) {
    real80 shift = 0;
    if (attachment >= 4 && attachment <= 6) shift = (count - 1) * pitch / 2;
    if (attachment >= 7 && attachment <= 9) shift = (count - 1) * pitch;
    anchor = PolarPoint(anchor, rotation + kPi / 2, shift);
  }
  for (const QString& line : lines) {
    const QString plain = DecodeMtextFormat(line);
    const real80 width = RoundSizeToPixels(static_cast<real80>(canvas.textWidth(plain)) * 100);
    real80 dx = 0;
    if (attachment == 2 || attachment == 5 || attachment == 8) dx = -width / 2;
    if (attachment == 3 || attachment == 6 || attachment == 9) dx = -width;
    real80 dy = 0.086L * u;
    if (attachment >= 4 && attachment <= 6) dy = u / 2 - 0.03L * u;
    if (attachment >= 7 && attachment <= 9) dy = 0.855L * u;
    OutputAt(canvas, origin, anchor, dx, dy, rotation, mirror, scale, plain);
    real80 sine = 0;
    real80 cosine = 0;
    SinCos80(rotation, sine, cosine);
    anchor.x += sine * pitch;
    anchor.y -= cosine * pitch;
  }
  canvas.selectFont(previous);
}
