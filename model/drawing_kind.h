#pragma once

#include <QByteArray>
#include <QString>

// What kind of drawing a file is by its name: the one rule every part of
// Korvale takes it by. The last extension, upper-cased, is exactly "DXF" or
// "DWG" ("PLAN.Dwg" is a DWG, "plan.dwg.dxf" a DXF, "plan.dxf.bak" none).
enum class DrawingKind { None, Dxf, Dwg };

DrawingKind DrawingKindOfName(const QByteArray& name);
DrawingKind DrawingKindOfName(const QString& name);

// Whether the listing shows a file of this name.
inline bool IsDrawingName(const QByteArray& name) { return DrawingKindOfName(name) != DrawingKind::None; }
inline bool IsDrawingName(const QString& name) { return DrawingKindOfName(name) != DrawingKind::None; }

// A DWG's version stamp in a file's first bytes: "AC" and a digit
// ("AC1015", "AC2.10").
bool IsDwgStamp(const QString& signature);

// By the name, and for a file named otherwise by its first bytes: a DWG's
// stamp makes it a DWG, and anything else is read as DXF (and turned down
// there if it is not one).
DrawingKind DrawingKindOfFile(const QString& name, const QString& signature);
