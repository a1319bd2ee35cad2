#include "render/mtext_layout.h"

#include "render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// Inline heights are kept within this factor of the text's own, and braces
// nest this deep at most: a hostile string cannot make fonts of any size or
// a stack of any depth.
constexpr real80 kMostHeightFactor = 100;
constexpr int kDeepestBraces = 256;

bool IsSpace(QChar c) { return c == u' ' || c == u'\u3000' || c == u'\t'; }

// Characters set on a square body, between which lines may break.
bool IsWide(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
         (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
         (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
}

// No line begins with these: closing brackets, stops and commas, prolonged
// sound and iteration marks, small kana.
bool MayNotStartLine(QChar c) {
  static const QString kNoStart = QStringLiteral(
      "、。，．・：；？！゛゜ヽヾゝゞ々〻ー‐゠–〜～…‥）〕］｝〉》」』】〙〗〟’”｠»"
      "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
      ")]},.:;?!%‰℃°′″｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ");
  return kNoStart.contains(c);
}

// No line ends with these: opening brackets and signs that lead a number.
bool MayNotEndLine(QChar c) {
  static const QString kNoEnd = QStringLiteral("（〔［｛〈《「『【〘〖〝‘“｟«([{｢￥＄＃＠№$#");
  return kNoEnd.contains(c);
}

// A stretch of raw MTEXT (codes and all) in one height.
struct RawPiece {
  QString raw;
  real80 height = 0;
};

// Raw pieces of one paragraph, cut where \N starts a column.
struct RawParagraph {
  QList<QList<RawPiece>> parts;
};

class HeightCodes {
public:
  explicit HeightCodes(real80 base) : base_(base), height_(base) {}

  // Cuts a raw paragraph into pieces by its \H codes and braces; the height
  // in effect carries over to the next paragraph.
  RawParagraph cut(const QString& line) {
    RawParagraph paragraph;
    paragraph.parts.append(QList<RawPiece>());
    QString buffer;
    const auto flush = [&] {
      if (!buffer.isEmpty()) paragraph.parts.last().append(RawPiece{buffer, height_});
      buffer.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
      const QChar c = line[i];
      if (c == u'\\' && i + 1 < line.size()) {
        const QChar next = line[i + 1];
        if (next == u'H' || next == u'h') {
          const qsizetype end = line.indexOf(u';', i + 2);
          if (end < 0) {  // runs to the end of the line: the decoder drops it
            buffer += line.mid(i);
            break;
          }
          flush();
          setHeight(line.mid(i + 2, end - i - 2));
          i = end;
          continue;
        }
        if (next == u'N') {
          flush();
          paragraph.parts.append(QList<RawPiece>());
          ++i;
          continue;
        }
        buffer += c;
        buffer += next;
        ++i;
        continue;
      }
      buffer += c;
      if (c == u'{') {
        if (stack_.size() < kDeepestBraces) stack_.push_back(height_);
      } else if (c == u'}' && !stack_.isEmpty()) {
        const real80 restored = stack_.takeLast();
        if (restored != height_) {
          flush();
          height_ = restored;
        }
      }
    }
    flush();
    return paragraph;
  }

  real80 height() const { return height_; }

private:
  void setHeight(QString value) {
    value = value.trimmed();
    const bool relative = value.endsWith(u'x') || value.endsWith(u'X');
    if (relative) value.chop(1);
    bool ok = false;
    const real80 number = value.toDouble(&ok);
    if (!ok || !std::isfinite(static_cast<double>(number)) || number <= 0) return;
    const real80 wanted = relative ? height_ * number : number;
    height_ = std::clamp(wanted, base_ / kMostHeightFactor, base_ * kMostHeightFactor);
  }

  real80 base_;
  real80 height_;
  QList<real80> stack_;
};

// A raw piece's plain text; a brace left at its start by the cut is dropped.
QString PlainPiece(const QString& raw) {
  QString piece = raw;
  while (!piece.isEmpty() && (piece[0] == u'{' || piece[0] == u'}')) piece.remove(0, 1);
  return DecodeMtextFormat(piece);
}

// The plain characters of a paragraph part, with the height of each.
struct PlainPart {
  QString text;
  QList<real80> heights;
};

PlainPart Flatten(const QList<RawPiece>& pieces) {
  PlainPart part;
  for (const RawPiece& piece : pieces) {
    const QString plain = PlainPiece(piece.raw);
    part.text += plain;
    for (qsizetype i = 0; i < plain.size(); ++i) part.heights.push_back(piece.height);
  }
  return part;
}

// The line of characters [from, to) of a part, in runs of one height.
MtextLine LineOf(const PlainPart& part, qsizetype from, qsizetype to, real80 emptyHeight) {
  MtextLine line;
  for (qsizetype i = from; i < to; ++i) {
    const real80 h = part.heights[i];
    if (line.runs.isEmpty() || line.runs.last().height != h) line.runs.append(MtextRun{QString(), h});
    line.runs.last().text += part.text[i];
    line.height = std::max(line.height, h);
  }
  if (line.runs.isEmpty()) line.height = emptyHeight;
  return line;
}

real80 WidthOf(const PlainPart& part, qsizetype from, qsizetype to, const MtextMeasure& measure) {
  real80 width = 0;
  qsizetype start = from;
  for (qsizetype i = from + 1; i <= to; ++i) {
    if (i < to && part.heights[i] == part.heights[start]) continue;
    width += measure(part.text.mid(start, i - start), part.heights[start]);
    start = i;
  }
  return width;
}

// Breaks a part into lines no wider than `limit`: greedily, at the places
// MayBreakBetween allows. A word wider than a line stays whole and runs past
// the width, as CAD shows it.
void WrapPart(const PlainPart& part, real80 limit, real80 emptyHeight, const MtextMeasure& measure,
              QList<MtextLine>& lines) {
  const qsizetype n = part.text.size();
  if (n == 0 || limit <= 0) {
    lines.append(LineOf(part, 0, n, emptyHeight));
    return;
  }
  qsizetype lineStart = 0;
  real80 lineWidth = 0;
  qsizetype segment = 0;
  while (segment < n) {
    qsizetype end = segment + 1;
    while (end < n && !MayBreakBetween(part.text[end - 1], part.text[end])) ++end;
    qsizetype visibleEnd = end;
    while (visibleEnd > segment && IsSpace(part.text[visibleEnd - 1])) --visibleEnd;
    const real80 visible = WidthOf(part, segment, visibleEnd, measure);
    if (segment > lineStart && lineWidth + visible > limit) {
      qsizetype cut = segment;
      while (cut > lineStart && IsSpace(part.text[cut - 1])) --cut;
      lines.append(LineOf(part, lineStart, cut, emptyHeight));
      lineStart = segment;
      lineWidth = 0;
    }
    lineWidth += visible + WidthOf(part, visibleEnd, end, measure);
    segment = end;
  }
  lines.append(LineOf(part, lineStart, n, emptyHeight));
}

// The height a column may fill: its own when the text lists one, else the
// common one; 0 for no limit.
real80 ColumnLimit(const TMtextColumns& columns, int column) {
  if (column < columns.heights.size()) return columns.heights[column];
  if (!columns.heights.isEmpty()) return 0;
  return columns.height;
}

}  // namespace

QString MtextLine::plain() const {
  QString text;
  for (const MtextRun& run : runs) text += run.text;
  return text;
}

real80 MtextLinePitch(const TTextBlk& text, real80 height) { return height * 1.7L * text.code44; }

bool MayBreakBetween(QChar before, QChar after) {
  if (after.isLowSurrogate()) return false;
  if (IsSpace(after)) return false;
  if (IsSpace(before)) return true;
  if (MayNotStartLine(after) || MayNotEndLine(before)) return false;
  return IsWide(before) || IsWide(after);
}

bool NeedsMtextLayout(const TTextBlk& text) {
  if (text.wraps || text.columns.count > 1) return true;
  return text.str.contains(QLatin1String("\\H")) || text.str.contains(QLatin1String("\\h")) ||
         text.str.contains(QLatin1String("\\N"));
}

real80 EstimatedTextWidth(const QString& text, real80 height) {
  real80 width = 0;
  for (const QChar c : text) {
    if (c.isLowSurrogate()) continue;
    width += (IsWide(c) ? 1.0L : 0.6L) * height;
  }
  return width;
}

QList<MtextLine> LayoutMtext(const TTextBlk& t, const QString& string, const MtextMeasure& measure) {
  // Lines that only close a group show nothing but end the group's height.
  const QStringList paragraphs = SplitMtextParagraphs(string);
  const bool columned = t.columns.count > 1;
  const real80 width = columned && t.columns.width > 0 ? t.columns.width : t.code41;
  const real80 limit = t.wraps || columned ? width : 0;
  HeightCodes heights(t.code40);
  QList<MtextLine> lines;
  QList<qsizetype> columnBreaks;  // lines before which a \N stood
  for (const QString& paragraph : paragraphs) {
    const RawParagraph cut = heights.cut(paragraph);
    if (IsClosingBraceLine(paragraph)) continue;
    for (qsizetype p = 0; p < cut.parts.size(); ++p) {
      const PlainPart part = Flatten(cut.parts[p]);
      // A \N that ends its paragraph leaves no empty line behind.
      if (p > 0 && p + 1 == cut.parts.size() && part.text.trimmed().isEmpty()) {
        columnBreaks.push_back(lines.size());
        continue;
      }
      if (p > 0) columnBreaks.push_back(lines.size());
      WrapPart(part, limit, heights.height(), measure, lines);
    }
  }
  if (!columned) return lines;
  int column = 0;
  real80 used = 0;
  qsizetype nextBreak = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const bool broken = nextBreak < columnBreaks.size() && columnBreaks[nextBreak] == i;
    while (nextBreak < columnBreaks.size() && columnBreaks[nextBreak] <= i) ++nextBreak;
    const real80 pitch = MtextLinePitch(t, lines[i].height);
    const real80 limitHere = ColumnLimit(t.columns, column);
    const bool full = used > 0 && limitHere > 0 && used + pitch > limitHere;
    if ((broken || full) && column + 1 < t.columns.count) {
      ++column;
      used = 0;
    }
    lines[i].column = column;
    used += pitch;
  }
  return lines;
}
