#pragma once

#include <QByteArray>
#include <QString>

// What the drawing browser keeps besides its widgets.
struct BrowserState {
  // The bytes of the folder the path label shows, when they are known (a
  // folder whose name is not UTF-8 cannot be found from its caption alone).
  QByteArray currentFolder;
  // The parsing name of the tree's top node.
  QString FRootFolder;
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
};
