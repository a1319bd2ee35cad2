// The keyboard: the detail view's keys (whole drawing, zoom, pan, the view
// before) and the window's shortcuts. What a key does to the view is worked
// out in detail/view_keys.
#include "app/main_window.h"

#include "app/detail_image.h"
#include "browser/file_names.h"
#include "detail/view_keys.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>

void TForm1::connectKeys() {
  image1_->keyPressed = [this](QKeyEvent* event) { return image1KeyDown(event); };
  image1_->left = [this] { image1MouseLeave(); };
  action(QStringLiteral("N5"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Inert while printing does not exist: the item has no handler yet.
  action(QStringLiteral("N24"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
  refresh->setObjectName(QStringLiteral("RefreshFolderShortcut"));
  connect(refresh, &QShortcut::activated, this, &TForm1::refreshFolder);
}

bool TForm1::image1KeyDown(QKeyEvent* event) {
  const ViewKey key = ViewKeyFor(event->key(), event->modifiers());
  if (key == ViewKey::None) return false;
  if (!drawingShown_) return true;
  QElapsedTimer timer;
  timer.start();
  const std::optional<Redraw> redraw = ApplyViewKey(view_, key, image1_->width(), image1_->height());
  if (!redraw) return true;  // at a zoom limit
  redrawDetailView(buttonColourMode(), *redraw);
  statusPanels_[3]->setText(QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000));
  return true;
}

void TForm1::image1MouseLeave() {
  if (!detail_.crosshairShown) return;
  drawCrosshair(detail_.crosshairPos);  // xor: drawn again, it is gone
  detail_.crosshairShown = false;
  image1_->update();
}

void TForm1::refreshFolder() {
  // The current folder listed again, as a click on the path label does.
  const QByteArray folder = currentFolderBytes();
  if (folder.startsWith('/') && IsFolder(folder)) {
    Label1Click();
    return;
  }
  if (pageControl1_->currentIndex() != 1 || shownPath_.isEmpty()) return;
  ShowDrawingFile(shownPath_, shownRawPath_);
}
