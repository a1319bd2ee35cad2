// What the folder scan asks of the thumbnail list. The pictures themselves
// come with the thumbnail grid; until then these clear what a new folder
// makes stale and leave the list page empty.
#include "app/main_window.h"

#include "app/detail_image.h"

#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

void TForm1::ClearImages() {
  image1_->image.fill(Qt::black);
  image1_->update();
  label3_->clear();
}

void TForm1::MakeThumbnails() {
  statusPanels_[0]->clear();
  drawGrid1_->viewport()->update();
  progressBar1_->setValue(0);
}
