#include "app/show_drawing.h"

#include "browser/dwg_thumbnail.h"
#include "detail/panels.h"
#include "model/open_drawing.h"
#include "platform/silent_abort.h"
#include "render/box_index.h"
#include "render/colours.h"
#include "render/decomposition.h"
#include "render/draw_pass.h"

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
    const TColor colour = layer.trueColor >= 0 ? TrueColourToColor(layer.trueColor) : AciToColor(std::abs(layer.color));
    shown.layers.append({layer.Name, LayerCaption(layer.Name), colour, true});
  }
  std::stable_sort(shown.layers.begin(), shown.layers.end(),
                   [&order](const auto& a, const auto& b) { return order(a.caption, b.caption); });
  for (auto& item : shown.layers) item.checked = LayerVisibleByName(model, item.name);

  shown.views = {QStringLiteral("*AllView*")};
  for (const TViewTbl& view : model.ViewAry) {
    if (view.code70 == 0) shown.views << view.name;
  }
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

}  // namespace

NotShownReason NotShownReasonOf(const OpenedDrawing& opened) {
  if (opened.unconverted) return NotShownReason::NoBinaryDxfConverter;
  switch (opened.outcome) {
    case OpenOutcome::Read: return NotShownReason::None;
    case OpenOutcome::NotFound: return NotShownReason::FileNotFound;
    case OpenOutcome::NotAFile:
    case OpenOutcome::Unreadable:
    case OpenOutcome::NotADrawing: return NotShownReason::NotADrawing;
    // A DWG name on a file without a DWG's stamp is no drawing either.
    case OpenOutcome::NeedsConverter:
      if (!opened.binary) return NotShownReason::NotADrawing;
      return opened.kind == DrawingKind::Dwg ? NotShownReason::NoConverter : NotShownReason::NoBinaryDxfConverter;
    // The converter's own outcome: not ours to word.
    case OpenOutcome::ConversionFailed: return NotShownReason::ConversionFailed;
  }
  return NotShownReason::None;
}

QString NotShownText(NotShownReason reason, const QString& detail) {
  switch (reason) {
    case NotShownReason::None: return QString();
    case NotShownReason::NoConverter: return QStringLiteral("変換プログラムが登録されていません（DWG）");
    case NotShownReason::NoBinaryDxfConverter: return QStringLiteral("変換プログラムが登録されていません（バイナリ DXF）");
    case NotShownReason::ConversionFailed:
      return detail.isEmpty() ? QStringLiteral("変換に失敗しました") : QStringLiteral("変換に失敗しました: ") + detail;
    case NotShownReason::FileNotFound: return QStringLiteral("ファイルが見つかりません");
    case NotShownReason::NotADrawing: return QStringLiteral("図面ファイルではありません");
  }
  return QString();
}

QImage DwgPreviewPicture(const QString& path, int width, int height, StretchMode mode, bool crop) {
  QImage preview;
  try {
    GetDwgThumbnail(path, preview);
  } catch (const SilentAbort&) {
    return QImage();
  }
  if (preview.isNull()) return QImage();
  QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  picture.fill(Qt::black);
  FitPreview(preview, picture, qRgb(0, 0, 0), mode, crop);
  return picture;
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
    QElapsedTimer timer;
    timer.start();
    OpenDrawingOptions opening;
    opening.converter = context.converter;
    opening.progress = context.progress;
    opening.encoding = context.encoding;
    opening.status = context.statusText;
    opening.converting = context.converting;
    // The time shown is the reading's and drawing's, not the converter's.
    opening.reading = [&timer] { timer.start(); };
    const OpenedDrawing opened = OpenDrawing(model, path, DrawingUse::Opening, messages, opening);
    shown.versionCell = opened.versionCell;
    shown.statusCell = opened.statusCell;
    // A binary DXF read as text for want of the converter shows nothing.
    if (opened.unconverted) shown.emptyBecause = NotShownReason::NoBinaryDxfConverter;
    if (!opened.isRead()) {
      PaintPlaceholder(canvas, width, height);
      shown.emptyBecause = NotShownReasonOf(opened);
      shown.conversionFailure = opened.conversionFailure;
      // A DWG that did not convert still shows the picture the list has of it.
      if (opened.outcome == OpenOutcome::ConversionFailed && opened.kind == DrawingKind::Dwg) {
        shown.preview = DwgPreviewPicture(path, width, height, context.dwgMode, context.dwgCrop);
      }
      if (context.progress) context.progress->setPosition(0);
      return shown;
    }
    shown.codePageCell = model.DwgCodePage;
    shown.codePageCellSet = true;
    FillPanels(model, shown);
    WorldBox extents;
    bool expansionStopped = false;
    PrepareHooks hooks;
    hooks.expansionBudget = context.expansionBudget;
    hooks.expansionStopped = [&expansionStopped] { expansionStopped = true; };
    extents = PrepareModel(model, hooks);
    view.ExtMin = extents.min;
    view.ExtMax = extents.max;
    ZoomToExtents(view);
    // The first picture shows everything; the index the culled redraws
    // that follow look things up in is made on another core meanwhile.
    // It only reads the figures' places, which drawing leaves alone.
    std::shared_ptr<const BoxIndex> index;
    const bool indexed = context.figureIndex != nullptr;
    // Both join when they go, also when starting the second or drawing
    // throws: the threads read the model and `shown` until then.
    std::jthread indexing([&model, &index, indexed] {
      try {
        if (indexed) index = BoxIndex::Build(model);
      } catch (const std::exception&) {
        // Short of memory: the first culled pass tries again and reports.
      }
    });
    // The text list is made on a third core: it reads the prepared texts
    // only. After the index on the same thread, it came last (75 ms of the
    // 150 MB drawing's opening).
    std::jthread listing([&model, &shown] {
      try {
        shown.texts = ListedTexts(model);
      } catch (const std::exception&) {
        shown.texts.clear();
      }
    });
    if (context.paintFirst) {
      context.paintFirst(model, ViewDrawRequest(view, width, height, {.colourMode = view.MonochromeMode}));
    } else {
      ClearCanvas(canvas, width, height, 0);
      DrawDxf(model, canvas, ViewDrawRequest(view, width, height, {.colourMode = view.MonochromeMode}));
    }
    indexing.join();
    listing.join();
    if (context.figureIndex) context.figureIndex->keep(std::move(index), model);
    shown.elapsedSeconds = QString::asprintf("%.2f", static_cast<double>(timer.elapsed()) / 1000);
    shown.shown = true;
    if (expansionStopped) {
      messages.show(ExpansionStoppedMessage(), QStringLiteral("情報"), MessageIcon::Information,
                    MessageButtons::Ok);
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
