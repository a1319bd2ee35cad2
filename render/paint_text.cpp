#include "render/paint_text.h"

#include "model/extended_math.h"
#include "platform/code_page.h"
#include "render/geometry.h"
#include "render/mtext_layout.h"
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
  // The font must already be selected. An average width of 10 that measures 80 pixels over a span
  // of 120 becomes 10 * 120 / 80 = 15.
  const int measured = canvas.textWidth(text);
  if (measured <= 0 || font.averageWidth <= 0) return;  // nothing to scale from
  const int stretched = std::max(1, RoundSizeToPixels(font.averageWidth * span / measured));
  if (stretched == font.averageWidth) return;
  font.averageWidth = stretched;
  canvas.selectFont(font);
}

// An aligned text keeps the shape of its letters: measured once at its own
// height, cell height and character width both scale so that the string
// spans `span` pixels, as CAD programs shrink (or grow) such a text between
// its points. False when the cell comes out at a pixel or less.
bool ScaleToSpan(Canvas& canvas, CanvasFont& font, const QString& text, real80 span) {
  const int measured = canvas.textWidth(text);
  if (measured <= 0) return true;  // nothing to scale from
  const real80 factor = span / measured;
  font.cellHeight = RoundSizeToPixels(font.cellHeight * factor);
  if (font.cellHeight <= 1) return false;
  if (font.averageWidth > 0) font.averageWidth = std::max(1, RoundSizeToPixels(font.averageWidth * factor));
  canvas.selectFont(font);
  // Whole pixels and the face's hinting leave the width a little off; a
  // canvas that measures every font alike has nothing to correct.
  if (canvas.textWidth(text) != measured) StretchToSpan(canvas, font, text, span);
  return true;
}

// A font for an MTEXT run of `height`, turned as the text is.
CanvasFont MtextFont(const CanvasFont& base, real80 height, double scale) {
  CanvasFont font = base;
  font.cellHeight = RoundSizeToPixels(1.3L * height / scale);
  font.averageWidth = RoundSizeToPixels(1.3L * height / scale * 0.51L * 0.8L * 0.75L);
  return font;
}

// Selects fonts for one MTEXT's runs, each only when it differs from the
// one selected.
class RunFonts {
public:
  RunFonts(Canvas& canvas, const CanvasFont& base, double scale) : canvas_(canvas), base_(base), scale_(scale) {}

  // Selects the font of `height`; false when its cell is too small to draw.
  bool select(real80 height) {
    const CanvasFont font = MtextFont(base_, height, scale_);
    if (font.cellHeight <= 1) return false;
    if (!(font == selected_)) {
      canvas_.selectFont(font);
      selected_ = font;
    }
    return true;
  }
  int cell(real80 height) const { return MtextFont(base_, height, scale_).cellHeight; }

private:
  Canvas& canvas_;
  CanvasFont base_;
  double scale_;
  CanvasFont selected_ = base_;
};

// How far a line's cell is lifted above its anchor by the attachment's row,
// in hundredths of a pixel, for a cell of `u`.
real80 RowLift(int attachment, real80 u) {
  if (attachment >= 4 && attachment <= 6) return u / 2 - 0.03L * u;
  if (attachment >= 7 && attachment <= 9) return 0.855L * u;
  return 0.086L * u;
}

// The MTEXT's lines, wrapped and in columns when it asks for it, else split
// at its paragraphs in its own height.
QList<MtextLine> MtextLines(Canvas& canvas, RunFonts& fonts, const TTextBlk& t, const QString& text,
                            double scale) {
  if (NeedsMtextLayout(t)) {
    const auto measure = [&](const QString& piece, real80 height) -> real80 {
      if (!fonts.select(height)) return EstimatedTextWidth(piece, height);
      return static_cast<real80>(canvas.textWidth(piece)) * scale;
    };
    return LayoutMtext(t, text, measure);
  }
  QStringList split;
  SplitMtextLines(text, split);
  QList<MtextLine> lines;
  lines.reserve(split.size());
  for (const QString& line : split) {
    lines.append(MtextLine{{MtextRun{DecodeMtextFormat(line), t.code40}}, t.code40, 0});
  }
  return lines;
}

// Paints the lines of one column from its top anchor.
void PaintMtextColumn(Canvas& canvas, QPoint origin, RunFonts& fonts, const TTextBlk& t,
                      const QList<const MtextLine*>& lines, TAcadPoint anchor, real80 rotation, int mirror,
                      double scale) {
  // Lines follow each other down the glyphs: up the page when upside down.
  const real80 down = mirror & kTextUpsideDown ? -1 : 1;
  const int attachment = t.code71;
  const qsizetype count = lines.size();
  if (count > 1) {
    const bool uniform = std::all_of(lines.begin(), lines.end(),
                                     [&](const MtextLine* line) { return line->height == lines[0]->height; });
    real80 total = 0;
    if (uniform) {
      total = (count - 1) * MtextLinePitch(t, lines[0]->height);
    } else {
      for (qsizetype i = 0; i + 1 < count; ++i) total += MtextLinePitch(t, lines[i]->height);
    }
    real80 shift = 0;
    if (attachment >= 4 && attachment <= 6) shift = down * total / 2;
    if (attachment >= 7 && attachment <= 9) shift = down * total;
    anchor = PolarPoint(anchor, rotation + kPi / 2, shift);
  }
  real80 sine = 0;
  real80 cosine = 0;
  SinCos80(rotation, sine, cosine);
  for (const MtextLine* line : lines) {
    QList<MtextRun> runs = line->runs;
    if (runs.isEmpty()) runs.append(MtextRun{QString(), line->height});
    QList<real80> widths;
    real80 width = 0;
    for (const MtextRun& run : runs) {
      const real80 w = fonts.select(run.height) ? RoundSizeToPixels(static_cast<real80>(canvas.textWidth(run.text)) * 100) : 0;
      widths.push_back(w);
      width += w;
    }
    real80 dx = 0;
    if (attachment == 2 || attachment == 5 || attachment == 8) dx = -width / 2;
    if (attachment == 3 || attachment == 6 || attachment == 9) dx = -width;
    const real80 tallest = static_cast<real80>(fonts.cell(line->height)) * 100;
    for (qsizetype r = 0; r < runs.size(); ++r) {
      const MtextRun& run = runs[r];
      if (fonts.select(run.height)) {
        const real80 u = static_cast<real80>(fonts.cell(run.height)) * 100;
        // Runs of one line share its baseline.
        const real80 dy = u == tallest ? RowLift(attachment, u) : RowLift(attachment, tallest) - 0.855L * tallest + 0.855L * u;
        OutputAt(canvas, origin, anchor, dx, dy, rotation, mirror, scale, run.text);
      }
      dx += widths[r];
    }
    const real80 pitch = down * MtextLinePitch(t, line->height);
    anchor.x += sine * pitch;
    anchor.y -= cosine * pitch;
  }
}

void PaintMtext(Canvas& canvas, QPoint origin, const TTextBlk& t, const QString& text, const TAcadPoint& anchor,
                real80 rotation, int mirror, double scale, const CanvasFont& font) {
  RunFonts fonts(canvas, font, scale);
  const QList<MtextLine> lines = MtextLines(canvas, fonts, t, text, scale);
  if (lines.isEmpty()) return;
  // Columns run along the text: back the other way when it is backward.
  const real80 columnStep = (mirror & kTextBackward ? -1 : 1) * (t.columns.width + t.columns.gutter);
  QList<const MtextLine*> column;
  int number = lines[0].column;
  const auto paint = [&] {
    const TAcadPoint top = PolarPoint(anchor, rotation, number * columnStep);
    PaintMtextColumn(canvas, origin, fonts, t, column, number == 0 ? anchor : top, rotation, mirror, scale);
    column.clear();
  };
  for (const MtextLine& line : lines) {
    if (line.column != number) {
      paint();
      number = line.column;
    }
    column.append(&line);
  }
  paint();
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
  if (t.code72 == 3 && SpansAlignmentPoints(t)) {
    if (!ScaleToSpan(canvas, font, text, PointDistance(t.pt10, t.pt11) / scale)) {
      canvas.selectFont(previous);
      return;
    }
  } else if (SpansAlignmentPoints(t)) {
    StretchToSpan(canvas, font, text, PointDistance(t.pt10, t.pt11) / scale);
  }
  canvas.setFontColor(colour);
  canvas.setBrushStyle(BrushStyle::Clear);
  const real80 u = static_cast<real80>(font.cellHeight) * 100;
  if (!t.mtflag) {
    const real80 width = static_cast<real80>(canvas.textWidth(text)) * 100;
    real80 dx = 0;
    if (t.code72 == 1 || t.code72 == 4) dx = -width / 2;
    if (t.code72 == 2) dx = -width;
    OutputAt(canvas, origin, anchor, dx, TextLift(t.code73, t.code72, u), rotation, mirror, scale, text);
    canvas.selectFont(previous);
    return;
  }
  PaintMtext(canvas, origin, t, text, anchor, rotation, mirror, scale, font);
  canvas.selectFont(previous);
}
