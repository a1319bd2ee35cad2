/*
 * Works out, for one drawing, which file-list cells a batch scan fills. Both scans branch on the
 * kind, hand the file to a header probe and set a cell only when the probe succeeds, so a failed
 * read returns unset cells.
 */
#include "browser/batch_scan.h"

#include "model/header_probes.h"
#include "model/jww_reader.h"
#include "model/version_labels.h"

BatchCells VersionScanCells(const QString& path, DrawingKind kind) {
  BatchCells cells;
  if (kind == DrawingKind::Jww) {
    const JwwRead probe = ProbeJww(path);
    if (probe.read) cells.version = probe.versionCell();
    return cells;
  }
  QString signature;
  if (!ReadSignature(path, signature)) return cells;
  // The signature outranks the name: a file of another kind without "AC1" falls through to the
  // text probe below and can still get a DXF version, with its status left unset.
  if (signature.size() == 6 && signature.startsWith(QLatin1String("AC1"))) {
    QString label;
    if (kind != DrawingKind::Dxf) {
      DwgVersionLabel(signature, label);
      cells.version = label + QStringLiteral(" DWG");
      cells.status = QStringLiteral("DWG");
    } else {
      // A DXF name on a binary file.
      DxfVersionLabel(signature, label);
      cells.version = label + QStringLiteral(" DXF");
      cells.status = QStringLiteral("BinaryDXF");
    }
    return cells;
  }
  QString version;
  if (ProbeAcadVer(path, version)) {
    QString label;
    DxfVersionLabel(version, label);
    cells.version = label + QStringLiteral(" DXF");
  }
  return cells;
}

BatchCells CodePageScanCells(const QString& path, DrawingKind kind) {
  BatchCells cells;
  if (kind == DrawingKind::Jww) {
    const JwwRead probe = ProbeJww(path);
    if (probe.read) cells.codePage = probe.codePage();
    return cells;
  }
  if (kind != DrawingKind::Dxf) return cells;
  QString codePage;
  if (ProbeDwgCodePage(path, codePage)) cells.codePage = codePage;
  return cells;
}

// Integer division gives 0 below 50 files; then each file is a step, so the step is never 0 as a
// divisor. 100 files give {50, 2}, 49 give {49, 1}.
ProgressSteps ProgressStepsFor(int fileCount) {
  const int step = fileCount / 50;
  if (step > 0) return {50, step};
  return {fileCount, 1};
}

QString VersionScanText() { return QStringLiteral("バージョン取得中 ... "); }
QString CodePageScanText() { return QStringLiteral("DWGCODEPAGE 取得中 ... "); }
