#pragma once

#include "browser/dwg_image.h"
#include "model/drawing_model.h"
#include "model/open_drawing.h"
#include "platform/canvas.h"
#include "platform/code_page.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"
#include "render/box_index.h"
#include "render/draw_pass.h"
#include "render/view.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Why a drawing shows nothing, for status panel 0: message boxes stay silent
// about these, as users of the program know it.
enum class NotShownReason { None, NoConverter, NoBinaryDxfConverter, ConversionFailed, FileNotFound, NotADrawing };
// `detail` follows a failed conversion's text: why it failed.
QString NotShownText(NotShownReason reason, const QString& detail = QString());
NotShownReason NotShownReasonOf(const OpenedDrawing& opened);

// What opening a drawing puts on the screen, worked out without widgets: the
// window copies it into the file-list row, the panels, the labels and the
// status bar.
struct ShownDrawing {
  QString fileName;     // caption of the drawing label
  QString versionCell;  // file-list row cells; empty cells are left as they are
  QString statusCell;
  QString codePageCell;
  bool codePageCellSet = false;
  struct LayerItem {
    QString name;     // as stored: what lookups use
    QString caption;  // as shown, escapes decoded
    TColor colour = 0;
    bool checked = true;
  };
  QList<LayerItem> layers;  // sorted by caption
  QStringList views;        // "*AllView*" and the named views, or "NoView"
  struct TextItem {
    QString text;
    int index = 0;  // into EntTextAry
  };
  QList<TextItem> texts;    // sorted
  QStringList summary;      // the thirteen "Layer : n" ... "Leader : n" labels
  QString elapsedSeconds;   // "%.2f", for status panel 3
  bool shown = false;       // false: the placeholder was painted
  // Why the picture holds no drawing: the placeholder's reason, or for a
  // binary DXF read as text for want of the converter, why it is empty.
  NotShownReason emptyBecause = NotShownReason::None;
  QString conversionFailure;  // why the conversion failed, for the status bar
  // When a DWG's conversion failed: its own preview, as the thumbnail list
  // makes it, filling the view; null when it has none (the cross is shown).
  QImage preview;
};

struct OpeningContext {
  DrawingConverter converter;  // its path, window, folder, time limit and whether anybody still waits
  ProgressIndicator* progress = nullptr;
  // Status panel 0 while a conversion runs, cleared afterwards.
  std::function<void(const QString&)> statusText;
  // Called with true before a conversion runs and with false after it: the
  // window shows the wait cursor meanwhile.
  std::function<void(bool)> converting;
  // The user's choice of the text encoding for this drawing; unset: the
  // version's rule and the look at the bytes decide.
  std::optional<TextEncoding> encoding;
  // Where the view keeps the box index of the figures for the redraws that
  // follow; it is made here on the other core while the first picture is drawn.
  FigureIndexCache* figureIndex = nullptr;
  // Paints the first picture of a drawing that opened, in place of `canvas`
  // (the window paints it in two halves at once); unset: it is drawn on
  // `canvas`, on this thread.
  std::function<void(DrawingModel&, const DrawRequest&)> paintFirst;
  // Units block expansion may spend; 0 for the drawing's own budget, which follows its size.
  qsizetype expansionBudget = 0;
  // How the thumbnail list shrinks DWG previews: the picture shown when a
  // conversion fails is the list's own.
  StretchMode dwgMode = StretchMode::WhiteWins;
  bool dwgCrop = true;
};

// Opens `path` for the detail view: converts a DWG or binary DXF when a
// converter is registered (reusing an earlier conversion of the same file in
// the same state), reads, fills what
// the panels show, prepares the model, fits `view` to its extents and paints
// it on `canvas` (width × height), or the aqua cross when nothing could be
// shown. A failure outside the reader shows "情報" and throws SilentAbort.
ShownDrawing ShowDrawing(const QString& path, DrawingModel& model, ViewState& view, Canvas& canvas, int width,
                         int height, const OpeningContext& context, MessageBoxes& messages);

// A DWG's embedded preview as the thumbnail list makes it (black around it),
// at width × height; null when the file holds none that can be read.
QImage DwgPreviewPicture(const QString& path, int width, int height, StretchMode mode, bool crop);

// The cross shown where no drawing could be.
void PaintPlaceholder(Canvas& canvas, int width, int height);

// The thirteen summary labels, "Layer : n" to "Leader : n", of a model.
QStringList SummaryLabelTexts(const DrawingModel& model);
