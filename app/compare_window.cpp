// 表示 → 図面比較...: the shown drawing against one the user chooses, and the
// window that shows the two compared.
#include "app/compare_window.h"

#include "app/main_window.h"
#include "platform/qt_canvas.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Compares the shown drawing with a second file and shows the outcome in a window of its own, a
// picture beside a list of changes. compareWith runs the comparison and moves the result into a
// CompareWindow, which keeps it for its lifetime. Zooming, panning and choosing a row all alter
// the one view_ and then call refresh; the next paint makes ComparePictureView ask paintPicture
// for a new image. List row i stands for changes[i], and marked_ remembers the row chosen last so
// that its change is framed.
QColor ScreenColour(TColor colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// "削除 LINE (0,0)-(1,0) layer 0" from "removed LINE ...".
QString ChangeRowText(const QString& line, ChangeKind change) {
  // Drops the first word: in "removed LINE ..." the space is at 7, so the rest starts at 8.
  // Without a space indexOf gives -1 and the whole line is kept.
  const QString rest = line.mid(line.indexOf(QLatin1Char(' ')) + 1);
  switch (change) {
    case ChangeKind::Removed: return QStringLiteral("削除　") + rest;
    case ChangeKind::Added: return QStringLiteral("追加　") + rest;
    case ChangeKind::ChangedText: return QStringLiteral("変更　") + rest;
  }
  return rest;
}

QString SummaryText(const DrawingComparison& comparison) {
  if (comparison.same()) return QStringLiteral("相違はありません。");
  return QStringLiteral("削除 %1 件、追加 %2 件、文字の変更 %3 件")
      .arg(comparison.count(ChangeKind::Removed))
      .arg(comparison.count(ChangeKind::Added))
      .arg(comparison.count(ChangeKind::ChangedText));
}

}  // namespace

// The picture, painted again whenever its size or the view changes.
class ComparePictureView final : public QWidget {
public:
  explicit ComparePictureView(CompareWindow& owner) : QWidget(&owner), owner_(owner) {
    setObjectName(QStringLiteral("CompareImage1"));
    setMinimumSize(320, 240);
    setMouseTracking(false);
  }
  // Draws nothing itself, so several view changes before the next paint cost a single drawing.
  void refresh() {
    stale_ = true;
    update();
  }
  // Draws only when the view or the size has changed, so plain repaints reuse the cached image.
  // CompareWindow::picture comes through here as well and therefore gets the current view even
  // before a paint. The reference is to the cache, which the next redraw replaces.
  const QImage& image() {
    if (stale_ || image_.size() != size()) {
      image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
      owner_.paintPicture(image_);
      stale_ = false;
    }
    return image_;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, image());
  }
  void resizeEvent(QResizeEvent*) override { stale_ = true; }
  void wheelEvent(QWheelEvent* event) override {
    // One notch of a usual wheel is 120 units; the division drops anything smaller, so a delta of
    // 60 leaves the view as it is.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    // The factor scales the stretch of world shown, so below 1 zooms in: one notch up gives 0.8,
    // two give 0.64, one notch down gives 1.25.
    owner_.zoomAbout(event->position().toPoint(), std::pow(1.25, -steps));
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override { last_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & (Qt::LeftButton | Qt::MiddleButton))) return;
    const QPoint now = event->position().toPoint();
    // Only the step since the last event is passed on, because pan moves the centre each time; the
    // distance from the press would be added again and again.
    owner_.pan(now - last_);
    last_ = now;
  }

private:
  CompareWindow& owner_;
  QImage image_;
  bool stale_ = true;
  QPoint last_;
};

CompareWindow::CompareWindow(FileComparison comparison, const QString& firstName, const QString& secondName,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), result_(std::move(comparison)) {
  setObjectName(QStringLiteral("CompareForm"));
  // Closing the window deletes it, so a pointer to it, such as the one compareWith returns, is
  // good only until then.
  setAttribute(Qt::WA_DeleteOnClose);
  // Both names go in through one arg call. Chained calls would fill in a "%2" that happens to
  // stand in the first name.
  setWindowTitle(QStringLiteral("図面比較 - %1 ⇔ %2").arg(firstName, secondName));
  view_ = CompareView(result_.comparison);

  auto* files = new QLabel(this);
  files->setObjectName(QStringLiteral("CompareFiles1"));
  // Rich text is needed for the coloured squares, so the file names are escaped: a "<" in one
  // would otherwise be read as markup.
  files->setTextFormat(Qt::RichText);
  files->setText(QStringLiteral("<span style='color:%1'>■</span> A のみ: %2　　<span style='color:%3'>■</span> B のみ: %4　　"
                                "<span style='color:%5'>■</span> 共通")
                     .arg(ScreenColour(kOnlyFirstColour).name(), firstName.toHtmlEscaped(),
                          ScreenColour(kOnlySecondColour).name(), secondName.toHtmlEscaped(),
                          ScreenColour(kBothColour).name()));
  summary_ = new QLabel(SummaryText(result_.comparison), this);
  summary_->setObjectName(QStringLiteral("CompareSummary1"));

  changeList_ = new QListWidget(this);
  changeList_->setObjectName(QStringLiteral("ChangeList1"));
  changeList_->setUniformItemSizes(true);
  const auto& changes = result_.comparison.changes;
  // The list is capped at kListedChanges, while the summary still counts every change.
  // result_.lines is read with the same index as changes and must hold at least this many entries.
  const int listed = static_cast<int>(std::min<std::size_t>(changes.size(), kListedChanges));
  for (int i = 0; i < listed; ++i) {
    auto* item = new QListWidgetItem(ChangeRowText(result_.lines[i], changes[static_cast<std::size_t>(i)].change));
    const ChangeKind change = changes[static_cast<std::size_t>(i)].change;
    item->setForeground(change == ChangeKind::Removed ? QColor(200, 30, 30)
                        : change == ChangeKind::Added ? QColor(20, 140, 20)
                                                      : QColor(30, 60, 200));
    // centreOnRow reads this index back to find the change.
    item->setData(Qt::UserRole, i);
    changeList_->addItem(item);
  }
  if (static_cast<std::size_t>(listed) < changes.size()) {
    summary_->setText(summary_->text() + QStringLiteral("（一覧は先頭の %1 件）").arg(listed));
  }
  // A click centres on its change, and so do the arrow keys from there; the
  // first row the list makes current on getting the focus does not.
  connect(changeList_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { centreOnRow(changeList_->row(item)); });
  connect(changeList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* now, QListWidgetItem* before) {
    if (now && before) centreOnRow(changeList_->row(now));
  });

  zoomAll_ = new QPushButton(QStringLiteral("全体表示"), this);
  zoomAll_->setObjectName(QStringLiteral("ZoomAll1"));
  connect(zoomAll_, &QPushButton::clicked, this, &CompareWindow::zoomAll);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("Close1"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  pictureView_ = new ComparePictureView(*this);
  auto* side = new QWidget(this);
  side->setObjectName(QStringLiteral("ChangePanel1"));
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  auto* listCaption = new QLabel(QStringLiteral("変更一覧"), side);
  listCaption->setObjectName(QStringLiteral("ChangeListCaption1"));
  sideLayout->addWidget(listCaption);
  sideLayout->addWidget(summary_);
  sideLayout->addWidget(changeList_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(zoomAll_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  sideLayout->addLayout(buttons);

  auto* splitter = new QSplitter(this);
  splitter->setObjectName(QStringLiteral("CompareSplitter1"));
  splitter->addWidget(pictureView_);
  splitter->addWidget(side);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({900, 380});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(files);
  layout->addWidget(splitter, 1);
  resize(1300, 800);
}

CompareWindow::~CompareWindow() = default;

const QImage& CompareWindow::picture() const { return pictureView_->image(); }

void CompareWindow::paintPicture(QImage& image) {
  {
    // The canvas is flushed and gone before a QPainter opens on the same image, so the yellow
    // frame lands on top of the finished picture.
    QtPainterCanvas canvas(image);
    ClearCanvas(canvas, image.width(), image.height(), 0);
    PaintComparePicture(result_.picture, canvas,
                        ViewDrawRequest(view_, image.width(), image.height(), {.culling = Culling::CullToWindow}));
    canvas.flush();
  }
  // Negative means that no change is marked.
  if (marked_ < 0) return;
  // The marked change in a yellow frame a few pixels wider than its box.
  const DrawingChange& change = result_.comparison.changes[static_cast<std::size_t>(marked_)];
  // The view centre falls on the middle pixel, (400, 300) in an 800 by 600 image; that is why the
  // box corners are first made relative to ViewCenter.
  const QPoint origin(image.width() / 2, image.height() / 2);
  const double scale = ViewScale(view_.FitWidth, view_.FitHeight, image.width(), image.height(), view_.ZoomFactor);
  const QPoint low = WorldToPixel({change.box.min.x - view_.ViewCenter.x, change.box.min.y - view_.ViewCenter.y, 0}, origin, scale);
  const QPoint high = WorldToPixel({change.box.max.x - view_.ViewCenter.x, change.box.max.y - view_.ViewCenter.y, 0}, origin, scale);
  QPainter painter(&image);
  painter.setPen(QPen(QColor(255, 220, 0), 2));
  // World y grows upwards and pixel y downwards, so the two corners may come in the wrong order
  // until normalized. A change without extent still gets a visible frame: one pixel grows to 13 by
  // 13.
  painter.drawRect(QRect(low, high).normalized().adjusted(-6, -6, 6, 6));
}

void CompareWindow::centreOnRow(int row) {
  const QListWidgetItem* item = changeList_->item(row);
  if (!item) return;
  marked_ = item->data(Qt::UserRole).toInt();
  const DrawingChange& change = result_.comparison.changes[static_cast<std::size_t>(marked_)];
  const WorldBox& all = result_.comparison.extents;
  // The view becomes three times the change's longer side, but at least a fortieth of the
  // drawing's: in a drawing 1000 across, a change of 2 gets a view of 25 and one of 50 gets 150.
  const double whole = static_cast<double>(std::max(all.max.x - all.min.x, all.max.y - all.min.y));
  const double own = static_cast<double>(std::max(change.box.max.x - change.box.min.x, change.box.max.y - change.box.min.y));
  // Close enough to see the change, far enough to see what is round it.
  double size = std::max(own * 3, whole / 40);
  // A lone point in a drawing without extent gives 0, which no scale can be worked out from.
  if (!std::isfinite(size) || size <= 0) size = 1;
  SaveView(view_);
  // Centred on the change's own point, not the middle of its box, so the frame may sit off centre.
  view_.ViewCenter = {change.at.x, change.at.y, 0};
  view_.FitWidth = size;
  view_.FitHeight = size;
  pictureView_->refresh();
}

void CompareWindow::zoomAll() {
  // marked_ is left alone, so the frame stays on the change chosen last.
  view_ = CompareView(result_.comparison);
  pictureView_->refresh();
}

void CompareWindow::zoomAbout(QPoint pixel, double factor) {
  // The world point under the pointer must be found with the old view, before the fit sizes
  // change.
  const TAcadPoint at = PixelToWorld(view_.ViewCenter, pixel, pictureView_->height(), view_.FitWidth, view_.FitHeight,
                                     pictureView_->width(), view_.ZoomFactor);
  // Keeps that point under the pointer. With the point at 10, the centre at 0 and a factor of 0.8,
  // the centre moves to 2: the distance shrinks from 10 to 8, just as the scale does.
  view_.ViewCenter = {at.x + (view_.ViewCenter.x - at.x) * factor, at.y + (view_.ViewCenter.y - at.y) * factor, 0};
  view_.FitWidth *= factor;
  view_.FitHeight *= factor;
  pictureView_->refresh();
}

void CompareWindow::pan(QPoint delta) {
  const double scale =
      ViewScale(view_.FitWidth, view_.FitHeight, pictureView_->width(), pictureView_->height(), view_.ZoomFactor);
  // The centre moves against the drag so that the drawing follows the pointer; y has the opposite
  // sign because pixel y grows downwards. At 0.5 world units a pixel, a drag of 10 right and 4
  // down moves the centre by -5 and +2.
  view_.ViewCenter.x -= delta.x() * scale;
  view_.ViewCenter.y += delta.y() * scale;
  pictureView_->refresh();
}

// --- the menu command ---------------------------------------------------------

void TForm1::compare1Click() {
  if (opening_) return;
  // The path alone is not enough: a click in the folder tree empties the detail page and resets
  // drawingShown_.
  if (shownPath_.isEmpty() || !drawingShown_) {
    messages_->show(QStringLiteral("比較する図面を先に表示してください。"), QStringLiteral("情報"), MessageIcon::Information,
                    MessageButtons::Ok);
    return;
  }
  // A dialog of its own (not the static call), so that it can be found and answered.
  auto* dialog = new QFileDialog(this, QStringLiteral("比較する図面を選択"), QFileInfo(shownPath_).absolutePath(),
                                 QStringLiteral("図面 (*.dxf *.dwg *.jww *.DXF *.DWG *.JWW);;すべてのファイル (*)"));
  dialog->setObjectName(QStringLiteral("CompareOpenDialog1"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, &TForm1::compareWith);
  // Returns at once. The choice arrives later through fileSelected, and a cancelled dialog starts
  // no comparison.
  dialog->open();
}

CompareWindow* TForm1::compareWith(const QString& second) {
  // Tested again because the dialog answers some time after compare1Click looked at opening_.
  if (opening_ || second.isEmpty()) return nullptr;
  OpenDrawingOptions options;
  options.converter = ChosenConverter(settings_.ExePath, options_.defaultConverter);
  options.converter.conversionFolder = options_.conversionFolder;
  options.converter.wait.timeLimit = options_.converterTimeLimit;
  options.converter.wait.abandoned = [this] { return closed_; };
  // One set of options is passed for both files, so the encoding chosen for the shown drawing goes
  // along for the second too.
  options.encoding = encodingChoiceFor(shownPath_);
  // Each override needs its restore; an early return put in between would leave the wait cursor
  // on.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  statusPanels_[0]->setText(QStringLiteral("図面比較中 ..."));
  FileComparison result = CompareFiles(shownPath_, second, DrawingUse::Opening, *messages_, options);
  statusPanels_[0]->clear();
  QGuiApplication::restoreOverrideCursor();
  if (!result.compared) {
    // When neither file could be read, only the shown drawing is named.
    const bool firstFailed = !result.first.opened.isRead();
    const QString name = firstFailed ? shownPath_ : second;
    messages_->show(QFileInfo(name).fileName() + QStringLiteral("\nこの図面は読み込めないため、比較できません。"),
                    QStringLiteral("エラー"), MessageIcon::Error, MessageButtons::Ok);
    return nullptr;
  }
  // Each call makes a new window, so several comparisons can be open together; as children of the
  // main window they go with it at the latest.
  auto* window = new CompareWindow(std::move(result), QFileInfo(shownPath_).fileName(), QFileInfo(second).fileName(), this);
  window->show();
  return window;
}
