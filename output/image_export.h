#pragma once

#include "model/drawing_model.h"
#include "output/picture_files.h"
#include "platform/message_boxes.h"
#include "render/draw_pass.h"
#include "render/view.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QMimeData;

// The picture the export dialog makes of the detail view.
enum class PictureKind { Metafile, Bitmap };
enum class ExportRange { CurrentView, WholeDrawing };

// What the dialog's controls say.
struct ExportSettings {
  PictureKind kind = PictureKind::Metafile;
  bool currentSize = true;  // "現サイズ"; otherwise the given size
  int givenWidth = 16;
  int givenHeight = 16;
  int colourMode = 0;       // 0 colour, 1 black and white, 2 inverted
  TColor background = 0;
  bool noBackground = false;  // "なし"
  ExportRange range = ExportRange::CurrentView;
  int penWidth = 0;
};

inline constexpr int kMinExportSide = 16;
inline constexpr int kMaxExportSide = 8192;
inline constexpr int kMaxExportPenWidth = 5;

// Size, view and drawing arguments of one picture.
struct ExportPicture {
  QSize size;
  TAcadPoint centre;
  double fitWidth = 0;
  double fitHeight = 0;
  double zoom = 0.85;
  Culling culling = Culling::CullToWindow;
  int penWidth = 0;
  int colourMode = 0;
  TColor background = 0;
  bool paintBackground = true;
};

// The current size is the detail image's as it is; only a given size is held
// to 16..8192. The whole drawing is its extents; the current view is the
// view's centre and fitted size.
ExportPicture PlanExportPicture(const ExportSettings& settings, const ViewState& view, QSize detailImageSize);

// Black pen and brush, the background unless there is none, then the drawing.
void PaintExportPicture(DrawingModel& model, const ExportPicture& picture, Canvas& canvas);

// The picture in a file format; a raster shows white where nothing is painted.
QByteArray EncodeExportPicture(DrawingModel& model, const ExportPicture& picture, PictureFormat format,
                               RasterGround ground = RasterGround::White);
// The picture as the dialog previews it: transparent where no background is.
QImage PreviewExportPicture(DrawingModel& model, const ExportPicture& picture, PictureKind kind);

// The save dialog's file types: "*.WMF", "*EMF", "*.SVG" and "*.PDF" for
// metafiles (the vector kinds), "*.BMP" and "*.PNG" for bitmaps; the answer
// tells the name and which type was selected.
struct SaveAnswer {
  QString fileName;
  int fileType = 0;  // the index of the selected type
};
QStringList SaveFileTypes(PictureKind kind);
// The extension of a type of the save dialog, with its dot (".wmf").
QString SaveTypeExtension(PictureKind kind, int fileType);

// The upper-cased extension with its dot; empty when the name has none.
QString UpperExtension(const QString& fileName);

// The name to save under after the extension rules, asking when the name
// has a foreign extension; none when the user declines.
std::optional<QString> ApplyExtensionRules(PictureKind kind, const SaveAnswer& answer, MessageBoxes& messages);

// True when nothing of that name exists or the user agrees to replace it.
bool ConfirmOverwrite(const QString& path, MessageBoxes& messages);

// The format by the final name: for metafiles enhanced for ".EMF", SVG for
// ".SVG", PDF for ".PDF" and Windows metafile otherwise; for bitmaps PNG for
// ".PNG" and BMP otherwise.
PictureFormat SaveFormatOf(PictureKind kind, const QString& finalName);

// Where a picture can be copied to.
class PictureClipboard {
public:
  virtual ~PictureClipboard() = default;
  // Each returns false when the clipboard did not take it.
  virtual bool putMetafile(const QByteArray& emf, const QByteArray& svg, const QImage& png) = 0;
  virtual bool putImage(const QImage& image) = 0;
};

// The clipboard contents of a metafile: the EMF bytes under "image/emf" and
// "image/x-emf", an SVG rendering and a PNG picture.
QMimeData* MetafileMimeData(const QByteArray& emf, const QByteArray& svg, const QImage& png);

// Which control asked for the picture.
enum class ImageSender { Dialog, CopyButton, SaveButton };

struct ImageExportHooks {
  MessageBoxes* messages = nullptr;
  PictureClipboard* clipboard = nullptr;
  // Runs the save dialog; none when it is cancelled.
  std::function<std::optional<SaveAnswer>()> askSaveName;
};

struct MakeImageResult {
  QImage preview;
  QString savedPath;  // set when a file was written
  bool failed = false;  // an error was reported
};

// Builds the picture, returns its preview and, by the sender, copies it to
// the clipboard or saves it under the name the extension and overwrite rules
// give. Errors are reported through the hooks' messages.
MakeImageResult MakeImage(DrawingModel& model, const ViewState& view, QSize detailImageSize,
                          const ExportSettings& settings, ImageSender sender, const ImageExportHooks& hooks);
