#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

inline const QString kDefaultTargetProgId = QStringLiteral("BricscadApp.AcadApplication");
inline const QString kDefaultTargetCadName = QStringLiteral("BricsCAD");

// How "TargetCAD_APIVersion.txt" was read, so that it is written back the same
// way. Utf8 is UTF-8 without a byte-order mark, as Linux editors write it.
enum class ListFileEncoding { AnsiCodePage, Utf8, Utf8Bom, Utf16LE, Utf16BE };

struct TargetCadList {
  bool exists = false;
  // Why a file that exists could not be read (no lines then); empty when it was.
  QString error;
  QStringList lines;  // in file order
  ListFileEncoding encoding = ListFileEncoding::AnsiCodePage;
};

// "TargetCAD_APIVersion.txt" beside the settings file.
QString TargetCadListPath(const QString& settingsPath);

// A UTF-8 or UTF-16 byte-order mark chooses that encoding; a file without one
// is UTF-8 when it is well-formed UTF-8 with multi-byte characters, otherwise
// the ANSI code page (932). A missing file is an empty list that does not
// exist; one that exists but cannot be read (not a regular file, no
// permission, far too big) exists with the reason in `error`.
TargetCadList ReadTargetCadList(const QString& path);
// The same for the bytes of such a file.
TargetCadList ParseTargetCadList(const QByteArray& bytes);
// The file's bytes for the lines: CR LF endings, the encoding's byte-order
// mark. Nothing when the lines would not read back as they are: a character
// the encoding cannot hold, a replacement character (what could not be read),
// a line break inside a line.
std::optional<QByteArray> EncodeTargetCadList(const QStringList& lines, ListFileEncoding encoding);

// Writes the lines with CR LF endings in the given encoding (with its
// byte-order mark), whole or not at all. On failure returns false and puts
// the reason in error; lines the encoding cannot hold are not written.
bool WriteTargetCadList(const QString& path, const QStringList& lines, ListFileEncoding encoding, QString& error);
// What the encoding is called in messages ("Shift-JIS", "UTF-8", ...).
QString ListFileEncodingName(ListFileEncoding encoding);

// The display name of the first line holding a TAB followed by progId, or
// empty when none does.
QString TargetCadNameFor(const QStringList& lines, const QString& progId);

// The index of the first line holding a TAB followed by progId, or -1.
int TargetCadRowFor(const QStringList& lines, const QString& progId);

// A row split at its first TAB: the name before, the ProgID after. A row
// without a TAB has an empty name and the whole row as ProgID.
struct TargetCadEntry {
  QString name;
  QString progId;
};
TargetCadEntry SplitTargetCadRow(const QString& row);
QString JoinTargetCadRow(const QString& name, const QString& progId);

// The list's order: by the text of the rows, as the sorted list box has it.
bool TargetCadRowLess(const QString& a, const QString& b);
// Where a new row goes in sorted rows (after equal rows).
int SortedInsertIndex(const QStringList& sortedRows, const QString& row);
// The row selected after deleting row `deleted` from a list that had `countBefore`
// rows: the one that followed, or the one before when the last went; -1 when empty.
int RowAfterDelete(int deleted, int countBefore);
