#pragma once

#include <QByteArray>
#include <QString>

// What kind of drawing a file is by its name: the one rule every part of
// Korvale takes it by. The last extension, upper-cased, is exactly "DXF",
// "DWG" or "JWW" ("PLAN.Dwg" is a DWG, "plan.dwg.dxf" a DXF, "plan.dxf.bak"
// none). Jw_cad drawings are "JWW".
enum class DrawingKind { None, Dxf, Dwg, Jww };

DrawingKind DrawingKindOfName(const QByteArray& name);
DrawingKind DrawingKindOfName(const QString& name);

// Whether the listing shows a file of this name.
inline bool IsDrawingName(const QByteArray& name) { return DrawingKindOfName(name) != DrawingKind::None; }
inline bool IsDrawingName(const QString& name) { return DrawingKindOfName(name) != DrawingKind::None; }

// A DWG's version stamp in a file's first bytes: "AC" and a digit
// ("AC1015", "AC2.10").
bool IsDwgStamp(const QString& signature);

// Whether a file's first bytes are a Jw_cad drawing's: "JwwData.".
bool IsJwwStart(const QByteArray& firstBytes);
inline constexpr int kJwwStartLength = 8;

// By the name, and for a file named otherwise by its first bytes: a DWG's
// stamp makes it a DWG, Jw_cad's start (in `firstBytes`) a Jw_cad drawing,
// and anything else is read as DXF (and turned down there if it is not one).
DrawingKind DrawingKindOfFile(const QString& name, const QString& signature, const QByteArray& firstBytes = {});
