// The file list and the folder scan that fills it: the hub of the browser.
#include "app/main_window.h"

#include "app/detail_image.h"
#include "app/file_list_cells.h"
#include "browser/file_names.h"
#include "browser/folder_scan.h"
#include "browser/opening_path.h"
#include "model/drawing_kind.h"
#include "model/converter.h"
#include "platform/qt_canvas.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

namespace {

const QString kTitle = QStringLiteral("Korvale2025a");

// Cells are painted as a string grid paints them: the text two pixels in
// from the left, cut at the cell's edge rather than shortened with "…", so
// that "yyyy/MM/dd hh:mm" fits its 100-pixel column whole. DWG names stand
// out on aqua: the cell is filled and the name written in black at its
// top-left corner. A row's kind is the listed drawing's, never read back
// from the caption.
class FileListDelegate final : public QStyledItemDelegate {
public:
  FileListDelegate(const BrowserState& browser, QObject* parent) : QStyledItemDelegate(parent), browser_(browser) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(cell.font);
    const ListedFile* file = browser_.file(index.row());
    if (index.column() == 0 && file && file->kind == DrawingKind::Dwg) {
      painter->fillRect(option.rect, QColor(0, 255, 255));
      painter->setPen(Qt::black);
      painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop, text);
    } else {
      const bool selected = cell.state & QStyle::State_Selected;
      painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
  }

private:
  const BrowserState& browser_;
};

// Clicking the path label lists its folder again.
class ClickFilter final : public QObject {
public:
  ClickFilter(std::function<void()> clicked, QObject* parent) : QObject(parent), clicked_(std::move(clicked)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      clicked_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> clicked_;
};

// Runs the file list's own key handling with a flag raised, so that the
// row change it makes knows it was chosen by a key.
class KeyChoiceFilter final : public QObject {
public:
  KeyChoiceFilter(bool& flag, QObject* parent) : QObject(parent), flag_(flag) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || flag_) return QObject::eventFilter(watched, event);
    flag_ = true;
    const auto lowered = qScopeGuard([this] { flag_ = false; });
    return watched->event(event);
  }

private:
  bool& flag_;
};


}  // namespace

void TForm1::connectBrowser() {
  connectOpening();
  connectFileList();
  connectFolderTree();
  connectHistory();
  connectBatchScans();
  connectThumbnails();
}

void TForm1::connectFileList() {
  panel4_->setObjectName(QStringLiteral("Panel4"));
  label1_->setObjectName(QStringLiteral("Label1"));
  stringGrid1_->setObjectName(QStringLiteral("StringGrid1"));
  label3_->setObjectName(QStringLiteral("Label3"));
  QFont gridFont(QStringLiteral("ＭＳ ゴシック"));
  gridFont.setPixelSize(12);
  stringGrid1_->setFont(gridFont);
  QHeaderView* rows = stringGrid1_->verticalHeader();
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(16);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  stringGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  stringGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
  stringGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  stringGrid1_->setItemDelegate(new FileListDelegate(browser_, stringGrid1_));
  // The current row is kept in the browser's state however it moves: chosen,
  // set quietly, or moved by a new listing's fewer rows.
  connect(stringGrid1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { browser_.currentRow = current.row(); });
  connect(stringGrid1_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
    browser_.currentRow = row;  // this signal may come first
    if (row != previousRow) stringGrid1Click();
  });
  label1_->installEventFilter(new ClickFilter([this] { Label1Click(); }, label1_));
  stringGrid1_->installEventFilter(new KeyChoiceFilter(fileListKeyPressed_, stringGrid1_));
}

void TForm1::setCurrentFolder(const QByteArray& folder) {
  browser_.setFolder(folder);
  label1_->setText(browser_.shownFolder());
  showLocation();
}

QByteArray TForm1::currentFolderBytes() const { return browser_.folder(); }

QByteArray TForm1::rawPathOfRow(int row) const { return browser_.rawPathOf(row); }

void TForm1::setFileListCell(int row, FileListColumn column, const QString& text) {
  browser_.setCell(row, column, text);
  SetFileListCell(*stringGrid1_, row, static_cast<int>(column), text);
}

bool TForm1::isShownRow(int row) const {
  return drawingNamed_ && !shownRawPath_.isEmpty() && shownRawPath_ == rawPathOfRow(row);
}

void TForm1::showDrawingName(const QString& name) {
  label3_->setText(name);
  shownName_ = name;
  drawingNamed_ = !name.isEmpty();
}

void TForm1::clearDrawingName() {
  label3_->clear();
  shownName_.clear();
  drawingNamed_ = false;
}

QString TForm1::openingPathOfRow(int row) {
  const QByteArray path = rawPathOfRow(row);
  if (path.isEmpty()) return QString();
  return OpeningPath(path, AliasFolderBeside(options_.conversionFolder));
}

void TForm1::showCurrentFolderInCaption(const QString& folder) {
  setWindowTitle(kTitle + QStringLiteral(" [") + folder + QStringLiteral("]"));
}

void TForm1::Label1Click() {
  // A drawing being opened keeps its folder until it is open.
  if (opening_) return;
  const quint64 generation = ++browser_.scanGeneration;
  ClearImages();
  if (drawGrid1_->rowCount() > 0 && drawGrid1_->columnCount() > 0) {
    // Quietly: the grid's click handler would choose row 0 of the old listing.
    const QSignalBlocker quiet(drawGrid1_);
    drawGrid1_->setCurrentCell(0, 0);
  }
  DeleteTempDxf(options_.conversionFolder);
  DeleteAliases(AliasFolderBeside(options_.conversionFolder));

  ScanHooks hooks;
  hooks.pump = [this, generation] {
    QCoreApplication::processEvents();
    // A scan started meanwhile lists the folder the label shows now; this
    // one's listing is out of date and must not reach the grid.
    return generation == browser_.scanGeneration;
  };
  // The running count is shown once per screen frame at most: setting it
  // for every file had the pumped events lay out and paint the status bar
  // 2 000 times, which took 85 % of a 2 000-drawing scan.
  QElapsedTimer sinceShown;
  hooks.kept = [this, &sinceShown](int kept) {
    if (sinceShown.isValid() && sinceShown.elapsed() < 16) return;
    setStatusText(QStringLiteral("DXFファイル検索中 ... ") + QString::number(kept));
    sinceShown.start();
  };
  const FolderScan scan = ScanFolder(currentFolderBytes(), hooks);
  if (scan.abandoned) return;
  const int count = static_cast<int>(scan.files.size());
  if (scan.anyMatched) setStatusText(QStringLiteral("DXFファイル取得数 = ") + QString::number(count));

  const int rowBefore = browser_.currentRow;
  {
    const QSignalBlocker quiet(stringGrid1_);
    stringGrid1_->setUpdatesEnabled(false);
    stringGrid1_->clearContents();
    stringGrid1_->setRowCount(std::max(1, count));
    browser_.setListing(scan.files);
    for (int row = 0; row < count; ++row) {
      const ListedFile& file = browser_.files()[static_cast<size_t>(row)];
      stringGrid1_->setItem(row, 0, FileListItem(file.name));
      stringGrid1_->setItem(row, 2, FileListItem(file.sizeText));
      stringGrid1_->setItem(row, 3, FileListItem(file.timeText));
    }
    if (count > 0) stringGrid1_->setCurrentCell(0, std::max(0, stringGrid1_->currentColumn()));
    stringGrid1_->setUpdatesEnabled(true);
  }
  if (count == 0) {
    // Nothing listed: no drawing of another folder stays behind on the detail
    // side, to come back on the next resize or be printed.
    clearDetailLists();
    placeholderShown_ = false;
    previewFallbackPath_.clear();
    image1_->image.fill(Qt::black);
    image1_->update();
    drawGrid1_->viewport()->update();
    return;
  }
  const bool detailPage = pageControl1_->currentIndex() == 1;
  // On the detail page the drawing to open is chosen below; opening the
  // first row on the way would cost a read and, for a DWG, leave the page.
  if (rowBefore != 0 && !detailPage) stringGrid1Click();
  stringGrid1_->viewport()->update();
  if (detailPage) {
    bool namedDwg = false;
    if (browser_.PendingSelect) {
      for (int row = 0; row < count; ++row) {
        const ListedFile& file = browser_.files()[static_cast<size_t>(row)];
        const bool same = browser_.pendingRawName.isEmpty() ? file.name == browser_.PendingFileName
                                                            : file.rawName == browser_.pendingRawName;
        if (!same) continue;
        const QSignalBlocker quiet(stringGrid1_);
        stringGrid1_->setCurrentCell(row, std::max(0, stringGrid1_->currentColumn()));
        namedDwg = file.kind == DrawingKind::Dwg;
        break;
      }
      browser_.PendingSelect = false;
      browser_.PendingFileName.clear();
      browser_.pendingRawName.clear();
    }
    // A DWG named on the command line or dropped opens on the detail page
    // when a converter can show it; without one its cell is shown instead.
    openingNamedDwg_ =
        namedDwg && QFileInfo(ChosenConverter(settings_.ExePath, options_.defaultConverter).exePath).isFile();
    stringGrid1Click();
    openingNamedDwg_ = false;
  } else if (pageControl1_->currentIndex() == 0) {
    browser_.ThumbFolder = currentFolderBytes();
    QElapsedTimer timer;
    timer.start();
    MakeThumbnails();
    statusPanels_[3]->setText(QString::asprintf("%.3f", static_cast<double>(timer.elapsed()) / 1000));
  }
  drawGrid1_->viewport()->update();
}

void TForm1::stringGrid1Click() {
  if (opening_) return;
  const int row = browser_.currentRow;
  const ListedFile* file = browser_.file(row);
  const QString name = file ? file->name : QString();
  const bool byKey = fileListKeyPressed_;
  const bool dwg = file && file->kind == DrawingKind::Dwg;
  if (dwg && pageControl1_->currentIndex() != 0 && !openingNamedDwg_) {
    // A DWG chosen in the list is shown by its thumbnail, not opened.
    turnToListPageQuietly();
    makeThumbnailsIfStale();
  }
  const bool otherDrawing = !isShownRow(row);
  if (otherDrawing) clearDetailLists();
  detail_.crosshairShown = false;
  // Thumbnails are made in the file list's order, one per row.
  if (!name.isEmpty()) selectThumbnailOfRow(row);
  if (pageControl1_->currentIndex() != 1) return;
  if (!byKey) pageControl1_->setFocus();
  if (name.isEmpty() || !otherDrawing) return;
  showDrawingName(name);
  const QString path = openingPathOfRow(row);
  if (path.isEmpty()) {
    setFileListCell(row, FileListColumn::Status, UnopenableNameText());
    QImage& image = image1_->image;
    if (!image.isNull()) {
      QtPainterCanvas canvas(image);
      PaintPlaceholder(canvas, image.width(), image.height());
    }
    image1_->update();
    return;
  }
  ShowDrawingFile(path, rawPathOfRow(row));
  showDrawingName(name);
  // Arrow keys go on through the list; a click hands the keys to the picture.
  if (byKey) stringGrid1_->setFocus();
}

void TForm1::OpenPathArgument(const QByteArray& path) {
  if (opening_) return;
  const QByteArray absolute = CleanPath(path);
  if (!IsFolder(absolute)) {
    listDroppedPath(absolute);
    return;
  }
  turnToListPageQuietly();
  setCurrentFolder(absolute);
  showCurrentFolderInCaption(browser_.shownFolder());
  revealInTree(browser_.folder());
  Label1Click();
}

bool TForm1::RestoreLastFolder() {
  if (opening_) return false;
  const std::optional<QByteArray> folder = ResolveDisplayPath(settings_.ShellPath);
  if (!folder || !folder->startsWith('/') || !IsFolder(*folder)) return false;
  if (settings_.PageTab == 1) {
    const QSignalBlocker quiet(pageControl1_);
    pageControl1_->setCurrentIndex(1);
    showPageCommands(1);
  } else {
    turnToListPageQuietly();
  }
  setCurrentFolder(CleanPath(*folder));
  showCurrentFolderInCaption(browser_.shownFolder());
  revealInTree(browser_.folder());
  Label1Click();
  return true;
}

void TForm1::listFolder(const QByteArray& folder) {
  if (opening_) return;
  setCurrentFolder(CleanPath(folder));
  Label1Click();
}

void TForm1::listDroppedPath(const QByteArray& path) {
  if (opening_) return;
  {
    const QSignalBlocker quiet(pageControl1_);
    pageControl1_->setCurrentIndex(1);
  }
  browser_.pendingRawName = NamePart(path);
  browser_.PendingFileName = DisplayName(browser_.pendingRawName);
  browser_.PendingSelect = true;
  setCurrentFolder(FolderPart(path));
  showCurrentFolderInCaption(browser_.shownFolder());
  revealInTree(browser_.folder());
  Label1Click();
}
