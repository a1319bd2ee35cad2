// The thumbnail list: the grid of pictures on the list page, the commands
// that write and delete their cache files, the cell size and the DWG picture
// settings. The pictures, the cells' looks and the cache files are worked
// out in browser/; this file routes events to them and shows the result.
#include "app/main_window.h"

#include "app/detail_image.h"
#include "app/file_list_cells.h"
#include "app/progress_bar.h"
#include "browser/folder_rename.h"
#include "browser/opening_path.h"
#include "browser/thumbnail_cells.h"
#include "browser/thumbnail_maker.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Paints every cell of the grid from its item, as the list has always looked;
// the cells' items carry the file names for screen readers.
class ThumbnailDelegate final : public QStyledItemDelegate {
public:
  // Both arguments are kept by reference, so a refilled item vector is painted without setting a
  // new delegate, but the vector object itself must outlive the grid's painting. The cast is there
  // because a QObject parent cannot be const.
  ThumbnailDelegate(const std::vector<TDxfbmp>& items, const QTableWidget& grid)
      : QStyledItemDelegate(const_cast<QTableWidget*>(&grid)), items_(items), grid_(grid) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int columns = grid_.columnCount();
    // Items lie row by row: with 5 columns, row 2 column 3 is item 13. Cells after the last item
    // have none and are painted with a null item.
    const qsizetype at = qsizetype(index.row()) * columns + index.column();
    const TDxfbmp* item = at >= 0 && at < qsizetype(items_.size()) ? &items_[size_t(at)] : nullptr;
    const bool current = grid_.currentRow() == index.row() && grid_.currentColumn() == index.column();
    const QSize cell(grid_.horizontalHeader()->defaultSectionSize(), grid_.verticalHeader()->defaultSectionSize());
    // The view uses one painter for many cells, so whatever the cell painting changes is undone
    // before the next cell.
    painter->save();
    PaintThumbnailCell(*painter, option.rect, item, current, cell);
    painter->restore();
  }

private:
  const std::vector<TDxfbmp>& items_;
  const QTableWidget& grid_;
};

// Calls back when the watched widget changes size.
class ResizeFilter final : public QObject {
public:
  ResizeFilter(std::function<void()> resized, QObject* parent) : QObject(parent), resized_(std::move(resized)) {}
  // The callback runs before the widget handles the event, but the widget already has its new
  // size, so the callback may measure it. The event is passed on afterwards.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) resized_();
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> resized_;
};

// The thumbnail-size items and the cell size each chooses.
constexpr std::pair<const char*, QSize> kThumbnailSizes[] = {
    {"N200x1601", {200, 160}}, {"N160x1301", {160, 130}}, {"N100x881", {100, 88}}, {"N80x761", {80, 76}}};

}  // namespace

// Fixes the grid's looks and routes its signals and the menu items to their handlers. The section
// sizes come from the settings here and are what later layouts and picture sizes are measured
// from.
void TForm1::connectThumbnails() {
  drawGrid1_->setObjectName(QStringLiteral("DrawGrid1"));
  drawGrid1_->horizontalHeader()->hide();
  drawGrid1_->verticalHeader()->hide();
  for (QHeaderView* header : {drawGrid1_->horizontalHeader(), drawGrid1_->verticalHeader()}) {
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  drawGrid1_->setShowGrid(false);
  drawGrid1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always shown, so that its coming and going never changes the columns.
  drawGrid1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  drawGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  drawGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
  drawGrid1_->setSelectionBehavior(QAbstractItemView::SelectItems);
  drawGrid1_->setItemDelegate(new ThumbnailDelegate(DxfbmpAry, *drawGrid1_));
  drawGrid1_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(drawGrid1_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    if (auto* popup = findChild<QMenu*>(QStringLiteral("PopupMenu1"))) popup->popup(drawGrid1_->viewport()->mapToGlobal(at));
  });
  drawGrid1_->horizontalHeader()->setDefaultSectionSize(settings_.DrawGridColWidth);
  drawGrid1_->verticalHeader()->setDefaultSectionSize(settings_.DrawGridRowHeight);
  // Covers moves by key as well as by mouse, while cellClicked below also catches a click on the
  // cell that is already current. A click on another cell reaches the handler twice; the second
  // call finds the list on that row and does nothing.
  connect(drawGrid1_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int oldRow, int oldColumn) {
    drawGrid1_->viewport()->update();  // the title bands of the old and new current cell
    if (row != oldRow || column != oldColumn) drawGrid1Click();
  });
  connect(drawGrid1_, &QTableWidget::cellClicked, this, [this] { drawGrid1Click(); });
  connect(drawGrid1_, &QTableWidget::cellDoubleClicked, this, [this] { drawGrid1DblClick(); });
  // The grid follows the page control, the window and the side panes.
  drawGrid1_->viewport()->installEventFilter(new ResizeFilter([this] { PageControl1Resize(); }, drawGrid1_));

  connect(action(QStringLiteral("BMP1")), &QAction::triggered, this, [this] { bmp1Click(); });
  connect(action(QStringLiteral("N7")), &QAction::triggered, this, [this] { n7Click(); });
  connect(action(QStringLiteral("N50")), &QAction::triggered, this, [this] { n50Click(); });
  for (const auto& [name, size] : kThumbnailSizes) {
    // Copied to an ordinary variable because a lambda cannot capture a structured binding before
    // C++20.
    const QSize chosen = size;
    connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
            [this, chosen] { setThumbnailSize(chosen.width(), chosen.height()); });
  }
  // Each entry stands at the position equal to its mode, which the lookup of the item to check
  // relies on.
  const std::pair<const char*, int> modes[] = {{"N62", 0}, {"N60", 1}, {"N63", 2}};
  for (const auto& [name, mode] : modes) {
    const int chosen = mode;
    connect(action(QString::fromLatin1(name)), &QAction::triggered, this, [this, chosen] { setDwgBltMode(chosen); });
  }
  connect(action(QStringLiteral("N65")), &QAction::triggered, this, [this] { setDwgClip(true); });
  connect(action(QStringLiteral("N66")), &QAction::triggered, this, [this] { setDwgClip(false); });
  // A stored value other than 0 or 1 counts as 2, which also keeps the index inside the table.
  // Checking an action does not emit triggered, so no thumbnails are built here.
  const int shownMode = settings_.bltMode == 0 || settings_.bltMode == 1 ? settings_.bltMode : 2;
  action(QString::fromLatin1(modes[shownMode].first))->setChecked(true);
  action(QString::fromLatin1(settings_.clipFlag ? "N65" : "N66"))->setChecked(true);
}

// Blanks the detail picture and its name in every case, but drops the thumbnails only while files
// are listed. Label1Click calls this before its scan, so the listing tested here is still the old
// one.
void TForm1::ClearImages() {
  image1_->image.fill(Qt::black);
  image1_->update();
  clearDrawingName();
  if (browser_.files().empty()) return;
  // A build waiting in its event pump compares this count with its own and learns that the items
  // it was filling are gone.
  ++thumbnailGeneration_;
  DxfbmpAry.clear();
  browser_.ThumbFolder.clear();
  drawGrid1_->clearContents();
  drawGrid1_->viewport()->update();
}

// Lays the existing items out again for the present width without making any picture. It serves
// both resizes of the viewport and a new build, which calls it once the item names are set.
void TForm1::PageControl1Resize() {
  detail_.crosshairShown = false;
  if (DxfbmpAry.empty()) return;
  const GridLayout layout = ThumbnailGridLayout(static_cast<int>(DxfbmpAry.size()), drawGrid1_->viewport()->width(),
                                                drawGrid1_->horizontalHeader()->defaultSectionSize());
  if (layout.columns == drawGrid1_->columnCount() && layout.rows == drawGrid1_->rowCount()) return;
  // Taken before the column count changes, so the same item stays current: row 2 column 1 of 4
  // columns is item 9, which 6 columns put at row 1 column 3. With no current cell the result is
  // negative and item 0 is used.
  const int index = drawGrid1_->currentRow() * drawGrid1_->columnCount() + drawGrid1_->currentColumn();
  // Rebuilding moves the current cell, and the click handler would carry that over to the file
  // list.
  const QSignalBlocker quiet(drawGrid1_);
  drawGrid1_->setUpdatesEnabled(false);
  drawGrid1_->clearContents();
  drawGrid1_->setColumnCount(layout.columns);
  drawGrid1_->setRowCount(layout.rows);
  for (size_t i = 0; i < DxfbmpAry.size(); ++i) {
    auto* cell = new QTableWidgetItem(QFileInfo(DxfbmpAry[i].name).fileName());
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    drawGrid1_->setItem(int(i) / layout.columns, int(i) % layout.columns, cell);
  }
  // The first cell is current until another is chosen, as in a fresh grid.
  const int current = index >= 0 && index < int(DxfbmpAry.size()) ? index : 0;
  drawGrid1_->setCurrentCell(current / layout.columns, current % layout.columns);
  drawGrid1_->setUpdatesEnabled(true);
}

// Makes one item per listed file, in list order, and fills the pictures in while events are let
// through. Another build, a scan or the closing of the window can therefore happen inside this
// call, and the abandoned hook is how it notices.
void TForm1::MakeThumbnails() {
  if (!browser_.files().empty()) {
    // Both counts are remembered so that either a newer build or a newer folder scan ends this
    // one.
    const quint64 generation = ++thumbnailGeneration_;
    const quint64 scan = browser_.scanGeneration;
    // Rows beyond this limit get no item, so selectThumbnailOfRow ignores them.
    const int n = std::min(static_cast<int>(browser_.files().size()), kMaxThumbnails);
    std::vector<ThumbnailSource> sources;
    sources.reserve(size_t(n));
    for (int row = 0; row < n; ++row) sources.push_back(thumbnailSourceOfRow(row));
    // The grid is laid out for all items first; cells fill in as pictures come.
    DxfbmpAry.assign(size_t(n), TDxfbmp{});
    for (int i = 0; i < n; ++i) DxfbmpAry[size_t(i)].name = sources[size_t(i)].name;
    {
      // The grid's own rebuild moves its current cell: no click handler may
      // take that for the user's choice of another row.
      const QSignalBlocker quiet(drawGrid1_);
      // Having no columns makes the grid differ from the new layout. Otherwise a listing that
      // needs the same rows and columns would take the early return in PageControl1Resize and keep
      // the old file names in its cells.
      drawGrid1_->setColumnCount(0);
    }
    PageControl1Resize();
    // Emptying the grid lost its current cell, so it is set again from the file list's row.
    selectThumbnailOfRow(browser_.currentRow);

    ThumbnailOptions options;
    // The picture size follows the headers, so a new cell size must be set on them before a build
    // starts.
    options.picture = ThumbnailPictureSize(
        QSize(drawGrid1_->horizontalHeader()->defaultSectionSize(), drawGrid1_->verticalHeader()->defaultSectionSize()));
    options.dwgMode = StretchModeOf(settings_.bltMode);
    options.dwgCrop = settings_.clipFlag;
    options.NEWJIS = action(QStringLiteral("NEWJIS1"))->isChecked();
    options.OLDJIS = action(QStringLiteral("OLDJIS1"))->isChecked();
    options.colourMode = view_.MonochromeMode;
    ProgressBarIndicator progress(*progressBar1_);
    ThumbnailHooks hooks;
    hooks.progress = &progress;
    hooks.messages = messages_;
    hooks.status = [this](const QString& text) {
      setStatusText(text);
      statusPanels_[0]->repaint();
    };
    hooks.setCell = [this](int row, int column, const QString& text) {
      setFileListCell(row, static_cast<FileListColumn>(column), text);
    };
    hooks.pump = [this] {
      drawGrid1_->viewport()->update();
      QCoreApplication::processEvents();
    };
    hooks.abandoned = [this, generation, scan] {
      return generation != thumbnailGeneration_ || scan != browser_.scanGeneration || closed_;
    };
    // A build started from the pump runs to its end inside this one. Leaving here without touching
    // the status bar keeps what the newer run has put there.
    if (!MakeThumbnailItems(sources, options, hooks, DxfbmpAry)) return;
  }
  statusPanels_[0]->clear();
  drawGrid1_->viewport()->update();
  progressBar1_->setValue(0);
}

// Rebuilds unless there are items and they were made for the current folder; ClearImages and
// followMovedFolder keep that folder name in step.
void TForm1::makeThumbnailsIfStale() {
  if (!DxfbmpAry.empty() && browser_.ThumbFolder == currentFolderBytes()) return;
  // Named before the build, which lets events through: a page change meanwhile
  // must not start it again.
  browser_.ThumbFolder = currentFolderBytes();
  QElapsedTimer timer;
  timer.start();
  MakeThumbnails();
  statusPanels_[3]->setText(QString::asprintf("%.3f", static_cast<double>(timer.elapsed()) / 1000));
  // Without a name isShownRow is false for every row, so choosing the drawing again on the detail
  // page opens it afresh.
  clearDrawingName();
}

// Only moves the file list's current row; the list's own change handler does the rest. That
// handler selects the thumbnail with signals blocked, so the two grids do not call each other in a
// circle.
void TForm1::drawGrid1Click() {
  const int index = drawGrid1_->currentRow() * drawGrid1_->columnCount() + drawGrid1_->currentColumn();
  const int files = static_cast<int>(browser_.files().size());
  if (drawGrid1_->currentRow() < 0 || index < 0 || index >= files) return;
  // The current column is -1 when the list has no current cell, hence the lower bound of 0.
  if (browser_.currentRow != index) stringGrid1_->setCurrentCell(index, std::max(0, stringGrid1_->currentColumn()));
}

void TForm1::drawGrid1DblClick() {
  const int index = drawGrid1_->currentRow() * drawGrid1_->columnCount() + drawGrid1_->currentColumn();
  if (!DxfbmpAry.empty() && drawGrid1_->currentRow() >= 0 && index >= 0 && index < int(DxfbmpAry.size())) {
    {
      const QSignalBlocker quiet(pageControl1_);
      pageControl1_->setCurrentIndex(1);
    }
    if (!action(QStringLiteral("N33"))->isChecked()) panel3_->setVisible(true);
    // A drawing already on show under its name is not read a second time.
    if (!isShownRow(index)) {
      const QString path = openingPathOfRow(index);
      if (!path.isEmpty()) ShowDrawingFile(path, rawPathOfRow(index));
    }
  }
  action(QStringLiteral("N13"))->setEnabled(false);
  action(QStringLiteral("N24"))->setEnabled(true);
  action(QStringLiteral("WMF1"))->setEnabled(true);
}

// Turns a list row into a grid cell, the reverse of the index sum in drawGrid1Click. Nothing
// happens for a row without an item or while the grid has too few rows for it.
void TForm1::selectThumbnailOfRow(int row) {
  const int columns = drawGrid1_->columnCount();
  if (row < 0 || row >= int(DxfbmpAry.size()) || columns < 1) return;
  const int gridRow = row / columns;
  const int gridColumn = row % columns;
  if (gridRow >= drawGrid1_->rowCount()) return;
  // The file list is already on this row or is handling it, so the grid must not report the move
  // back.
  const QSignalBlocker quiet(drawGrid1_);
  drawGrid1_->setCurrentCell(gridRow, gridColumn);
  drawGrid1_->viewport()->update();
}

ThumbnailSource TForm1::thumbnailSourceOfRow(int row) {
  QString folder = browser_.shownFolder();
  // The root folder already ends in a slash; adding one more would give "//" before the file name.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  const ListedFile* file = browser_.file(row);
  // What is read and written comes from the folder's and the file's bytes;
  // the caption is only shown (two folders may share one).
  return {file ? folder + file->name : folder, openingPathOfRow(row), rawPathOfRow(row)};
}

// Keeps pictures and the open drawing valid after a folder changes its path, without building
// anything again. The browser state must hold the new folder and listing first, because names and
// read paths are worked out from it, while cache paths are rewritten from the old path to the new.
void TForm1::followMovedFolder(const QByteArray& from, const QByteArray& to) {
  for (size_t i = 0; i < DxfbmpAry.size(); ++i) {
    TDxfbmp& item = DxfbmpAry[i];
    const ThumbnailSource source = thumbnailSourceOfRow(int(i));
    item.name = source.name;
    item.readPath = source.readPath;
    if (!item.cachePath.isEmpty()) item.cachePath = MovedPath(item.cachePath, from, to);
  }
  // Recording the new folder stops makeThumbnailsIfStale from taking the kept pictures for another
  // folder's.
  if (!DxfbmpAry.empty()) browser_.ThumbFolder = currentFolderBytes();
  if (shownRawPath_.isEmpty()) return;
  const QByteArray moved = MovedPath(shownRawPath_, from, to);
  if (moved == shownRawPath_) return;
  // isShownRow compares these bytes with the row's path, so an old value would make the open
  // drawing look like a different one.
  shownRawPath_ = moved;
  shownPath_ = OpeningPath(moved, AliasFolderBeside(options_.conversionFolder));
}

void TForm1::bmp1Click() {
  SaveThumbnailCaches(DxfbmpAry, *messages_, [this](const QString& text) {
    setStatusText(text);
    // Painted at once, since the event loop does not run between one text and the next.
    statusPanels_[0]->repaint();
  });
}

void TForm1::n7Click() {
  DeleteThumbnailCaches(currentFolderBytes(), *messages_, [this](const QString& text) {
    setStatusText(text);
    statusPanels_[0]->repaint();
  });
}

// The order matters: the old cache files go first, the new listing then makes the pictures, and
// only after that are there items to save. The list page must be in front, because Label1Click
// makes thumbnails only there.
void TForm1::n50Click() {
  {
    const QSignalBlocker quiet(pageControl1_);
    pageControl1_->setCurrentIndex(0);
  }
  n7Click();
  Label1Click();
  bmp1Click();
}

void TForm1::setThumbnailSize(int width, int height) {
  settings_.DrawGridColWidth = width;
  settings_.DrawGridRowHeight = height;
  drawGrid1_->horizontalHeader()->setDefaultSectionSize(width);
  drawGrid1_->verticalHeader()->setDefaultSectionSize(height);
  MakeThumbnails();
}

void TForm1::checkThumbnailSizeItem(int columnWidth) {
  for (const auto& [name, size] : kThumbnailSizes) {
    // The width alone tells the sizes apart, as no two share one: 160 checks N160x1301 and
    // unchecks the others.
    action(QString::fromLatin1(name))->setChecked(size.width() == columnWidth);
  }
}

// The mode is worked into the pictures when they are made, so a change needs a new build. The menu
// is looked up by its object name and used directly, so it must exist under that name.
void TForm1::setDwgBltMode(int mode) {
  settings_.bltMode = mode;
  findChild<QMenu*>(QStringLiteral("DWGIMAGE"))->setTitle(DwgBltModeCaption(mode));
  MakeThumbnails();
}

// As with the stretch mode, the setting is read at the start of a build and must be stored before
// it.
void TForm1::setDwgClip(bool clip) {
  settings_.clipFlag = clip;
  findChild<QMenu*>(QStringLiteral("DWG1"))->setTitle(DwgClipCaption(clip));
  MakeThumbnails();
}
