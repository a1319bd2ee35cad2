#pragma once

// What the fuzz target does with every input, shared with the test that
// replays the inputs kept in fuzz/regressions/.
#include "model/dxf_reader.h"
#include "model/header_probes.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"
#include "render/decomposition.h"

#include <QString>

// Probes the file, reads it and prepares it for display, as opening a drawing does.
inline void ProbeReadAndPrepare(const QString& path) {
  QString result;
  ReadSignature(path, result);
  ProbeDwgCodePage(path, result);
  QString version;
  ProbeAcadVer(path, version);

  DrawingModel model;
  RecordingMessageBoxes messages;
  StoredProgress progress;
  QString errorReport;
  QString readVersion;
  ReadDxf(model, path, &progress, messages, WindowParent::MainWindow, errorReport,
          EncodingForVersion(version), readVersion);
  PrepareModel(model);
}
