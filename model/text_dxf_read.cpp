/*
 * Runs the steps of a text DXF read in their fixed order: the version is probed first because the
 * choice of encoding depends on it.
 */
#include "model/text_dxf_read.h"

#include "model/dxf_reader.h"
#include "model/header_probes.h"

TextDxfRead ReadTextDxf(DrawingModel& model, const QString& path, MessageBoxes& messages,
                        const TextDxfReadOptions& options) {
  TextDxfRead outcome;
  // Returning here leaves the model untouched.
  if (!ProbeAcadVer(path, outcome.version)) return outcome;
  outcome.encoding = options.encoding ? EncodingChoice{*options.encoding, QString()}
                                      : ChooseTextEncoding(path, outcome.version);
  ReadDxf(model, path, options.progress, messages, options.parent, outcome.errorReport, outcome.encoding.encoding,
          outcome.readVersion);
  // Set even when the reader left an error report.
  outcome.read = true;
  return outcome;
}
