#pragma once

#include <QString>
#include <QStringList>

inline const QString kDefaultTargetProgId = QStringLiteral("BricscadApp.AcadApplication");
inline const QString kDefaultTargetCadName = QStringLiteral("BricsCAD");

// "TargetCAD_APIVersion.txt" beside the settings file.
QString TargetCadListPath(const QString& settingsPath);

// The lines of "TargetCAD_APIVersion.txt": a UTF-8 or UTF-16 byte-order mark
// chooses that encoding, otherwise the ANSI code page. Empty when missing.
QStringList ReadTargetCadList(const QString& path);

// The display name of the first line holding a TAB followed by progId, or
// empty when none does.
QString TargetCadNameFor(const QStringList& lines, const QString& progId);
