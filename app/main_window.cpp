/*
 * Builds the main window of a DXF/DWG viewer, restores and saves its settings, and opens a drawing
 * on its detail page. Construction has a fixed order, because settings are pushed into widgets and
 * into actions looked up by name. ShowDrawingFile gives ShowDrawing a converter and a set of
 * callbacks, then copies the result into the list row, the side panes, the status panels and the
 * picture. A conversion waits by pumping the event loop, so window code can run in the middle of
 * an open; opening_, the input hold and closed_ govern what happens then. Closing gathers the
 * widgets' state into settings_ and writes it once.
 */
#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/detail_image.h"
#include "app/progress_bar.h"
#include "app/target_cad_form.h"
#include "platform/qt_canvas.h"
#include "platform/silent_abort.h"
#include "render/draw_pass.h"
#include "render/paint_picture.h"
#include "platform/at_once.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {


// Message boxes as windows.
class WindowMessageBoxes final : public MessageBoxes {
public:
  explicit WindowMessageBoxes(QWidget* parent) : parent_(parent) {}
  // Builds a fresh box for each call and blocks in exec() until it is answered. Neither switch on
  // the enums has a default, so a new icon or button set needs its own case here.
  MessageAnswer show(const QString& text, const QString& caption, MessageIcon icon, MessageButtons buttons) override {
    QMessageBox box(parent_);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
      case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
      case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
      case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
      case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
      case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
      case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
      case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
      case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Esc or the close button counts as Cancel when the box has a Cancel button. Ok is the
    // fallback for every result not named above it.
    switch (box.exec()) {
      case QMessageBox::Cancel: return MessageAnswer::Cancel;
      case QMessageBox::Yes: return MessageAnswer::Yes;
      case QMessageBox::No: return MessageAnswer::No;
      default: return MessageAnswer::Ok;
    }
  }

private:
  // Not owned: the window that owns this object passes itself in, so it outlives the boxes.
  QWidget* parent_;
};

}  // namespace

// Defined here and not in the header because turning a DetailImage pointer into a QWidget pointer
// needs the full type, which the header only declares.
QWidget* TForm1::detailImageWidget() const { return image1_; }

// Menus and layout come first: applySettings looks up actions and menus by name and uses them
// without a null check, and it sizes the splitters. It also loads targetProgId_ before
// lookUpTargetCad runs.
TForm1::TForm1(const Options& options, QWidget* parent) : QMainWindow(parent), options_(options) {
  if (options_.messages) {
    // A caller's message boxes are borrowed, not owned, and must outlive the window. Without them
    // messages_ points into ownMessages_, so it is set either way.
    messages_ = options_.messages;
  } else {
    ownMessages_ = std::make_unique<WindowMessageBoxes>(this);
    messages_ = ownMessages_.get();
  }
  setWindowTitle(QStringLiteral("Korvale Ver.2023.05.04"));
  resize(672, 443);
  buildMenus();
  buildLayout();
  applySettings();
  connectCad();
  lookUpTargetCad();
  connectBrowser();
  connectKeys();
  connectMeasure();
  setWindowIcon(KorvaleIcon());
  messageFilter_.RegisterFilter();
}

// Pairs with RegisterFilter at the end of the constructor and runs while the members still exist.
TForm1::~TForm1() { messageFilter_.RevokeFilter(); }

// Gives null when no action has that object name. The callers in this file use the result at once,
// so a renamed menu action must be renamed here too.
QAction* TForm1::action(const QString& controlName) const { return findChild<QAction*>(controlName); }

// A reference into the image widget, not a copy: its contents change when another picture is put
// there.
const QImage& TForm1::detailImage() const { return image1_->image; }

// Makes three columns: the folder tree, the file list above the pages, and the side panes. The
// order of insertion matters, since the splitter sizes and the page numbers are addressed by index
// elsewhere.
void TForm1::buildLayout() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  mainSplitter_ = new QSplitter(Qt::Horizontal, central);
  outer->addWidget(mainSplitter_, 1);

  panel1_ = new QWidget;
  auto* panel1Layout = new QVBoxLayout(panel1_);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  treeView1_ = new QTreeWidget;
  treeView1_->setHeaderHidden(true);
  treeView1_->setRootIsDecorated(false);
  panel1Layout->addWidget(treeView1_);
  mainSplitter_->addWidget(panel1_);

  middleSplitter_ = new QSplitter(Qt::Vertical);
  panel4_ = new QWidget;
  auto* panel4Layout = new QVBoxLayout(panel4_);
  panel4Layout->setContentsMargins(0, 0, 0, 0);
  label1_ = new QLabel(browser_.shownFolder());
  stringGrid1_ = new QTableWidget(1, 6);
  stringGrid1_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Size"),
                                           QStringLiteral("Time"), QStringLiteral("..."), QStringLiteral("DWGCODEPAGE")});
  // Starting widths, which applySettings overrides for as many columns as the settings hold.
  const int widths[] = {150, 70, 70, 100, 100, 100};
  for (int c = 0; c < 6; ++c) stringGrid1_->setColumnWidth(c, widths[c]);
  stringGrid1_->verticalHeader()->hide();
  locationEdit_ = new QLineEdit;
  panel4Layout->addWidget(locationEdit_);
  panel4Layout->addWidget(label1_);
  panel4Layout->addWidget(stringGrid1_);
  middleSplitter_->addWidget(panel4_);

  pageControl1_ = new QTabWidget;
  drawGrid1_ = new QTableWidget;
  pageControl1_->addTab(drawGrid1_, QStringLiteral(" 一覧"));
  auto* detailPage = new QWidget;
  auto* detailLayout = new QVBoxLayout(detailPage);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  label3_ = new QLabel;
  image1_ = new DetailImage([this] { repaintDetail(); });
  image1_->pressed = [this](QMouseEvent* e) { image1MouseDown(e->button(), e->modifiers(), e->position().toPoint()); };
  image1_->moved = [this](QMouseEvent* e) { image1MouseMove(e->modifiers(), e->position().toPoint()); };
  image1_->released = [this](QMouseEvent* e) { image1MouseUp(e->button(), e->modifiers(), e->position().toPoint()); };
  image1_->wheeled = [this](QWheelEvent* e) {
    // Wheel deltas pass through wheelNotches, which may yield 0 steps; then there is no zoom. The
    // event is accepted in both cases, so it does not travel on to a parent widget.
    const int steps = detail_.wheelNotches.take(e->angleDelta().y());
    if (steps != 0) image1Wheel(steps, e->position().toPoint());
    e->accept();
  };
  detailLayout->addWidget(label3_);
  detailLayout->addWidget(image1_, 1);
  pageControl1_->addTab(detailPage, QStringLiteral(" 詳細"));
  pageControl1_->addTab(new QWidget, QStringLiteral("Memo"));
  // Index 2 is the Memo page just added. Index 0 is the list and 1 the detail page, numbers that
  // formActivate and ShowDrawingFile rely on.
  pageControl1_->setTabVisible(2, false);
  middleSplitter_->addWidget(pageControl1_);
  // Extra height goes to the pages, not to the file list; the same call on mainSplitter_ below
  // gives extra width to the middle column.
  middleSplitter_->setStretchFactor(1, 1);
  mainSplitter_->addWidget(middleSplitter_);

  panel3_ = new QWidget;
  auto* panel3Layout = new QVBoxLayout(panel3_);
  panel3Layout->setContentsMargins(2, 2, 2, 2);
  speedButton1_ = new QToolButton;
  speedButton1_->setText(ColourButtonCaption(detail_.buttonColourMode));
  connect(speedButton1_, &QToolButton::clicked, this, &TForm1::speedButton1Click);
  panel3Layout->addWidget(speedButton1_);
  pageControl2_ = new QTabWidget;
  auto* layersPage = new QWidget;
  auto* layersLayout = new QVBoxLayout(layersPage);
  checkBox1_ = new QCheckBox(QStringLiteral("点滅表示"));
  layersLayout->addWidget(checkBox1_);
  checkListBox1_ = new QListWidget;
  layersLayout->addWidget(checkListBox1_);
  pageControl2_->addTab(layersPage, QStringLiteral("画層"));
  auto* textsPage = new QWidget;
  auto* textsLayout = new QVBoxLayout(textsPage);
  edit1_ = new QLineEdit;
  listBox1_ = new QListWidget;
  textsLayout->addWidget(edit1_);
  textsLayout->addWidget(listBox1_);
  pageControl2_->addTab(textsPage, QStringLiteral("文字列"));
  panel3Layout->addWidget(pageControl2_, 1);
  groupBox1_ = new QGroupBox;
  auto* summaryLayout = new QVBoxLayout(groupBox1_);
  summaryLayout->setSpacing(0);
  // Kept in order, because ShowDrawingFile writes summary line i into label i.
  for (int i = 0; i < 13; ++i) {
    auto* label = new QLabel;
    summaryLabels_.append(label);
    summaryLayout->addWidget(label);
  }
  panel3Layout->addWidget(groupBox1_);
  comboBox1_ = new QComboBox;
  panel3Layout->addWidget(comboBox1_);
  mainSplitter_->addWidget(panel3_);
  mainSplitter_->setStretchFactor(1, 1);

  progressBar1_ = new QProgressBar;
  progressBar1_->setTextVisible(false);
  progressBar1_->setMaximumHeight(12);
  outer->addWidget(progressBar1_);
  setCentralWidget(central);

  // The panels are used by index: 0 takes messages and the reason for an empty picture, 1 the
  // visible size, 3 the elapsed seconds.
  for (const int width : {300, 200, 200, 50}) {
    auto* panel = new QLabel;
    panel->setFixedWidth(width);
    statusBar()->addWidget(panel);
    statusPanels_.append(panel);
  }
  pageControl1_->setCurrentIndex(0);
  // Comes last, when every widget made here exists and the first page is already chosen.
  connectPanels();
}

// Reads the settings file, with the start geometry and folder as defaults, and spreads the values
// over widgets, menu items and browser state. collectSettings is its counterpart; a value kept in
// a widget has to be handled in both.
void TForm1::applySettings() {
  const QRect first = firstStartGeometry();
  settings_ = ReadSettings(options_.settingsPath, first.x(), first.y(), browser_.shownFolder());
  targetProgId_ = settings_.ProgId;
  // Has to precede the splitter sizes, which are worked out from the window's width and height.
  placeWindow();
  // The middle column gets what the side columns leave, but at least 100. With a width of 1000,
  // Panel1Width 200 and Panel3Width 135 it gets 665; with a width of 300 the rest would be -35, so
  // it gets 100.
  mainSplitter_->setSizes({settings_.Panel1Width, std::max(100, width() - settings_.Panel1Width - settings_.Panel3Width),
                           settings_.Panel3Width});
  middleSplitter_->setSizes({settings_.Panel4Height, std::max(100, height() - settings_.Panel4Height)});
  // A stored size of 0 means the pane is hidden, which is how collectSettings records it. The menu
  // items are checked when their pane is hidden, not when it is shown.
  panel1_->setVisible(settings_.Panel1Width != 0);
  panel4_->setVisible(settings_.Panel4Height != 0);
  action(QStringLiteral("N28"))->setChecked(settings_.Panel1Width == 0);
  action(QStringLiteral("N32"))->setChecked(settings_.Panel4Height == 0);
  // Only the item is set here. The pane itself follows the page, in formActivate and
  // ShowDrawingFile, and stays hidden while this item is checked.
  action(QStringLiteral("N33"))->setChecked(settings_.Panel3Width == 0);
  action(QStringLiteral("TeighaExePath1"))->setText(QStringLiteral("ExePath=") + settings_.ExePath);
  showConverterInUse();
  action(QStringLiteral("TeighaFileConverter2"))->setChecked(settings_.Show);
  checkThumbnailSizeItem(settings_.DrawGridColWidth);
  findChild<QMenu*>(QStringLiteral("DWGIMAGE"))->setTitle(DwgBltModeCaption(settings_.bltMode));
  findChild<QMenu*>(QStringLiteral("DWG1"))->setTitle(DwgClipCaption(settings_.clipFlag));
  browser_.history.clear();
  for (int slot = 0; slot < kHistorySlots; ++slot) browser_.history << settings_.History[slot];
  showHistory(false);
  // Stops at the shorter of the two, so a settings file with fewer widths leaves the remaining
  // columns as buildLayout made them.
  for (int c = 0; c < settings_.FileListColumnWidths.size() && c < stringGrid1_->columnCount(); ++c) {
    stringGrid1_->setColumnWidth(c, settings_.FileListColumnWidths[c]);
  }
  action(QStringLiteral("NEWJIS1"))->setChecked(settings_.NEWJIS);
  action(QStringLiteral("OLDJIS1"))->setChecked(settings_.OLDJIS);
}

// Copies into settings_ what lives in widgets while the program runs. ExePath is missing here
// because RegisterConverterFile writes it to settings_ directly.
void TForm1::collectSettings() {
  rememberWindowGeometry();
  settings_.ShellPath = browser_.shownFolder();
  // isVisible() is false for a pane of a hidden window, so this must run while the window is still
  // on screen, as it is in closeEvent. Otherwise both panes would be stored as 0 and start hidden.
  settings_.Panel1Width = panel1_->isVisible() ? mainSplitter_->sizes().value(0) : 0;
  settings_.Panel4Height = panel4_->isVisible() ? middleSplitter_->sizes().value(0) : 0;
  settings_.FileListColumnWidths.clear();
  for (int c = 0; c < stringGrid1_->columnCount(); ++c) settings_.FileListColumnWidths << stringGrid1_->columnWidth(c);
  settings_.PageTab = pageControl1_->currentIndex();
  // value() gives an empty string for a slot beyond the end of the list, so a short history is
  // stored without an index error.
  for (int slot = 0; slot < kHistorySlots; ++slot) settings_.History[slot] = browser_.history.value(slot);
  settings_.Show = action(QStringLiteral("TeighaFileConverter2"))->isChecked();
  settings_.NEWJIS = action(QStringLiteral("NEWJIS1"))->isChecked();
  settings_.OLDJIS = action(QStringLiteral("OLDJIS1"))->isChecked();
  settings_.ProgId = targetProgId_;
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Qt sends ActivationChange on losing activation as well; isActiveWindow() keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) formActivate();
}

void TForm1::formActivate() {
  // The layer and text panes belong to the detail page.
  if (pageControl1_->currentIndex() == 0) {
    panel3_->setVisible(false);
  } else if (!action(QStringLiteral("N33"))->isChecked()) {
    panel3_->setVisible(true);
    QList<int> sizes = mainSplitter_->sizes();
    // A pane that was hidden or collapsed comes back with size 0, so it takes 135 from the middle
    // column. Sizes of 200, 600, 0 become 200, 465, 135; a middle of 100 would go to -35 and is
    // held at 1.
    if (sizes.value(2) == 0 && sizes.size() == 3) {
      sizes[1] = std::max(1, sizes[1] - 135);
      sizes[2] = 135;
      mainSplitter_->setSizes(sizes);
    }
  }
  // Lets the layout and repaint happen now. Other handlers can run inside this call, so code added
  // after it must not assume unchanged state.
  QCoreApplication::processEvents();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Raised before anything else: a conversion under way polls this flag through windowConverter
  // and gives up its wait.
  closed_ = true;
  // A window can be closed more than once; only the first close collects and writes the settings.
  if (!settingsWritten_) {
    collectSettings();
    WriteSettings(options_.settingsPath, settings_);
    settingsWritten_ = true;
  }
  event->accept();
}

namespace {

// A dialog parented to the window is a window of its own, so for widgets window() decides and not
// the parent chain. The chain serves objects that are not widgets, such as actions and shortcuts.
// A null object belongs to nothing.
bool BelongsTo(const QObject* object, const QWidget& window) {
  if (const auto* widget = qobject_cast<const QWidget*>(object)) return widget->window() == &window;
  for (const QObject* at = object; at; at = at->parent()) {
    if (at == &window) return true;
  }
  return false;
}

// Swallows what a person does to one window (not its close request) while
// it lives.
class WindowInputHold final : public QObject {
public:
  // Installed on the application, so it sees events for every widget, including ones created
  // during the hold. The destructor takes it off, which ties the hold to a scope, even when an
  // exception leaves it.
  explicit WindowInputHold(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
  ~WindowInputHold() override { qApp->removeEventFilter(this); }
  WindowInputHold(const WindowInputHold&) = delete;
  WindowInputHold& operator=(const WindowInputHold&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Shortcut:
      case QEvent::DragEnter:  // left unaccepted: the drop is refused where it is made
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        // Returning true ends delivery; events for other windows, such as message boxes, go on.
        return BelongsTo(watched, window_);
      // Everything else passes, among it painting, mouse moves and the close request that can end
      // a conversion.
      default:
        return false;
    }
  }

private:
  QWidget& window_;
};

}  // namespace

// Turns to the detail page, converts and reads the drawing through ShowDrawing, then publishes the
// result. The members describing the previous drawing are reset first, so code that runs during
// the wait does not take it for the current one.
void TForm1::ShowDrawingFile(const QString& path, const QByteArray& rawPath) {
  // One drawing at a time: the conversion's wait lets window events through.
  if (opening_) return;
  opening_ = true;
  const auto openingDone = qScopeGuard([this] { opening_ = false; });
  // The row that started the open gets its cells, whatever happens meanwhile.
  const int row = std::max(0, browser_.currentRow);
  // The label names the drawing being opened from the start; the model is
  // not drawn again until it has been read and prepared in full.
  showDrawingName(QFileInfo(path).fileName());
  shownPath_ = path;
  // Without exact bytes the path is encoded the way Qt encodes file names.
  shownRawPath_ = rawPath.isEmpty() ? QFile::encodeName(path) : rawPath;
  drawingShown_ = false;
  placeholderShown_ = false;
  previewFallbackPath_.clear();
  detail_.pick = {};
  pageControl1_->setCurrentIndex(1);
  showPageCommands(1);  // a drop or the command line turns the page quietly
  if (!action(QStringLiteral("N33"))->isChecked()) panel3_->setVisible(true);
  // Measured once and used for the image, the view and the size text, so a resize during the
  // conversion cannot mix two sizes. The floor of 1 avoids a null QImage, which cannot be painted
  // on.
  const int w = std::max(1, image1_->width());
  const int h = std::max(1, image1_->height());
  QImage image(w, h, QImage::Format_RGB32);
  ProgressBarIndicator progress(*progressBar1_);
  OpeningContext context;
  context.converter = windowConverter();
  // The window repaints and can be closed while a drawing converts, but its
  // clicks, keys and drops are refused until the drawing is open: they would
  // start a second open, a scan or a tree change under the first. Message
  // boxes of the open are windows of their own and take their input.
  WindowInputHold hold(*this);
  context.progress = &progress;
  context.figureIndex = &figureIndex_;
  // With cores to spare the first picture is painted in two halves at once,
  // as every redraw is.
  QImage firstPicture;
  // An explicit option wins; unset, the core count decides. With 2 usable cores paintFirst stays
  // empty and firstPicture stays null, so the picture painted on the canvas is kept.
  if (options_.firstPictureInHalves.value_or(UsableCores() >= 4)) {
    // Holds firstPicture by reference, so it may be called only while this function runs.
    context.paintFirst = [&firstPicture, w, h](DrawingModel& model, const DrawRequest& request) {
      firstPicture = QImage(w, h, QImage::Format_RGB32);
      PaintDrawing(firstPicture, model, request);
    };
  }
  context.dwgMode = StretchModeOf(settings_.bltMode);
  context.dwgCrop = settings_.clipFlag;
  context.encoding = encodingChoiceFor(path);
  showEncodingChoice(path);
  context.statusText = [this](const QString& text) { setStatusText(text); };
  // Qt stacks override cursors, so each call with true needs one with false, or the wait cursor
  // stays.
  context.converting = [](bool running) {
    if (running) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QGuiApplication::restoreOverrideCursor();
    }
  };
  try {
    ShownDrawing shown;
    {
      // The inner braces end the canvas before image is replaced or shared below; a paint device
      // must not be swapped while something is still painting on it.
      QtPainterCanvas canvas(image);
      shown = ShowDrawing(path, model_, view_, canvas, w, h, context, *messages_);
    }
    const auto setCell = [&](FileListColumn column, const QString& text) {
      // An empty text leaves the cell as it was. The code page is the exception: when it is marked
      // as set, even an empty value is written and clears the cell.
      if (text.isEmpty() && column != FileListColumn::CodePage) return;
      setFileListCell(row, column, text);
    };
    setCell(FileListColumn::Version, shown.versionCell);
    setCell(FileListColumn::Status, shown.statusCell);
    if (shown.codePageCellSet) setCell(FileListColumn::CodePage, shown.codePageCell);
    // The separately painted picture replaces the canvas only for a drawing that was shown. A
    // preview, tested further down, overrides whatever image holds by then.
    if (shown.shown && !firstPicture.isNull()) image = firstPicture;
    drawingShown_ = shown.shown;
    placeholderShown_ = !shown.shown;
    showEmptyReason(NotShownText(shown.emptyBecause, shown.conversionFailure));
    if (!shown.preview.isNull()) {
      image = shown.preview;
      previewFallbackPath_ = path;
    }
    if (shown.shown) {
      fillLayerList(shown.layers);
      comboBox1_->clear();
      comboBox1_->addItems(shown.views);
      comboBox1_->setCurrentIndex(0);
      // With signals on, clearing the filter could run edit1Change before the new texts are in
      // place.
      edit1_->blockSignals(true);
      edit1_->clear();
      edit1_->blockSignals(false);
      QList<ListedText> texts;
      for (const auto& text : shown.texts) texts.append({text.text, text.index});
      fillTextList(texts);
      for (int i = 0; i < summaryLabels_.size() && i < shown.summary.size(); ++i) {
        summaryLabels_[i]->setText(shown.summary[i]);
      }
      statusPanels_[3]->setText(shown.elapsedSeconds);
      statusPanels_[1]->setText(VisibleSizeText(view_, w, h));
    }
    image1_->image = image;
    // Stopping this way brings up no message here. When ShowDrawing throws, drawingShown_ is still
    // false from the reset above, the row's cells stay untouched, and what the image holds is put
    // up as a placeholder.
    image1_->update();
  } catch (const SilentAbort&) {
    placeholderShown_ = true;
    image1_->image = image;
    image1_->update();
  }
  image1_->setFocus();
}

void TForm1::showEmptyReason(const QString& text) {
  // Panel 0 also holds measuring results: only a reason of ours is replaced.
  if (!text.isEmpty() || emptyReasonShown_) {
    statusPanels_[0]->setText(text);
    emptyReasonShown_ = true;
  }
}

void TForm1::setStatusText(const QString& text) {
  statusPanels_[0]->setText(text);
  // Marks the panel as taken, so a later empty reason does not wipe this text.
  emptyReasonShown_ = false;
}

void TForm1::repaintDetail() {
  // The same world rectangle fills the new size.
  redrawDetailView(view_.MonochromeMode, Redraw::Culled);
}

void TForm1::registerConverter() {
  const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("DWG 変換プログラムを登録"));
  // Cancelling the dialog keeps the converter registered before.
  if (chosen.isEmpty()) return;
  RegisterConverterFile(chosen);
}

void TForm1::RegisterConverterFile(const QString& chosen) {
  // Also true of a file that does not exist. The check comes before any change, so a refusal
  // leaves the setting and the menu captions as they were.
  if (!QFileInfo(chosen).isExecutable()) {
    messages_->show(chosen + QStringLiteral("\nこのファイルには実行の許可がないため、登録できません．"),
                    QStringLiteral("エラー"), MessageIcon::Error, MessageButtons::Ok);
    return;
  }
  // Takes effect with the next call of windowConverter and reaches the settings file when the
  // window closes.
  settings_.ExePath = chosen;
  action(QStringLiteral("TeighaExePath1"))->setText(QStringLiteral("ExePath=") + chosen);
  showConverterInUse();
}

// Built anew for each use, so it follows the current setting and menu state. The callbacks reach
// into the window, so the result must not outlive it.
DrawingConverter TForm1::windowConverter() const {
  DrawingConverter converter = ChosenConverter(settings_.ExePath, options_.defaultConverter);
  converter.conversionFolder = options_.conversionFolder;
  converter.window =
      action(QStringLiteral("TeighaFileConverter2"))->isChecked() ? ConverterWindow::Shown : ConverterWindow::Hidden;
  converter.wait.timeLimit = options_.converterTimeLimit;
  // The window repaints while it waits, and closing it ends the wait.
  converter.wait.abandoned = [this] { return closed_; };
  converter.wait.pump = [] { QCoreApplication::processEvents(); };
  return converter;
}

// Has to be called after each change of ExePath, as applySettings and RegisterConverterFile do. It
// chooses with the same inputs as windowConverter, so the menu names the converter that will run.
void TForm1::showConverterInUse() {
  const DrawingConverter converter = ChosenConverter(settings_.ExePath, options_.defaultConverter);
  QAction* item = action(QStringLiteral("eighaFileConverter1"));
  item->setText(ConverterItemCaption(settings_.ExePath, options_.defaultConverter));
  item->setStatusTip(converter.exePath);
}

void TForm1::showAboutBox() {
  // Lives on the stack: the layout hands the labels and buttons to the box, which deletes them
  // when it goes out of scope after exec().
  QDialog box(this);
  box.setWindowTitle(QStringLiteral("バージョン情報"));
  auto* layout = new QVBoxLayout(&box);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setPixmap(windowIcon().pixmap(64, 64));
  layout->addWidget(icon);
  for (const QString& line : {QStringLiteral("Korvale2025a"), QStringLiteral("Ver. 2025.02.15a"),
                              QStringLiteral("Korvale 開発チーム"), QStringLiteral("DXF/DWG 図面ブラウザ・ビューア"),
                              QStringLiteral("Linux 版 (Qt 6)")}) {
    layout->addWidget(new QLabel(line));
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  box.exec();
}
