/*
 * Opens a drawing file and works out what the detail view shows of it, leaving the widgets to the
 * caller. ShowDrawing looks at the file's signature, runs the converter for binary input when one
 * is set up, and hands the resulting DXF to the text reader. FillPanels takes the layer, view and
 * summary lists from the model as read. The model is then prepared, fitted to the view and
 * painted, while a second thread builds the figure index and the text list. Input that yields no
 * drawing ends in PaintPlaceholder with a reason.
 */
#include "app/show_drawing.h"

#include "detail/panels.h"
#include "model/converter.h"
#include "model/header_probes.h"
#include "model/text_dxf_read.h"
#include "model/version_labels.h"
#include "platform/silent_abort.h"
#include "render/box_index.h"
#include "render/colours.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

namespace {

constexpr TColor kAqua = 0xFFFF00;  // 0x00BBGGRR

// The counts are the array sizes at the moment of the call. FillPanels calls this before
// PrepareModel, so its labels count what was read: five layers give "Layer : 5".
QStringList SummaryLabels(const DrawingModel& m) {
  const auto label = [](const char* prefix, qsizetype count) {
    return QString::fromLatin1(prefix) + QString::number(count);
  };
  return {label("Layer : ", m.LayerAry.size()),        label("Line : ", m.EntLineAry.size()),
          label("Polyline : ", m.EntLwpAry.size()),    label("Circle : ", m.EntCircleAry.size()),
          label("Arc : ", m.EntArcAry.size()),         label("Text : ", m.EntTextAry.size()),
          label("Insert : ", m.EntInsertAry.size()),   label("3DFace : ", m.FaceAry.size()),
          label("Ellipse : ", m.EntEllipseAry.size()), label("Block : ", m.BlockAry.size()),
          label("View : ", m.ViewAry.size()),          label("Dimension : ", m.DimensionAry.size()),
          label("Leader : ", m.LeaderAry.size())};
}

void FillPanels(const DrawingModel& model, ShownDrawing& shown) {
  const ListOrder order;
  for (const TLayer& layer : model.LayerAry) {
    // In DXF a negative colour number marks a layer that is switched off. The sign says nothing
    // about the colour itself, so -3 is looked up as 3.
    shown.layers.append({layer.Name, LayerCaption(layer.Name), AciToColor(std::abs(layer.color)), true});
  }
  std::stable_sort(shown.layers.begin(), shown.layers.end(),
                   [&order](const auto& a, const auto& b) { return order(a.caption, b.caption); });
  // After the sort an item's position no longer matches LayerAry, so visibility is looked up by
  // the stored name, not by index or caption.
  for (auto& item : shown.layers) item.checked = LayerVisibleByName(model, item.name);

  shown.views = {QStringLiteral("*AllView*")};
  for (const TViewTbl& view : model.ViewAry) {
    if (view.code70 == 0) shown.views << view.name;
  }
  // "*AllView*" is sorted along with the named views, so its place follows ListOrder. If it is the
  // sole entry, no view had a code70 of 0 and "NoView" takes its place.
  std::stable_sort(shown.views.begin(), shown.views.end(), order);
  if (shown.views.size() == 1) shown.views = {QStringLiteral("NoView")};

  shown.summary = SummaryLabels(model);
}

// The text list: the prepared drawing's texts as they are drawn, the same
// list the filter gives when it is emptied.
QList<ShownDrawing::TextItem> ListedTexts(const DrawingModel& model) {
  // Call this after PrepareModel: the indexes point into EntTextAry as it stands then. The list
  // from FilterTexts lives until the loop ends, so its strings can be moved out.
  QList<ShownDrawing::TextItem> texts;
  for (ListedText& listed : FilterTexts(model, QString())) texts.append({std::move(listed.text), listed.index});
  return texts;
}

// Tells the window a conversion runs for as long as it lives.
class ConversionRunning {
public:
  // The text goes up before the converting callback; the destructor undoes both in reverse order,
  // even when the conversion throws. Either callback may be unset.
  explicit ConversionRunning(const OpeningContext& context, const QString& busyText) : context_(context) {
    if (context_.statusText) context_.statusText(busyText);
    if (context_.converting) context_.converting(true);
  }
  ~ConversionRunning() {
    if (context_.converting) context_.converting(false);
    if (context_.statusText) context_.statusText(QString());
  }
  // A copy would report the end of the same conversion a second time.
  ConversionRunning(const ConversionRunning&) = delete;
  ConversionRunning& operator=(const ConversionRunning&) = delete;

private:
  // Held by reference, so the context must outlive this object.
  const OpeningContext& context_;
};

// Converts into the drawing's own conversion folder unless an earlier
// conversion of the file in its present state is there.
QString Converted(const QString& path, const OpeningContext& context, const QString& busyText,
                  MessageBoxes& messages) {
  // Destroyed after the return value is made, so the busy state covers the whole call below.
  const ConversionRunning running(context, busyText);
  return ConvertIntoFolder(context.converterPath, path, context.conversionFolder,
                           context.showConverter ? ConverterWindow::Shown : ConverterWindow::Hidden, messages,
                           context.converterWait);
}

// The program must exist as a file, but the folder need only be named; its existence is not tested
// here.
bool HasConverter(const OpeningContext& context) {
  return !context.converterPath.isEmpty() && QFileInfo(context.converterPath).isFile() &&
         !context.conversionFolder.isEmpty();
}

}  // namespace

QString NotShownText(NotShownReason reason) {
  switch (reason) {
    case NotShownReason::None: return QString();
    case NotShownReason::NoConverter: return QStringLiteral("変換プログラムが登録されていません（DWG）");
    case NotShownReason::FileNotFound: return QStringLiteral("ファイルが見つかりません");
    case NotShownReason::NotADrawing: return QStringLiteral("図面ファイルではありません");
  }
  return QString();
}

// The cross fills the middle third of the canvas. For 300 × 150, w is 100 and h is 50, so the
// strokes run from (100,50) to (199,99) and from (199,50) to (100,99).
void PaintPlaceholder(Canvas& canvas, int width, int height) {
  ClearCanvas(canvas, width, height, 0);
  canvas.setPenColor(kAqua);
  const int w = width / 3;
  const int h = height / 3;
  canvas.moveTo({w, h});
  canvas.lineTo({2 * w - 1, 2 * h - 1});
  canvas.moveTo({2 * w - 1, h});
  canvas.lineTo({w, 2 * h - 1});
}

ShownDrawing ShowDrawing(const QString& path, DrawingModel& model, ViewState& view, Canvas& canvas, int width,
                         int height, const OpeningContext& context, MessageBoxes& messages) {
  ShownDrawing shown;
  try {
    shown.fileName = QFileInfo(path).fileName();
    QString source = path;
    // Only the part after the last dot counts, in capitals: "plan.v2.dwg" gives ".DWG", and a name
    // without a suffix gives ".".
    QString extension = QLatin1Char('.') + QFileInfo(path).suffix().toUpper();
    bool labelled = false;
    // Unless something better is known, a file that shows nothing is no drawing.
    NotShownReason reason = QFileInfo::exists(path) ? NotShownReason::NotADrawing : NotShownReason::FileNotFound;
    QString signature;
    if (extension == QLatin1String(".DWG") && QFileInfo::exists(path) && ReadSignature(path, signature)) {
      QString label;
      DwgVersionLabel(signature, label);
      shown.versionCell = label + QStringLiteral(" DWG");
      shown.statusCell = QStringLiteral("DWG");
      labelled = true;
      if (HasConverter(context)) {
        source = Converted(path, context, QStringLiteral("DWG->DXF変換中 ... "), messages);
        // Lets the converted file enter the DXF branch below. If the conversion left no file, the
        // existence test there fails and the placeholder is painted with reason None.
        extension = QStringLiteral(".DXF");
        reason = NotShownReason::None;  // the converter's own outcome; not ours to word
      } else if (IsBinaryDrawingSignature(signature)) {
        reason = NotShownReason::NoConverter;
      }
    }
    if (QFileInfo::exists(source) && extension == QLatin1String(".DXF")) {
      if (ReadSignature(source, signature) && IsBinaryDrawingSignature(signature)) {
        QString label;
        DxfVersionLabel(signature, label);
        shown.versionCell = label + QStringLiteral(" DXF");
        shown.statusCell = QStringLiteral("BinaryDXF");
        labelled = true;
        if (HasConverter(context)) {
          source = Converted(path, context, QStringLiteral("DXF->DXF 変換中 ... "), messages);
          reason = NotShownReason::None;
        } else {
          reason = NotShownReason::NoConverter;
          shown.emptyBecause = reason;  // read as text below, which shows nothing
        }
      }
      // Started after any conversion, so the time shown covers reading, preparing and painting but
      // not the converter.
      QElapsedTimer timer;
      timer.start();
      TextDxfReadOptions reading;
      reading.progress = context.progress;
      reading.parent = WindowParent::MainWindow;
      reading.encoding = context.encoding;
      // The conversion just above may have replaced source, so its existence is tested again.
      const TextDxfRead read = QFileInfo::exists(source) ? ReadTextDxf(model, source, messages, reading) : TextDxfRead{};
      if (read.read) {
        if (!labelled) {
          QString label;
          DxfVersionLabel(read.version, label);
          shown.versionCell = label + QStringLiteral(" DXF");
        }
        // An empty status from the reader leaves "DWG" or "BinaryDXF" from above in place.
        if (!read.statusText().isEmpty()) shown.statusCell = read.statusText();
        // The flag is raised even when the code page is empty, which tells a drawing that was read
        // from one that was not.
        shown.codePageCell = model.DwgCodePage;
        shown.codePageCellSet = true;
        FillPanels(model, shown);
        WorldBox extents;
        bool expansionStopped = false;
        PrepareHooks hooks;
        hooks.expansionBudget = context.expansionBudget;
        // Only notes the event; the message waits until the picture is painted and the second
        // thread has ended.
        hooks.expansionStopped = [&expansionStopped] { expansionStopped = true; };
        extents = PrepareModel(model, hooks);
        view.ExtMin = extents.min;
        view.ExtMax = extents.max;
        ZoomToExtents(view);
        // The first picture shows everything; the index the culled redraws
        // that follow look things up in is made on the other core meanwhile.
        // It only reads the figures' places, which drawing leaves alone.
        std::shared_ptr<const BoxIndex> index;
        // The text list is made there too: it reads the prepared texts only.
        std::thread indexing([&model, &index, &shown] {
          try {
            index = BoxIndex::Build(model);
          } catch (const std::exception&) {
            // Short of memory: the first culled pass tries again and reports.
          }
          try {
            shown.texts = ListedTexts(model);
          } catch (const std::exception&) {
            shown.texts.clear();
          }
        });
        try {
          ClearCanvas(canvas, width, height, 0);
          DrawDxf(model, QString(), view.ViewCenter, 0, view.FitWidth, view.FitHeight, 1, canvas,
                  QPoint(width / 2, height / 2), width, height, view.ZoomFactor, view.MonochromeMode,
                  Culling::DrawAll, Thinning::Full);
        } catch (...) {
          // Destroying a std::thread that is still joinable ends the program, and the lambda
          // refers to locals of this block. So the thread is joined before the exception moves on.
          indexing.join();
          throw;
        }
        indexing.join();
        // Stored only after the join, when neither the painting nor the second thread is using the
        // model. It is null if the build failed.
        model.FigureIndex = std::move(index);
        // Milliseconds to seconds with two decimals: 1234 gives "1.23".
        shown.elapsedSeconds = QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000);
        shown.shown = true;
        if (expansionStopped) {
          messages.show(ExpansionStoppedMessage(), QStringLiteral("情報"), MessageIcon::Information,
                        MessageButtons::Ok);
        }
      }
    }
    if (!shown.shown) {
      PaintPlaceholder(canvas, width, height);
      shown.emptyBecause = reason;
    }
    if (context.progress) context.progress->setPosition(0);
    return shown;
  } catch (const std::exception&) {
    PaintPlaceholder(canvas, width, height);
    messages.show(path + QLatin1Char('\r') + QStringLiteral(" 読み込みエラーです"), QStringLiteral("情報"),
                  MessageIcon::Information, MessageButtons::Ok);
    if (context.progress) context.progress->setPosition(0);
    throw SilentAbort{};
  }
}

QStringList SummaryLabelTexts(const DrawingModel& model) { return SummaryLabels(model); }
