/*
 * Turns the drawing's path into a starting name for the save dialog and runs the export dialog
 * with it until that closes.
 */
#include "app/output_export.h"

#include "app/export_dialog.h"
#include "browser/file_names.h"

#include <QDir>
#include <QFile>
#include <memory>

QString ExportSaveStart(const QByteArray& drawingPath) {
  if (drawingPath.isEmpty()) return QString();
  const QByteArray folder = FolderPart(drawingPath);
  QString start = QFile::decodeName(folder);
  // Encoding the decoded name again shows whether any byte was lost on the way.
  if (folder.isEmpty() || QFile::encodeName(start) != folder) start = QDir::homePath();
  QString name = DisplayName(NamePart(drawingPath));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A leading dot starts no extension: ".dxf" stays whole.
  if (dot > 0) name.truncate(dot);
  return QDir(start).filePath(name);
}

void WMF1Click(QWidget* parent, DrawingModel& model, const ViewState& view, QSize detailImageSize,
               MessageBoxes& messages, const QByteArray& drawingPath) {
  TForm2::Options options;
  options.model = &model;
  options.view = &view;
  options.detailImageSize = detailImageSize;
  options.messages = &messages;
  options.saveStart = ExportSaveStart(drawingPath);
  const auto dialog = std::make_unique<TForm2>(options, parent);
  dialog->exec();
}
