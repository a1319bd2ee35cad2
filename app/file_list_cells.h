#pragma once

#include <QByteArray>
#include <QTableWidget>
#include <QTableWidgetItem>

// The file list's cells are real items, so that screen readers read what a
// person sees. They show the browser's state; nothing is read back from them.

inline QTableWidgetItem* FileListItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

inline void SetFileListCell(QTableWidget& grid, int row, int column, const QString& text) {
  if (row < 0 || row >= grid.rowCount()) return;
  if (QTableWidgetItem* item = grid.item(row, column)) {
    item->setText(text);
    return;
  }
  grid.setItem(row, column, FileListItem(text));
}
