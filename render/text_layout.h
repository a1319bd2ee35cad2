#pragma once

#include "model/drawing_model.h"

#include <QStringList>

// %%c, %%d, %%p and %%% to the characters they stand for, and the two
// escapes that reach the drawing undecoded.
QString ReplaceSpecialCodes(const QString& text);

// MTEXT lines: splits at ^J, \P and \p; drops an empty last line and lines
// that are only "}". Returns the number of lines.
int SplitMtextLines(const QString& text, QStringList& lines);

// The same split keeping the lines that are only "}": a group opened before
// a break closes there, and whoever follows the groups' state needs it.
QStringList SplitMtextParagraphs(const QString& text);

// Whether an MTEXT line is only the closing brace of a group (and shows nothing).
bool IsClosingBraceLine(const QString& line);

// One MTEXT line without its inline formatting (fonts, heights, stacking...).
QString DecodeMtextFormat(const QString& line);

// A text record's string as the drawing shows it: special codes replaced
// and, for an MTEXT, its lines without their formatting joined by spaces.
QString ShownText(const TTextBlk& text);

// Whether the text lists and the text search take a text record of a
// prepared drawing: it is drawn (not invisible, not in paper space, not an
// attribute flagged invisible), and a TEXT has no flags (group 70).
bool IsListedText(const TTextBlk& text);

// How far a TEXT cell is lifted above its anchor for its vertical alignment
// (group 73, with group 72 for "middle"), in units of `cell`.
real80 TextLift(int verticalAlignment, int horizontalAlignment, real80 cell);

// Whether a TEXT is laid between its two alignment points (aligned, group 72
// = 3, or fit, 5) and those points lie apart.
bool SpansAlignmentPoints(const TTextBlk& text);

// The angle a text runs at, in degrees: an MTEXT's direction vector when it
// has one, else its group 50; an aligned or fit TEXT runs from its first
// alignment point to its second; any other text by its group 50.
real80 TextRotationDegrees(const TTextBlk& text);

// How a text is mirrored in its own frame: bit 2 backward (reflected along
// its direction, about its anchor), bit 4 upside down (reflected across its
// baseline). A TEXT's own flags (group 71) combined with the mirrors its
// placement added; two mirrors undo each other.
inline constexpr int kTextBackward = 2;
inline constexpr int kTextUpsideDown = 4;
int TextMirror(const TTextBlk& text);

// The approximate world footprint of a text record, for extents and culling.
struct WorldBox {
  TAcadPoint min;
  TAcadPoint max;
};
WorldBox TextBox(const TTextBlk& text);
