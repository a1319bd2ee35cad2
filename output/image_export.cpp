/*
 * Turns the export settings and the current view into a picture, and hands it on as a preview,
 * clipboard contents or a file. One plan from PlanExportPicture serves every output of a call, and
 * PaintExportPicture is the paint callback behind both the raster preview and the encoded formats,
 * so they show the same figures. MakeImage runs the sequence: plan, preview, then copy or save as
 * the sender asks. Two tables of save types tie together the dialog's filters, the extensions and
 * the formats. Nothing is kept between calls.
 */
#include "output/image_export.h"

#include <QFileInfo>
#include <QMimeData>
#include <algorithm>

ExportPicture PlanExportPicture(const ExportSettings& settings, const ViewState& view, QSize detailImageSize) {
  ExportPicture picture;
  if (settings.currentSize) {
    // An empty or invalid detail image (a default QSize is -1 x -1) still gives a picture of 1 x
    // 1.
    picture.size = QSize(std::max(1, detailImageSize.width()), std::max(1, detailImageSize.height()));
  } else {
    // Each side is clamped by itself, so the proportions can change: 10000 x 500 becomes 8192 x
    // 500.
    picture.size = QSize(std::clamp(settings.givenWidth, kMinExportSide, kMaxExportSide),
                         std::clamp(settings.givenHeight, kMinExportSide, kMaxExportSide));
  }
  if (settings.range == ExportRange::WholeDrawing) {
    // Extents from x = 10 to x = 50 give the centre 30 and the fitted width 40.
    picture.centre = TAcadPoint{(view.ExtMin.x + view.ExtMax.x) / 2, (view.ExtMin.y + view.ExtMax.y) / 2, 0};
    picture.fitWidth = static_cast<double>(view.ExtMax.x - view.ExtMin.x);
    picture.fitHeight = static_cast<double>(view.ExtMax.y - view.ExtMin.y);
    picture.culling = Culling::DrawAll;
  } else {
    picture.centre = view.ViewCenter;
    picture.fitWidth = view.FitWidth;
    picture.fitHeight = view.FitHeight;
    picture.culling = Culling::CullToWindow;
  }
  // Both ranges take the view's zoom factor, so a whole drawing is also scaled by it.
  picture.zoom = view.ZoomFactor;
  picture.penWidth = std::clamp(settings.penWidth, 0, kMaxExportPenWidth);
  picture.colourMode = std::clamp(settings.colourMode, 0, 2);
  // Keeps the low 24 bits, the three colour bytes; higher flag bits are dropped.
  picture.background = settings.background & 0xFFFFFF;
  picture.paintBackground = !settings.noBackground;
  return picture;
}

void PaintExportPicture(DrawingModel& model, const ExportPicture& picture, Canvas& canvas) {
  const int w = picture.size.width();
  const int h = picture.size.height();
  canvas.setPenColor(0);
  canvas.setBrushStyle(BrushStyle::Solid);
  canvas.setBrushColor(0);
  // Has to come before DrawDxf, since a fill made later would cover the figures. DrawDxf is told
  // the background colour even when it is not painted.
  if (picture.paintBackground) FillCanvas(canvas, w, h, picture.background);
  DrawDxf(model, canvas,
          DrawRequest{.centre = picture.centre,
                      .background = picture.background,
                      .fitWidth = picture.fitWidth,
                      .fitHeight = picture.fitHeight,
                      .penWidth = picture.penWidth,
                      .origin = QPoint(w / 2, h / 2),
                      .pixWidth = w,
                      .pixHeight = h,
                      .zoom = picture.zoom,
                      .colourMode = picture.colourMode,
                      .culling = picture.culling});
}

QByteArray EncodeExportPicture(DrawingModel& model, const ExportPicture& picture, PictureFormat format,
                               RasterGround ground) {
  // The callback holds the model and the plan by reference, so it is valid only during this call.
  return EncodePicture(
      format, picture.size, [&](Canvas& canvas) { PaintExportPicture(model, picture, canvas); }, ground);
}

QImage PreviewExportPicture(DrawingModel& model, const ExportPicture& picture, PictureKind kind) {
  // A metafile without background is see-through; a new bitmap is white.
  const RasterGround ground = kind == PictureKind::Metafile ? RasterGround::Transparent : RasterGround::White;
  return RenderRaster(
      picture.size, [&](Canvas& canvas) { PaintExportPicture(model, picture, canvas); }, ground);
}

QString UpperExtension(const QString& fileName) {
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A dot before the last slash belongs to a folder: "v1.2/plan" has no extension. A name ending
  // in a dot yields ".", which is not empty.
  if (dot < 0 || dot < slash) return {};
  return fileName.mid(dot).toUpper();
}

namespace {

// Cuts the old extension by its length: "plan.txt" with ".svg" keeps the first 8 - 4 characters
// and becomes "plan.svg".
QString WithExtension(const QString& fileName, const QString& extension) {
  const QString current = UpperExtension(fileName);
  return fileName.left(fileName.size() - current.size()) + extension;
}

// A row's position in its table is the fileType of a SaveAnswer, because SaveFileTypes lists the
// filters in the same order. Moving a row changes which type an answer selects.
struct SaveType {
  const char* filter;
  const char* extension;  // upper case, with its dot
  PictureFormat format;
};

// The first of each kind is the design's own and the default.
constexpr SaveType kMetafileTypes[] = {
    {"*.WMF (*.wmf)", ".WMF", PictureFormat::Wmf},
    {"*EMF (*.emf)", ".EMF", PictureFormat::Emf},
    {"*.SVG (*.svg)", ".SVG", PictureFormat::Svg},
    {"*.PDF (*.pdf)", ".PDF", PictureFormat::Pdf},
};
constexpr SaveType kBitmapTypes[] = {
    {"*.BMP (*.bmp)", ".BMP", PictureFormat::Bmp},
    {"*.PNG (*.png)", ".PNG", PictureFormat::Png},
};

template <typename F>
void ForEachType(PictureKind kind, F each) {
  if (kind == PictureKind::Metafile) {
    for (const SaveType& type : kMetafileTypes) each(type);
  } else {
    for (const SaveType& type : kBitmapTypes) each(type);
  }
}

// Outside the list: the kind's first type.
const SaveType& TypeAt(PictureKind kind, int fileType) {
  // Generic because the two tables differ in length. Index 2 is ".SVG" for metafiles but falls
  // back to ".BMP" for bitmaps.
  const auto pick = [fileType](const auto& types) -> const SaveType& {
    return fileType >= 0 && static_cast<size_t>(fileType) < std::size(types) ? types[fileType] : types[0];
  };
  return kind == PictureKind::Metafile ? pick(kMetafileTypes) : pick(kBitmapTypes);
}

// Looks only in the table of the given kind, so "plan.png" gives null for a metafile. The pointer
// leads into a constant table and stays valid.
const SaveType* TypeOfName(PictureKind kind, const QString& fileName) {
  const QString ext = UpperExtension(fileName);
  const SaveType* found = nullptr;
  ForEachType(kind, [&](const SaveType& type) {
    if (ext == QLatin1String(type.extension)) found = &type;
  });
  return found;
}

bool AskYesNo(MessageBoxes& messages, const QString& text, const QString& caption) {
  return messages.show(text, caption, MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes;
}

}  // namespace

QStringList SaveFileTypes(PictureKind kind) {
  QStringList types;
  ForEachType(kind, [&](const SaveType& type) { types.append(QString::fromLatin1(type.filter)); });
  return types;
}

QString SaveTypeExtension(PictureKind kind, int fileType) {
  return QString::fromLatin1(TypeAt(kind, fileType).extension).toLower();
}

std::optional<QString> ApplyExtensionRules(PictureKind kind, const SaveAnswer& answer, MessageBoxes& messages) {
  const QString ext = UpperExtension(answer.fileName);
  const QString chosen = SaveTypeExtension(kind, answer.fileType);
  // A bare name takes the selected type without a question: "plan" with index 3 becomes
  // "plan.pdf".
  if (ext.isEmpty()) return answer.fileName + chosen;
  // A listed extension wins over the selected type: "plan.svg" stays so even with the first type
  // selected, and SaveFormatOf then picks SVG from the name.
  if (TypeOfName(kind, answer.fileName) != nullptr) return answer.fileName;
  QStringList known;
  ForEachType(kind, [&](const SaveType& type) { known.append(QString::fromLatin1(type.extension)); });
  if (!AskYesNo(messages, QStringLiteral("拡張子が%1ではありません．変更しますか？ ").arg(known.join(QStringLiteral(" / "))),
                QStringLiteral("Pelthorne.exe"))) {
    return std::nullopt;
  }
  return WithExtension(answer.fileName, chosen);
}

bool ConfirmOverwrite(const QString& path, MessageBoxes& messages) {
  if (!QFileInfo::exists(path)) return true;
  return AskYesNo(messages, QStringLiteral("同名のファイルが存在します．上書きしますか？ "), QStringLiteral("Pelthorne"));
}

PictureFormat SaveFormatOf(PictureKind kind, const QString& finalName) {
  const SaveType* type = TypeOfName(kind, finalName);
  // Names from ApplyExtensionRules end in a listed extension; the fallback serves other names.
  return type != nullptr ? type->format : TypeAt(kind, 0).format;
}

QMimeData* MetafileMimeData(const QByteArray& emf, const QByteArray& svg, const QImage& png) {
  // Has no parent, so the caller owns it until it passes it on, for instance to
  // QClipboard::setMimeData.
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/emf"), emf);
  data->setData(QStringLiteral("image/x-emf"), emf);
  data->setData(QStringLiteral("image/svg+xml"), svg);
  data->setImageData(png);
  return data;
}

MakeImageResult MakeImage(DrawingModel& model, const ViewState& view, QSize detailImageSize,
                          const ExportSettings& settings, ImageSender sender, const ImageExportHooks& hooks) {
  MakeImageResult result;
  const ExportPicture picture = PlanExportPicture(settings, view, detailImageSize);
  result.preview = PreviewExportPicture(model, picture, settings.kind);
  // Dereferenced whoever the sender is, so the hooks must carry messages even for a mere preview.
  MessageBoxes& messages = *hooks.messages;

  if (sender == ImageSender::CopyButton) {
    bool taken = false;
    if (settings.kind == PictureKind::Metafile) {
      taken = hooks.clipboard->putMetafile(EncodeExportPicture(model, picture, PictureFormat::Emf),
                                           EncodeExportPicture(model, picture, PictureFormat::Svg), result.preview);
    } else {
      taken = hooks.clipboard->putImage(result.preview);
    }
    if (!taken) {
      messages.show(QStringLiteral("クリップボードにコピーできませんでした．"), QStringLiteral("エラー"),
                    MessageIcon::Error, MessageButtons::Ok);
      result.failed = true;
    }
    return result;
  }

  if (sender != ImageSender::SaveButton || !hooks.askSaveName) return result;
  const std::optional<SaveAnswer> answer = hooks.askSaveName();
  // Cancelling here or at a later question is no failure: the result holds the preview, with no
  // path and failed still false.
  if (!answer || answer->fileName.isEmpty()) return result;
  const std::optional<QString> name = ApplyExtensionRules(settings.kind, *answer, messages);
  // The overwrite question needs the final name: "plan" may have become "plan.wmf", and that is
  // the file that would be replaced.
  if (!name || !ConfirmOverwrite(*name, messages)) return result;
  // The file's bytes are made only now, after all questions are answered. An empty reason means
  // the file was written.
  const QString reason = WritePictureFile(*name, EncodeExportPicture(model, picture, SaveFormatOf(settings.kind, *name)));
  if (!reason.isEmpty()) {
    messages.show(QStringLiteral("%1\nに保存できませんでした：%2．").arg(*name, reason), QStringLiteral("エラー"),
                  MessageIcon::Error, MessageButtons::Ok);
    result.failed = true;
    return result;
  }
  result.savedPath = *name;
  return result;
}
