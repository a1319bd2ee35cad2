// Any bytes as a DXF file: the reader, the probes and the preparation for
// display must neither crash nor hang, whatever they make of it.
#include "model/dxf_reader.h"
#include "model/header_probes.h"
#include "render/decomposition.h"

#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QTemporaryFile file;
  if (!file.open()) return 0;
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.flush();
  const QString path = file.fileName();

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
  return 0;
}
