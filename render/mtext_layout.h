#pragma once

#include "model/drawing_model.h"
#include "model/extended_math.h"

#include <QList>
#include <QString>
#include <functional>

// One stretch of an MTEXT line in one height, its formatting already removed.
struct MtextRun {
  QString text;
  real80 height = 0;
};

// One line as it is shown: its runs, its tallest height and the column it
// stands in.
struct MtextLine {
  QList<MtextRun> runs;
  real80 height = 0;
  int column = 0;
  QString plain() const;
};

// The width, in drawing units, of `text` set at `height`.
using MtextMeasure = std::function<real80(const QString& text, real80 height)>;

// How far a line set at `height` moves the next one down, in drawing units.
real80 MtextLinePitch(const TTextBlk& text, real80 height);

// The lines of an MTEXT (`text` is its string after the special codes):
// paragraphs at \P, inline heights (\H) in effect, each paragraph wrapped to
// the reference width when the text has one (by the Japanese rules: no line
// begins with a closing bracket or a small kana, none ends with an opening
// bracket), and the lines flowed into the text's columns, \N starting the
// next column.
QList<MtextLine> LayoutMtext(const TTextBlk& text, const QString& string, const MtextMeasure& measure);

// Whether the MTEXT needs more than its lines split at \P: it wraps, has
// columns or changes its height inline.
bool NeedsMtextLayout(const TTextBlk& text);

// A width for `text` at `height` without a font: what footprints use.
real80 EstimatedTextWidth(const QString& text, real80 height);

// Whether a break may fall between `before` and `after` (UTF-16 units).
bool MayBreakBetween(QChar before, QChar after);
