#pragma once

#include "model/drawing_model.h"
#include "model/encoding_guess.h"
#include "platform/code_page.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"

#include <QString>
#include <optional>

// How a text DXF becomes a drawing, the same for the window, thumbnails,
// printing, the text search and the tools: its $ACADVER probed, the text
// encoding chosen from the version and the file's bytes (or the user's
// choice), then read by ReadDxf. What differs between callers is said here.
struct TextDxfReadOptions {
  ProgressIndicator* progress = nullptr;
  // Whose messages an unreadable file gets (None: only the reader's report).
  WindowParent parent = WindowParent::None;
  // The user's choice for this drawing; chosen from version and bytes otherwise.
  std::optional<TextEncoding> encoding;
};

struct TextDxfRead {
  bool read = false;      // false when the version probe failed: nothing was read
  QString version;        // $ACADVER as the probe found it
  QString readVersion;    // as the reader found it
  EncodingChoice encoding;
  QString errorReport;    // the reader's: empty, "busy", "error" or "N1:CODE/N2:VALUE"

  // The file list's status cell: the reader's report, else the encoding's
  // mark ("UTF-8?", "SJIS?"), else empty.
  QString statusText() const { return errorReport.isEmpty() ? encoding.mark : errorReport; }
};

// Reads the text DXF at `path` into `model`, replacing what it held.
TextDxfRead ReadTextDxf(DrawingModel& model, const QString& path, MessageBoxes& messages,
                        const TextDxfReadOptions& options = {});
