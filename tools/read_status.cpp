/*
 * Boils the reading of a drawing down to a verdict, and the verdict down to an exit status or a
 * word. ReadStatusOf weighs the filled model, the reader's report and the section probe, which
 * looks at the file itself. NotReadText works from the open outcome instead, so it also serves
 * files that never got as far as a verdict.
 */
#include "tools/read_status.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Any record the reader took from the file; the default layer it adds by
// itself does not count.
bool HoldsRecords(const DrawingModel& m) {
  // One layer is allowed for the default, so a file that adds a single layer and nothing else
  // brings the size to 2 and counts as holding records.
  return !m.EntLineAry.empty() || !m.EntCircleAry.empty() || !m.EntArcAry.empty() || !m.EntTextAry.empty() ||
         !m.EntSolidAry.empty() || !m.EntEllipseAry.empty() || !m.EntLwpAry.empty() || !m.EntInsertAry.empty() ||
         !m.EntSplineAry.empty() || !m.FaceAry.empty() || !m.LeaderAry.empty() || !m.DimensionAry.empty() ||
         !m.EntHatchAry.empty() || !m.EntPointAry.empty() || !m.BlockAry.empty() || !m.ViewAry.empty() ||
         m.LayerAry.size() > 1;
}

}  // namespace

int ExitStatusOf(ReadStatus status) {
  switch (status) {
    case ReadStatus::Whole: return kExitRead;
    case ReadStatus::Partial: return kExitReadInPart;
    case ReadStatus::Nothing: return kExitNothingRead;
  }
  // Reached only by a value outside the enumerators, which then counts as a failure, not as
  // success.
  return kExitNothingRead;
}

QString ReadStatusName(ReadStatus status) {
  switch (status) {
    case ReadStatus::Whole: return QStringLiteral("whole");
    case ReadStatus::Partial: return QStringLiteral("partial");
    case ReadStatus::Nothing: return QStringLiteral("none");
  }
  return QStringLiteral("none");
}

QString NotReadText(const OpenedDrawing& opened) {
  switch (opened.outcome) {
    case OpenOutcome::Read: return QString();
    case OpenOutcome::NotFound:
    case OpenOutcome::NotADrawing: return QStringLiteral("no such file");
    // A FIFO or device would block the probes, or never end.
    case OpenOutcome::NotAFile: return QStringLiteral("not a regular file");
    case OpenOutcome::Unreadable: return QStringLiteral("cannot open");
    case OpenOutcome::NeedsConverter: return QStringLiteral("not a text DXF: not read");
    case OpenOutcome::ConversionFailed: return QStringLiteral("conversion failed: ") + opened.conversionFailure;
  }
  return QString();
}

bool HoldsDxfSection(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Comments (999) may come first; 64 KiB is far more than they take.
  const QByteArray head = file.read(64 * 1024);
  // Group code 0 must stand alone on its line, with SECTION alone on the next: "
  // 0\r\nSECTION\r\n" matches, "10\nSECTION" does not.
  static const QRegularExpression section(QStringLiteral("(^|\\n)[ \\t]*0[ \\t]*\\r?\\n[ \\t]*SECTION[ \\t]*(\\r|\\n|$)"));
  return section.match(QString::fromLatin1(head)).hasMatch();
}

ReadStatus ReadStatusOf(const DrawingModel& model, const QString& errorReport, bool dxfSection, bool expansionStopped) {
  const bool records = HoldsRecords(model);
  // An empty drawing with a section and no error passes on and can be Whole; the same drawing with
  // an error report is Nothing. Records found without a section still count.
  if (!records && (!dxfSection || !errorReport.isEmpty())) return ReadStatus::Nothing;
  if (!errorReport.isEmpty() || expansionStopped) return ReadStatus::Partial;
  return ReadStatus::Whole;
}
