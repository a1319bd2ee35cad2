#pragma once

#include "app/measure_mode.h"
#include "app/show_drawing.h"
#include "browser/batch_scan.h"
#include "browser/browser_state.h"
#include "browser/thumbnail_cache.h"
#include "browser/thumbnail_maker.h"
#include "cad/automation.h"
#include "cad/window_raise.h"
#include "detail/detail_state.h"
#include "detail/measure.h"
#include "detail/navigation.h"
#include "detail/panels.h"
#include "model/converter.h"
#include "model/drawing_model.h"
#include "platform/message_boxes.h"
#include "render/view.h"
#include "settings/settings_file.h"

#include <QImage>
#include <QMainWindow>
#include <chrono>
#include <map>
#include <optional>
#include <memory>

class QAction;
class QKeyEvent;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QTimer;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
class QWidget;

class CompareWindow;
class DetailImage;
class TextSearchDialog;
class TTargetCADForm;

// Korvale's main window. Widgets only show what the plain functions work out.
// The handlers live in one file per subsystem they serve (detail_view_events.cpp,
// detail_panels.cpp, ...); main_menus.cpp builds the menus and wires them up.
class TForm1 : public QMainWindow {
  Q_OBJECT

public:
  struct Options {
    QString settingsPath;      // Korvale2025.ini; "TargetCAD_APIVersion.txt" is beside it
    QString conversionFolder;  // where converted drawings go
    std::chrono::milliseconds converterTimeLimit = kConverterTimeLimit;
    // Korvale's own converter (korvale-dwg2dxf), used while none is
    // registered; empty: none.
    QString defaultConverter;
    MessageBoxes* messages = nullptr;  // the window's own boxes when null
    WaitFunction cadWait;              // the pauses of an insertion; real waits when empty
    QPrinter* printer = nullptr;       // the window's own printer when null
    // Whether a drawing's first picture is painted in two halves at once.
    // While it is painted the box index and the text list are made on two
    // more threads: the halves pay only with four cores or more (unset: as
    // the process's cores allow).
    std::optional<bool> firstPictureInHalves;
  };
  explicit TForm1(const Options& options, QWidget* parent = nullptr);
  ~TForm1() override;

  // Opens a drawing on the detail page (the file list comes later). `rawPath`
  // is the drawing's exact bytes when `path` is a link made for them.
  void ShowDrawingFile(const QString& path, const QByteArray& rawPath = QByteArray());
  // Printing (output_print.cpp): "一覧を印刷" and "詳細を印刷" open the print
  // dialog in its two modes. The printer keeps its set-up for the session.
  void n13Click();
  void n24Click();
  QPrinter& printer();

  // 表示 → 図面比較... (compare_window.cpp): the shown drawing (A) against
  // one chosen in a file dialog; compareWith opens the compare window of the
  // shown drawing against `second` (null when either cannot be read).
  void compare1Click();
  CompareWindow* compareWith(const QString& second);
  // Makes the chosen file the converter, or says why it cannot be.
  void RegisterConverterFile(const QString& chosen);
  // F5: lists the current folder again. Until the folder list exists it
  // opens the shown drawing again.
  void refreshFolder();

  // For the tests and the status bar.
  QAction* action(const QString& controlName) const;
  QLabel* statusPanel(int index) const { return statusPanels_[index]; }
  const KorvaleSettings& settings() const { return settings_; }
  const QImage& detailImage() const;
  QString targetCadName() const { return targetCadName_; }
  QString targetProgId() const { return targetProgId_; }
  TTargetCADForm* targetCadForm() const { return targetCadForm_; }

  // Insertion into the target CAD (cad_insert.cpp). A leading "*" asks for
  // an exploded insert.
  void InsertToCad(const QString& fileName);
  const ViewState& view() const { return view_; }
  QWidget* detailImageWidget() const;
  // For the tests: the panels and the page control.
  QListWidget* layerList() const { return checkListBox1_; }
  QListWidget* textList() const { return listBox1_; }
  QLineEdit* textFilter() const { return edit1_; }
  QComboBox* viewBox() const { return comboBox1_; }
  QTabWidget* pages() const { return pageControl1_; }
  QCheckBox* blinkSwitch() const { return checkBox1_; }
  QLabel* shownDrawingLabel() const { return label3_; }
  // How many entities the last redraw of the detail view drew.
  int detailEntitiesDrawn() const { return detailEntitiesDrawn_; }
  // Whether the detail view shows a wheel step's scaled picture, the exact
  // one still to come from the event loop.
  bool detailRedrawPending() const;
  const TAcadLineBlk& lastMeasuredLine() const { return lastMeasuredLine_; }

  // The drawing browser (browser_*.cpp).
  // `korvale PATH`: a folder is listed on the list page; a drawing's folder
  // is listed and the drawing opened on the detail page, as a drop does.
  void OpenPathArgument(const QByteArray& path);
  // A start without a path: the folder listed at the last exit is listed
  // again on the page that was showing. False, and nothing done, when there
  // was none or it is gone.
  bool RestoreLastFolder();
  // The folder scan of the folder the path label shows.
  void Label1Click();
  // Lists `folder` on the page that is showing, as choosing it and clicking
  // the path label does.
  void listFolder(const QByteArray& folder);
  void ClearImages();
  void MakeThumbnails();
  // What the browser knows: the folder listed, its drawings, the history.
  const BrowserState& browserState() const { return browser_; }
  // For the tests: the thumbnail items and their grid.
  const std::vector<TDxfbmp>& thumbnails() const { return DxfbmpAry; }
  QTableWidget* thumbnailGrid() const { return drawGrid1_; }
  QString GetFullPathFromTreeNodeEx(const QTreeWidgetItem* node) const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void buildLayout();
  // What every activation of the window does: the side panes follow the page.
  void formActivate();
  void buildMenus();
  void applySettings();
  void collectSettings();
  // The target CAD: its dialog and the insert commands (cad_insert.cpp).
  void connectCad();
  void lookUpTargetCad();
  void showTargetCadCaptions();
  void CAD1Click();
  void AutoCAD2Click();
  void AutoCAD1Click();
  void N17Click();
  void N18Click();
  // Greys out the insert commands for a Jw_cad drawing, saying why.
  void updateInsertCommands();
  QString selectedThumbnailPath() const;
  QString detailDrawingPath() const;
  void repaintDetail();
  // Says in status panel 0 why the picture holds no drawing (empty: nothing to say).
  void showEmptyReason(const QString& text);
  // Every other text of status panel 0: it takes the place of the reason.
  void setStatusText(const QString& text);

  // Size and place at start, remembered at exit (window_geometry.cpp).
  // Settings without Left and Top centre this window.
  static QRect firstStartGeometry();
  void placeWindow();
  void rememberWindowGeometry();

  // Keys of the detail view and the window's shortcuts (detail_keys.cpp).
  void connectKeys();
  bool image1KeyDown(QKeyEvent* event);
  void image1MouseLeave();

  // Detail view: mouse gestures, wheel, measuring (detail_view_events.cpp).
  void image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void image1MouseMove(Qt::KeyboardModifiers modifiers, QPoint at);
  void image1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void image1Wheel(int steps, QPoint at);
  void speedButton1Click();
  void n23Click();
  // Redraws the detail picture at the image's size with the current view.
  void redrawDetailView(int colourMode, Redraw redraw);
  int buttonColourMode() const;
  void drawRubberBand(QPoint corner);
  void drawCrosshair(QPoint at);
  // The exact picture a wheel step's scaled one stands in for, painted now.
  void finishWheelZoom();
  void paintPickHighlight();

  // The measuring mode (measure_mode.cpp): points placed with snaps,
  // distances, angles and areas read in its panel.
  void connectMeasure();
  void setMeasureMode(bool on);
  // A left press in the mode: a point placed, or with Ctrl a figure's area. False outside it.
  bool measurePress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);
  void measureMove(QPoint at);
  bool measureKey(QKeyEvent* event);
  void closeMeasureChain();
  void paintMeasureOverlay(QPainter& painter);
  void showMeasureText(const QString& text);

  // Side panels and page switching (detail_panels.cpp).
  void connectPanels();
  // Both fill quietly: filling is no click.
  void fillLayerList(const QList<ShownDrawing::LayerItem>& layers);
  void fillTextList(const QList<ListedText>& texts);
  void checkListBox1ClickCheck();
  void checkListBox1Click();
  void edit1Change();
  void listBox1Click();
  // Centres the view on text `index` of EntTextAry and marks it.
  void jumpToText(int index);
  void comboBox1Change(int index);
  void pageControl1Change(int index);
  // The menu commands of a page: also when the page was changed quietly.
  void showPageCommands(int index);
  // Puts the list page up without a page change (which would build pictures
  // on its own), with the list page's panes and commands.
  void turnToListPageQuietly();
  void showAboutBox();

  // The text encoding the user chose per drawing (detail_encoding.cpp).
  void buildEncodingMenu(QMenu* parent);
  std::optional<TextEncoding> encodingChoiceFor(const QString& path) const;
  void showEncodingChoice(const QString& path);
  void encodingChosen(int choice);

  // Folder tree and the pane commands (browser_tree.cpp).
  void connectBrowser();
  void connectFolderTree();
  void SetTreeRoot(const QByteArray& folder, bool desktop);
  bool ExpandFolderNode(QTreeWidgetItem* node);
  void treeView1Changing(QTreeWidgetItem* node);
  void treeView1Click();
  void treeView1Expanding(QTreeWidgetItem* node);
  void treeView1Collapsed(QTreeWidgetItem* node);
  QString treeView1Edited(QTreeWidgetItem* node, const QString& newCaption);
  void makeCurrentFolderTop(bool rememberForNextStart);
  void n28Click();
  void n32Click();
  void n33Click();
  // Empties the drawing model and everything on the detail side that shows it.
  void clearDetailLists();
  // File list and folder scan (browser_file_list.cpp).
  void connectFileList();
  void stringGrid1Click();
  void setCurrentFolder(const QByteArray& folder);
  QByteArray currentFolderBytes() const;
  // Sets one cell of a listed drawing in the browser's state and in the list.
  void setFileListCell(int row, FileListColumn column, const QString& text);
  // The exact bytes of a row's drawing, and the text path that opens them.
  QByteArray rawPathOfRow(int row) const;
  QString openingPathOfRow(int row);
  // Whether the row's drawing is the one the detail page shows (by its
  // bytes: two names may read the same).
  bool isShownRow(int row) const;
  // The detail side's caption names the drawing being shown, or nothing.
  void showDrawingName(const QString& name);
  void clearDrawingName();
  void showCurrentFolderInCaption(const QString& folder);
  // "開く...", "フォルダを開く..." and the location field (browser_open.cpp).
  void connectOpening();
  QString dialogStartFolder() const;
  void openFileClick();
  void openFolderClick();
  void locationEntered();
  void openLocation(const QByteArray& path);
  // The location field shows the folder listed.
  void showLocation();
  // Expands the tree down to `folder` and makes its node current, without
  // listing it again (browser_tree.cpp).
  void revealInTree(const QByteArray& folder);
  // Folder history and dropped files (browser_history.cpp).
  void connectHistory();
  void n11Click();
  void n12Click();
  void n10Click(int slot);
  void showHistory(bool afterDrop);
  void dropFiles(const QList<QUrl>& urls);
  void listDroppedPath(const QByteArray& path);
  // Text search across the folder (browser_text_search.cpp).
  void textSearch1Click();
  void showSearchHit(const QByteArray& drawing, int textIndex);
  // Batch scans (browser_batch.cpp).
  void connectBatchScans();
  void dxf1Click();
  void dxfDwgCodePage1Click();
  void runBatchScan(const QString& activity, BatchCells (*work)(const QString& path, DrawingKind kind));
  void registerConverter();
  // The register item names the converter in use; its status tip the path.
  void showConverterInUse();
  // The converter opening and printing run: the registered one or Korvale's
  // own, its window as the menu says, its wait ended by the time limit or by
  // closing the window.
  DrawingConverter windowConverter() const;
  // Thumbnail list and its cache files (browser_thumbnails.cpp).
  void connectThumbnails();
  void PageControl1Resize();
  void drawGrid1Click();
  void drawGrid1DblClick();
  void bmp1Click();
  void n7Click();
  void n50Click();
  void setThumbnailSize(int width, int height);
  // Checks the thumbnail-size item of a column width; none for a width no item gives.
  void checkThumbnailSizeItem(int columnWidth);
  void setDwgBltMode(int mode);
  void setDwgClip(bool clip);
  // What the thumbnail of a file-list row shows, is read from and is cached beside.
  ThumbnailSource thumbnailSourceOfRow(int row);
  // Shows the current file-list row's thumbnail as the grid's current cell.
  void selectThumbnailOfRow(int row);
  // The list page needs its pictures when they were made for another folder.
  void makeThumbnailsIfStale();
  // The current folder was renamed (or moved with a folder above it): the
  // pictures, the shown drawing and what they are read from follow it.
  void followMovedFolder(const QByteArray& from, const QByteArray& to);

  Options options_;
  std::unique_ptr<MessageBoxes> ownMessages_;
  MessageBoxes* messages_ = nullptr;
  KorvaleSettings settings_;
  DrawingModel model_;
  // Where the view's culled redraws find the figures of model_.
  FigureIndexCache figureIndex_;
  ViewState view_;
  bool drawingShown_ = false;
  bool placeholderShown_ = false;  // a drawing could not be shown: resizing keeps the cross
  QString previewFallbackPath_;    // ... or the DWG whose preview stands in for it
  QString shownPath_;              // the drawing last opened, shown or not
  QByteArray shownRawPath_;        // its exact bytes; empty when the detail side is empty
  QString shownName_;               // what the caption over the picture names
  bool drawingNamed_ = false;      // the caption names it: choosing its row again opens nothing
  bool opening_ = false;           // a drawing is being opened (or converted)
  bool fileListKeyPressed_ = false;  // the file list's row is being chosen by a key
  bool openingNamedDwg_ = false;     // the row is a DWG named on the command line or dropped
  std::map<QString, TextEncoding> encodingChoices_;  // for this run only
  TextSearchDialog* textSearch_ = nullptr;
  bool emptyReasonShown_ = false;  // status panel 0 says why the picture is empty: nothing wrote over it
  QString targetProgId_ = QStringLiteral("BricscadApp.AcadApplication");
  QString targetCadName_ = QStringLiteral("BricsCAD");
  TTargetCADForm* targetCadForm_ = nullptr;
  std::unique_ptr<WindowRaiser> windowRaiser_;
  TMessageFilter messageFilter_;
  bool settingsWritten_ = false;
  bool closed_ = false;  // a conversion under way stops waiting

  QSplitter* mainSplitter_ = nullptr;
  QSplitter* middleSplitter_ = nullptr;
  QWidget* panel1_ = nullptr;
  QTreeWidget* treeView1_ = nullptr;
  QWidget* panel4_ = nullptr;
  QLabel* label1_ = nullptr;
  QLineEdit* locationEdit_ = nullptr;
  QTableWidget* stringGrid1_ = nullptr;
  QTabWidget* pageControl1_ = nullptr;
  QTableWidget* drawGrid1_ = nullptr;
  QLabel* label3_ = nullptr;
  DetailImage* image1_ = nullptr;
  QWidget* panel3_ = nullptr;
  QToolButton* speedButton1_ = nullptr;
  QTabWidget* pageControl2_ = nullptr;
  QListWidget* checkListBox1_ = nullptr;
  QCheckBox* checkBox1_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QListWidget* listBox1_ = nullptr;
  QGroupBox* groupBox1_ = nullptr;
  QList<QLabel*> summaryLabels_;
  QComboBox* comboBox1_ = nullptr;
  QProgressBar* progressBar1_ = nullptr;
  QList<QLabel*> statusPanels_;
  QList<QAction*> historyItems_;
  DetailState detail_;
  // While panning: the frame shown last, without the crosshair, and where
  // the pointer was for it; the next frame moves its pixels.
  QImage panFrame_;
  QPoint panFrameAt_;
  // After a wheel step: the exact picture before the steps and its view,
  // scaled at once for each step, and the zero-time timer that paints the
  // exact picture once the steps stop coming (each step starts it anew).
  QImage zoomBase_;
  ViewState zoomBaseView_;
  QTimer* zoomRedraw_ = nullptr;
  int detailEntitiesDrawn_ = 0;
  TAcadLineBlk lastMeasuredLine_;
  MeasureSession measure_;
  QAction* historySeparator_ = nullptr;
  BrowserState browser_;
  std::vector<TDxfbmp> DxfbmpAry;
  // Counts thumbnail builds and clearings, so that a build that let a later
  // one (or a folder scan) run in between stops.
  quint64 thumbnailGeneration_ = 0;
  std::unique_ptr<QPrinter> ownPrinter_;
};
