#include "render/text_layout.h"

#include "render/geometry.h"
#include "render/mtext_layout.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Only ever grows the box and leaves z alone, so the box has to start from a real point and not
// from zeros.
void Widen(WorldBox& box, const TAcadPoint& p) {
  box.min.x = std::min(box.min.x, p.x);
  box.min.y = std::min(box.min.y, p.y);
  box.max.x = std::max(box.max.x, p.x);
  box.max.y = std::max(box.max.y, p.y);
}

TAcadPoint Add(const TAcadPoint& a, const TAcadPoint& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A stacked fraction's content (between "\S" and ";") as plain text: "A/B"
// for a fraction written A/B or A#B, "A B" for a tolerance A^B, just the one
// side for a tolerance whose other side is empty.
QString PlainStack(const QString& stack) {
  qsizetype at = 0;
  while (at < stack.size() && stack[at] != u'/' && stack[at] != u'#' && stack[at] != u'^') ++at;
  if (at == stack.size()) return stack;
  const QString upper = stack.left(at);
  const QString lower = stack.mid(at + 1);
  // Both / and # come out as a slash: "1#2" gives "1/2".
  if (stack[at] != u'^') return upper + u'/' + lower;
  const QString top = upper.trimmed();
  const QString bottom = lower.trimmed();
  // At least one side is empty here, so joining them yields the other: "+0.1^ " gives "+0.1".
  if (top.isEmpty() || bottom.isEmpty()) return top + bottom;
  return top + u' ' + bottom;
}

// Replaces each stacked fraction "\S...;" by its plain text, passing over
// escaped backslashes.
QString UnstackFractions(const QString& text) {
  QString result;
  result.reserve(text.size());
  // The first ";" from where the last search started (-1: none after it), so
  // that many stacks without their ";" do not each search to the end.
  qsizetype semicolon = -1;
  bool searched = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\\' || i + 1 >= text.size()) {
      result += text[i];
      continue;
    }
    const QChar next = text[i + 1];
    if (next == u'S' && (!searched || (semicolon >= 0 && semicolon < i + 2))) {
      semicolon = text.indexOf(u';', i + 2);
      searched = true;
    }
    const qsizetype end = next == u'S' ? semicolon : -1;
    if (end < 0) {  // not a stack, or one without its ";": left to the later steps
      result += text[i];
      result += next;
      // Steps over both characters, so the second backslash of an escaped pair is not taken for
      // the start of a stack.
      ++i;
      continue;
    }
    result += PlainStack(text.mid(i + 2, end - i - 2));
    // Leaves i on the semicolon; the loop's own step moves past it.
    i = end;
  }
  return result;
}

// A point of a text's own frame (x along the text, y up its glyphs) in the
// world, its mirrors applied, relative to the anchor.
TAcadPoint FromTextFrame(real80 x, real80 y, real80 rotation, int mirror) {
  if (mirror & kTextBackward) x = -x;
  if (mirror & kTextUpsideDown) y = -y;
  return RotatePoint(TAcadPoint{x, y, 0}, rotation);
}

WorldBox TextLineBox(const TTextBlk& t, real80 rotation) {
  const bool aligned = t.code72 != 0 || t.code73 != 0;
  const TAcadPoint anchor = aligned ? t.pt11 : t.pt10;
  WorldBox box{anchor, anchor};
  real80 h = t.code40;
  real80 width = h * t.code41 * 0.855L * static_cast<real80>(t.str.size());
  if (t.code72 == 3 && SpansAlignmentPoints(t) && width > 0) {
    // An aligned text's height follows the length between its points.
    const real80 span = PointDistance(t.pt10, t.pt11);
    h *= span / width;
    width = span;
  }
  real80 dx = 0;
  if (t.code72 == 1 || t.code72 == 4) dx = -width / 2;
  if (t.code72 == 2 || t.code72 == 3 || t.code72 == 5) dx = -width;
  const real80 dy = TextLift(t.code73, t.code72, h);
  if (const int mirror = TextMirror(t); mirror != 0) {
    // The same four corners, taken in the text's frame and mirrored with it.
    const real80 down = h * std::sqrt(0.5L);
    const std::pair<real80, real80> corners[] = {
        {2 * dx, 2 * dy}, {2 * dx + width, 2 * dy}, {2 * dx + down, 2 * dy - down}, {2 * dx + down + width, 2 * dy - down}};
    for (const auto& [x, y] : corners) Widen(box, Add(anchor, FromTextFrame(x, y, rotation, mirror)));
    return box;
  }
  const TAcadPoint turned = RotatePoint(TAcadPoint{dx, dy, 0}, rotation);
  const TAcadPoint p0{anchor.x + 2 * turned.x, anchor.y + 2 * turned.y, anchor.z};
  const TAcadPoint p1 = PolarPoint(p0, rotation, width);
  const TAcadPoint p2 = PolarPoint(p0, rotation - kPi / 4, h);
  const TAcadPoint p3 = PolarPoint(p2, rotation, width);
  for (const TAcadPoint& p : {p0, p1, p2, p3}) Widen(box, p);
  return box;
}

// The width and height an MTEXT laid out by estimated widths takes: its
// columns side by side, the tallest of them.
struct MtextFrame {
  real80 width = 0;
  real80 height = 0;
};

MtextFrame EstimatedMtextFrame(const TTextBlk& t) {
  const QList<MtextLine> lines = LayoutMtext(t, t.str, EstimatedTextWidth);
  MtextFrame frame;
  QList<real80> heights;
  real80 widest = 0;
  for (const MtextLine& line : lines) {
    while (heights.size() <= line.column) heights.push_back(0);
    heights[line.column] += static_cast<real80>(line.height) * t.code44 * 1.86L;
    for (const MtextRun& run : line.runs) widest = std::max(widest, EstimatedTextWidth(run.text, run.height));
  }
  for (const real80 height : heights) frame.height = std::max(frame.height, height);
  const qsizetype columns = heights.size();
  if (t.columns.count > 1 && columns > 0) {
    const real80 column = t.columns.width > 0 ? t.columns.width : t.code41;
    frame.width = columns * column + (columns - 1) * t.columns.gutter;
  } else {
    frame.width = std::max<real80>(t.code41, widest);  // a word wider than the text runs past it
  }
  return frame;
}

WorldBox MtextBox(const TTextBlk& t, real80 rotation) {
  WorldBox box{t.pt10, t.pt10};
  real80 w = t.code41;
  real80 total = 0;
  if (NeedsMtextLayout(t)) {
    const MtextFrame frame = EstimatedMtextFrame(t);
    w = frame.width;
    total = frame.height;
  } else {
    QStringList lines;
    const int count = SplitMtextLines(t.str, lines);
    total = static_cast<real80>(t.code40) * t.code44 * 1.86L * count;
  }
  real80 x1 = 0;
  real80 x2 = w;
  if (t.code71 == 2 || t.code71 == 5 || t.code71 == 8) {
    x1 = w / 2;
    x2 = -w / 2;
  } else if (t.code71 == 3 || t.code71 == 6 || t.code71 == 9) {
    x1 = 0;
    x2 = -w;
  }
  real80 y1 = 0;
  real80 y2 = -total;
  if (t.code71 >= 4 && t.code71 <= 6) {
    y1 = total / 2;
    y2 = -total / 2;
  } else if (t.code71 >= 7 && t.code71 <= 9) {
    y1 = total;
    y2 = 0;
  }
  const int mirror = TextMirror(t);
  for (const TAcadPoint& corner : {TAcadPoint{x1, y1, 0}, TAcadPoint{x2, y2, 0}, TAcadPoint{x2, y1, 0},
                                   TAcadPoint{x1, y2, 0}}) {
    Widen(box, Add(t.pt10, mirror == 0 ? RotatePoint(corner, rotation)
                                       : FromTextFrame(corner.x, corner.y, rotation, mirror)));
  }
  return box;
}

}  // namespace

QString ReplaceSpecialCodes(const QString& text) {
  QString result = text;
  if (result.contains(QLatin1String("%%"))) {
    // "%%%" comes last so that a code directly after a percent sign is still found: "%%%c" becomes
    // "%Φ", where the other order would leave "%c".
    const std::pair<const char*, char16_t> codes[] = {
        {"%%C", u'Φ'}, {"%%c", u'Φ'}, {"%%D", u'°'}, {"%%d", u'°'}, {"%%P", u'±'}, {"%%p", u'±'}, {"%%%", u'%'}};
    for (const auto& [code, character] : codes) result.replace(QLatin1String(code), QString(QChar(character)));
  }
  if (result.contains(QLatin1String("\\U+"))) {
    result.replace(QLatin1String("\\U+25A1"), QStringLiteral("□"));
    result.replace(QLatin1String("\\U+2205"), QStringLiteral("Φ"));
  }
  return result;
}

QStringList SplitMtextParagraphs(const QString& text) {
  QString joined = text;
  // A paragraph's properties (\pxqc; \pi-3,l4t4; \pxi0;): indents, tabs and
  // alignment, no break and nothing shown. A "\p" not followed by them
  // breaks the line, as the old MTEXT readers took it.
  if (joined.contains(QLatin1String("\\p"))) {
    static const QRegularExpression kProperties(
        QStringLiteral("\\\\px?(?:[ilrtb]-?[0-9.]+|q[lrcjd*]|s[0-9.]+|\\*|,)+;"));
    joined.remove(kProperties);
  }
  joined.replace(QLatin1String("^J"), QStringLiteral("\r"));
  joined.replace(QLatin1String("\\P"), QStringLiteral("\r"));
  joined.replace(QLatin1String("\\p"), QStringLiteral("\r"));
  QStringList lines = joined.split(QLatin1Char('\r'));
  if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  return lines;
}

bool IsClosingBraceLine(const QString& line) { return line.trimmed() == QLatin1String("}"); }

int SplitMtextLines(const QString& text, QStringList& lines) {
  lines = SplitMtextParagraphs(text);
  lines.removeIf(IsClosingBraceLine);
  return static_cast<int>(lines.size());
}

QString DecodeMtextFormat(const QString& line) {
  QString text;
  text.reserve(line.size());
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    const bool brace = c == u'{' || c == u'}';
    // A brace after a backslash stays for the replacements below; one at the very start has
    // nothing before it to check and also gets through.
    if (brace && i > 0 && line[i - 1] != u'\\') continue;
    text += c;
  }
  text.replace(QLatin1String("\\{"), QStringLiteral("{"));
  text.replace(QLatin1String("\\}"), QStringLiteral("}"));
  // Has to run before the loop below removes "\S": otherwise "\S1/2;" would lose its marker and
  // show as "1/2;".
  text = UnstackFractions(text);
  for (const char* code : {"\\O", "\\o", "\\L", "\\l", "\\~", "\\S", "\\s", "^ ", "^I"}) {
    text.remove(QLatin1String(code));
  }
  // Codes with these letters carry an argument up to a semicolon, and all of it is dropped:
  // "\H2.5;AB" becomes "AB".
  static const QString kCodeLetters = QStringLiteral("ACFHQTWacfhqtw");
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && kCodeLetters.contains(text[i + 1])) {
      const qsizetype end = text.indexOf(u';', i + 2);
      if (end < 0) break;  // the code runs to the end of the line
      i = end;
      continue;
    }
    plain += text[i];
  }
  plain.replace(QLatin1String("\\\\"), QStringLiteral("\\"));
  plain.remove(u'{');
  return plain;
}

QString ShownText(const TTextBlk& text) {
  const QString drawn = ReplaceSpecialCodes(text.str);
  // Replaced before splitting, in the order PaintText expects: it is handed a string with its
  // special codes already replaced.
  if (!text.mtflag) return drawn;
  QStringList lines;
  SplitMtextLines(drawn, lines);
  QStringList plain;
  plain.reserve(lines.size());
  for (const QString& line : lines) plain << DecodeMtextFormat(line);
  return plain.join(QLatin1Char(' '));
}

bool IsListedText(const TTextBlk& text) {
  if (text.code60 != 0 || text.code67 != 0) return false;
  // An attribute's flags hide it only when they say "invisible"; a constant,
  // verified or preset one is drawn like any other text.
  if (text.atflag) return (text.code70 & 1) == 0;
  // Other single-line texts need code70 to be 0; for MTEXT it is not looked at.
  return text.mtflag || text.code70 == 0;
}

real80 TextLift(int verticalAlignment, int horizontalAlignment, real80 cell) {
  // How far the output point lies above the anchor, as a share of the cell: for a cell of 100 this
  // is 85.5, 99.4, 47 or 8.6 for alignments 0 to 3. The result is in the unit of `cell`, so
  // PaintText can pass hundredths of a pixel and TextLineBox drawing units.
  switch (verticalAlignment) {
    case 0: return horizontalAlignment == 4 ? cell / 2 - 0.03L * cell : 0.855L * cell;
    case 1: return 0.994L * cell;
    case 2: return cell / 2 - 0.03L * cell;
    case 3: return 0.086L * cell;
    default: return cell;
  }
}

bool SpansAlignmentPoints(const TTextBlk& text) {
  // PaintText stretches the font and TextRotationDegrees takes the direction on this one answer.
  // When the points coincide it is false, and the text keeps its estimated width and its stored
  // angle.
  if (text.mtflag || (text.code72 != 3 && text.code72 != 5)) return false;
  // Seen from above: points apart only in z give no direction.
  return std::fabs(text.pt11.x - text.pt10.x) >= kCoordinateTolerance ||
         std::fabs(text.pt11.y - text.pt10.y) >= kCoordinateTolerance;
}

real80 TextRotationDegrees(const TTextBlk& text) {
  // For MTEXT pt11 is a direction, not a place, so its angle is taken from the origin: (0, 1)
  // gives 90 degrees. A zero direction falls through to code50.
  if (text.mtflag && (text.pt11.x != 0 || text.pt11.y != 0)) {
    return SegmentAngle({0, 0, 0}, text.pt11) * kRadiansToDegrees;
  }
  if (SpansAlignmentPoints(text)) return SegmentAngle(text.pt10, text.pt11) * kRadiansToDegrees;
  return text.code50;
}

int TextMirror(const TTextBlk& text) {
  // An MTEXT's group 71 is its attachment point, not flags.
  const int own = text.mtflag ? 0 : text.code71;
  return (own ^ text.mirror) & (kTextBackward | kTextUpsideDown);
}

WorldBox TextBox(const TTextBlk& text) {
  // Kept in degrees up to here; the box functions and RotatePoint work in radians.
  const real80 rotation = TextRotationDegrees(text) * kDegreesToRadians;
  return text.mtflag ? MtextBox(text, rotation) : TextLineBox(text, rotation);
}
