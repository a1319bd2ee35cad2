// The batch header scans of the "一括処理" menu over the listed files.
#include "app/main_window.h"

#include "app/file_list_cells.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

void TForm1::connectBatchScans() {
  connect(action(QStringLiteral("DXF1")), &QAction::triggered, this, [this] { dxf1Click(); });
  connect(action(QStringLiteral("DXFDwgCodePage1")), &QAction::triggered, this, [this] { dxfDwgCodePage1Click(); });
}

void TForm1::dxf1Click() { runBatchScan(VersionScanText(), VersionScanCells); }

void TForm1::dxfDwgCodePage1Click() { runBatchScan(CodePageScanText(), CodePageScanCells); }

// Works through the list in row order on the calling thread, so nothing can relist the folder
// halfway and shift the rows. The work function only returns texts; they are written here, and a
// cell it leaves unset keeps what the list already shows.
void TForm1::runBatchScan(const QString& activity, BatchCells (*work)(const QString& path, DrawingKind kind)) {
  const int count = static_cast<int>(browser_.files().size());
  if (count > 0) {
    const ProgressSteps steps = ProgressStepsFor(count);
    progressBar1_->setMaximum(steps.maximum);
    progressBar1_->setValue(0);
    int position = 0;
    for (int r = 1; r <= count; ++r) {
      const int row = r - 1;
      // With a step of 3, rows 1, 4 and 7 each move the bar on by one. The cap holds the bar at
      // its maximum if there are more such rows than places.
      if ((r - 1) % steps.step == 0) progressBar1_->setValue(std::min(++position, steps.maximum));
      // No events are let through; the texts are painted as they change.
      setStatusText(activity + QString::number(r) + QStringLiteral(" / ") + QString::number(count));
      statusPanels_[0]->repaint();
      progressBar1_->repaint();
      const QString path = openingPathOfRow(row);
      // The row has been counted by now, so a skipped file still moves the progress on.
      if (path.isEmpty()) continue;
      const BatchCells cells = work(path, browser_.files()[static_cast<size_t>(row)].kind);
      if (cells.version) setFileListCell(row, FileListColumn::Version, *cells.version);
      if (cells.status) setFileListCell(row, FileListColumn::Status, *cells.status);
      if (cells.codePage) setFileListCell(row, FileListColumn::CodePage, *cells.codePage);
    }
    progressBar1_->setValue(0);
  }
  // Reached for an empty list too, so an earlier command's status text goes either way.
  statusPanels_[0]->clear();
  progressBar1_->setValue(0);
}
