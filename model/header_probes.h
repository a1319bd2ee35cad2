#pragma once

#include <QByteArray>
#include <QString>

// Quick looks at a drawing file that do not read it whole. Each clears its
// output first. A file that does not exist gives true and an empty result; a
// file that cannot be opened gives false.

// The first (up to six) bytes: a DWG's version stamp, or the start of a binary
// DXF's sentinel ("AutoCAD Binary DXF"). Empty for files of five bytes or fewer.
bool ReadSignature(const QString& fileName, QString& signature);

// The first `count` bytes (fewer when the file is shorter).
bool ReadFirstBytes(const QString& fileName, qsizetype count, QByteArray& bytes);

// $ACADVER of a text DXF's HEADER; the scan stops at the BLOCKS or ENTITIES
// section or at a code line that is not an integer.
bool ProbeAcadVer(const QString& fileName, QString& version);

// $DWGCODEPAGE of a text DXF's HEADER, scanned the same way.
bool ProbeDwgCodePage(const QString& fileName, QString& codePage);

// The same two on a file's content already in memory.
void ProbeAcadVerIn(const QByteArray& bytes, QString& version);
void ProbeDwgCodePageIn(const QByteArray& bytes, QString& codePage);

// Whether a signature marks a file that is not a text DXF: a DWG stamp such as
// "AC1015", or a binary DXF's sentinel.
bool IsBinaryDrawingSignature(const QString& signature);
