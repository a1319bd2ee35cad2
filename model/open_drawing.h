#pragma once

#include "model/converter.h"
#include "model/drawing_kind.h"
#include "model/drawing_model.h"
#include "model/text_dxf_read.h"
#include "platform/code_page.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"

#include <QString>
#include <functional>
#include <optional>

// How a file becomes a drawing, for every part of Korvale that reads one:
// its kind taken from its name, its first bytes looked at, a DWG or binary
// DXF turned into text DXF by the converter the caller hands over (the one
// the user registered, or Korvale's own for DWG) where the use allows it,
// then read as text DXF (the version probed, the encoding chosen). A Jw_cad
// drawing is read by the Jw_cad reader for every use.

// Who reads the drawing. What differs between them is said by OpeningPolicy.
enum class DrawingUse {
  Opening,    // the detail view
  Printing,   // a cell of the list printout
  Thumbnail,  // the thumbnail grid (a DWG shows its own preview instead)
  Search,     // the folder text search
  Tool,       // the command-line tools, handed any file
};

struct OpeningPolicy {
  // A DWG or binary DXF is converted when the caller hands over a converter.
  bool converts = false;
  // A file whose name is no drawing's is read by its bytes; otherwise it is
  // not a drawing.
  bool readsAnyName = false;
  // A binary DXF that is not converted is still read as text (which gives an
  // empty drawing, and says why); otherwise it is not read.
  bool readsBinaryDxfAsText = false;
  // Whose messages the reader's complaints are.
  WindowParent parent = WindowParent::None;
};

OpeningPolicy PolicyFor(DrawingUse use);

// The outside converter: the user's, or Korvale's own (see ChosenConverter).
struct DrawingConverter {
  QString exePath;           // empty when none is registered
  QString conversionFolder;  // where converted drawings go
  ConverterWindow window = ConverterWindow::Hidden;
  ConverterWait wait;
  // Korvale's own converter, used for want of a registered one, reads DWG
  // only: a binary DXF is then handled as without a converter.
  bool dwgOnly = false;

  // Registered, there, and with a folder to convert into.
  bool isUsable() const;
};

struct OpenDrawingOptions {
  DrawingConverter converter;
  ProgressIndicator* progress = nullptr;
  // The user's choice of the text encoding; unset: the version's rule and a
  // look at the bytes decide.
  std::optional<TextEncoding> encoding;
  // Told the conversion's busy text while it runs, and an empty text after.
  std::function<void(const QString&)> status;
  // Called with true before a conversion runs and with false after it.
  std::function<void(bool)> converting;
  // Called just before the text DXF is read (after any conversion).
  std::function<void()> reading;
};

enum class OpenOutcome {
  Read,              // the model holds the drawing
  NotFound,          // nothing is found by this name
  NotAFile,          // a folder, pipe or device: never opened
  Unreadable,        // it cannot be opened or read
  NotADrawing,       // its name is no drawing's
  NeedsConverter,    // a DWG or binary DXF that this use does not convert, or no converter is there
  ConversionFailed,  // the converter left no text DXF
};

// What the list's cells show of a drawing, and what was read.
struct OpenedDrawing {
  OpenOutcome outcome = OpenOutcome::NotFound;
  DrawingKind kind = DrawingKind::None;  // by its name
  QString signature;                     // its first six bytes, as a version stamp reads
  bool binary = false;                   // a DWG's or binary DXF's stamp
  bool converted = false;                // read from the converter's output
  bool unconverted = false;              // a binary DXF read as text for want of a converter
  QString versionLabel;  // "R2000", "----", "JWW 7.00", ...: the stamp's, $ACADVER's or Jw_cad's version
  QString versionCell;   // the label with " DWG" or " DXF" (a Jw_cad label as it is), as the file list shows it
  QString statusCell;    // "DWG", "BinaryDXF", the reader's report or the encoding's mark
  TextDxfRead read;      // the text read, when there was one (of a Jw_cad drawing: its errorReport)
  QString conversionFailure;  // why the conversion failed, for the status bar


  bool isRead() const { return outcome == OpenOutcome::Read; }
};

// The converter for the user's registration: theirs when they registered one,
// otherwise `defaultConverter` (korvale-dwg2dxf, see DefaultConverterPath),
// for DWG only. Folder, window and wait are left to the caller.
DrawingConverter ChosenConverter(const QString& registered, const QString& defaultConverter);

// Opens the drawing at `path` (named `name` in the listing; the path's own
// name when empty) for `use` and reads it into `model`, which is left as it
// was when nothing is read. Conversion and reading complaints go to `messages`.
OpenedDrawing OpenDrawing(DrawingModel& model, const QString& path, DrawingUse use, MessageBoxes& messages,
                          const OpenDrawingOptions& options = {}, const QString& name = {});
