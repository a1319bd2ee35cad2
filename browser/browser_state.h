#pragma once

#include "browser/folder_scan.h"
#include "model/drawing_kind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The file list's columns, in the order the list shows them.
enum class FileListColumn { Name = 0, Version = 1, Size = 2, Time = 3, Status = 4, CodePage = 5 };

// One drawing of the listed folder: what the scan found, and what the batch
// scans, the thumbnails and opening have learned of it since. The texts are
// the list's cells exactly as shown.
struct ListedFile {
  QByteArray rawName;  // the name's bytes in its folder: what opens it
  QString name;        // the name as listed
  DrawingKind kind = DrawingKind::None;
  QString sizeText;
  QString timeText;
  QString version;
  QString status;
  QString codePage;
};

// What the drawing browser knows, apart from its widgets: the folder it
// lists (by its bytes), the drawings listed, the folder history. The path
// label, the file list's cells and the history items are views of it; every
// path Korvale opens is made from the bytes kept here, never from a caption.
class BrowserState {
public:
  // The folder listed, by its bytes (a trailing separator is dropped); the
  // listing is left for the next scan to replace.
  void setFolder(QByteArray folder);
  const QByteArray& folder() const { return folder_; }
  // The path label's caption: the folder as shown, or "Path:" before any.
  QString shownFolder() const;

  // The listing, in the scan's order.
  void setListing(const std::vector<ScannedFile>& files);
  const std::vector<ListedFile>& files() const { return files_; }
  const ListedFile* file(int row) const;
  // The listed drawing's full path (its bytes); empty for no such row.
  QByteArray rawPathOf(int row) const;
  // The row of a name's bytes, or -1.
  int rowOfRawName(const QByteArray& rawName) const;
  QString cellText(int row, FileListColumn column) const;
  // Changes one cell of a listed drawing; false for no such row. The name,
  // size and time come from the scan alone.
  bool setCell(int row, FileListColumn column, const QString& text);

  // The folder history of the "ファイル" menu: its sixteen slots, each a
  // folder as the path label showed it (the settings file keeps them so).
  QStringList history;

  // The file list's current row: the entry chosen, which opening, the
  // thumbnail grid and the cells a drawing's opening fills go by; -1 for none.
  // The row may lie past the listing (an empty listing still shows one row).
  int currentRow = -1;

  // A file to select after the next scan that finds files on the detail page.
  QString PendingFileName;
  QByteArray pendingRawName;
  bool PendingSelect = false;
  // The folder (its bytes) the thumbnails were last made for; empty when
  // there are none.
  QByteArray ThumbFolder;
  // Counts folder scans, so that a scan that let a later one run in between
  // knows its listing is out of date.
  quint64 scanGeneration = 0;
  // Counts rebuilds of the folder tree, for the same reason.
  quint64 treeGeneration = 0;

private:
  QByteArray folder_;
  std::vector<ListedFile> files_;
};
