/*
 * Reads one drawing and reports on it as a JSON object, which can then be turned into a single
 * text line and an exit status. InspectDrawing fills the object; InfoExitStatus and FormatInfoLine
 * work from that object alone, so the key strings tie the three together. A file that could not be
 * read leaves early with a kind and an error but no counts. Preparation is optional and comes
 * last, after the model has been counted as read.
 */
#include "tools/info_report.h"

#include "model/header_probes.h"
#include "model/open_drawing.h"
#include "model/version_labels.h"
#include "render/decomposition.h"
#include "tools/read_status.h"

#include <QElapsedTimer>
#include <QJsonArray>

namespace {

// The thirteen summary counts of a read drawing, in the order users see them.
QJsonObject SummaryCounts(const DrawingModel& m) {
  // One integer type for QJsonValue, whatever size type the container has; FormatInfoLine reads it
  // back with toInteger.
  const auto n = [](const auto& array) { return static_cast<qint64>(array.size()); };
  QJsonObject counts;
  counts[QStringLiteral("Layer")] = n(m.LayerAry);
  counts[QStringLiteral("Line")] = n(m.EntLineAry);
  counts[QStringLiteral("Polyline")] = n(m.EntLwpAry);
  counts[QStringLiteral("Circle")] = n(m.EntCircleAry);
  counts[QStringLiteral("Arc")] = n(m.EntArcAry);
  counts[QStringLiteral("Text")] = n(m.EntTextAry);
  counts[QStringLiteral("Insert")] = n(m.EntInsertAry);
  counts[QStringLiteral("3DFace")] = n(m.FaceAry);
  counts[QStringLiteral("Ellipse")] = n(m.EntEllipseAry);
  counts[QStringLiteral("Block")] = n(m.BlockAry);
  counts[QStringLiteral("View")] = n(m.ViewAry);
  counts[QStringLiteral("Dimension")] = n(m.DimensionAry);
  counts[QStringLiteral("Leader")] = n(m.LeaderAry);
  return counts;
}

// QJsonObject keeps its keys sorted, not in the order they were added, so the text line takes its
// order from here. The names must match the keys of SummaryCounts: one that is missing here is
// silently left out of the line.
const char* const kCountOrder[] = {"Layer",   "Line",   "Polyline", "Circle",   "Arc",
                                   "Text",    "Insert", "3DFace",   "Ellipse",  "Block",
                                   "View",    "Dimension", "Leader"};

QJsonArray PointXY(const TAcadPoint& p) {
  return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// Counts the arrays again once PrepareModel has run on the model, so these figures can differ from
// the summary counts. The expansionStopped key exists only when the hook fired; InspectDrawing
// reads its absence as false.
QJsonObject PrepareAndReport(DrawingModel& model) {
  QElapsedTimer timer;
  timer.start();
  bool expansionStopped = false;
  PrepareHooks hooks;
  hooks.expansionStopped = [&expansionStopped] { expansionStopped = true; };
  const WorldBox extents = PrepareModel(model, hooks);
  // Taken straight after PrepareModel, so building the report is not timed; 2,500,000 ns gives
  // 2.5.
  const double prepareMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  QJsonObject prepared;
  if (expansionStopped) prepared[QStringLiteral("expansionStopped")] = true;
  prepared[QStringLiteral("lines")] = static_cast<qint64>(model.EntLineAry.size());
  prepared[QStringLiteral("circles")] = static_cast<qint64>(model.EntCircleAry.size());
  prepared[QStringLiteral("arcs")] = static_cast<qint64>(model.EntArcAry.size());
  prepared[QStringLiteral("texts")] = static_cast<qint64>(model.EntTextAry.size());
  prepared[QStringLiteral("extMin")] = PointXY(extents.min);
  prepared[QStringLiteral("extMax")] = PointXY(extents.max);
  prepared[QStringLiteral("prepareMs")] = prepareMs;
  return prepared;
}

// What korvale-info calls a file it read nothing of.
QString NotReadKind(const OpenedDrawing& opened) {
  switch (opened.outcome) {
    case OpenOutcome::Read: return QString();
    case OpenOutcome::NotFound:
    case OpenOutcome::NotADrawing: return QStringLiteral("missing");
    case OpenOutcome::NotAFile:
    case OpenOutcome::Unreadable: return QStringLiteral("unreadable");
    case OpenOutcome::NeedsConverter:
    case OpenOutcome::ConversionFailed:
      return opened.kind == DrawingKind::Dwg ? QStringLiteral("dwg") : QStringLiteral("binary-dxf");
  }
  return QString();
}

// The backslash goes first: after the quotes, it would double the backslashes just added for them,
// and a"b would come out as a\\"b instead of a\"b. Escaped line breaks keep the report on one
// line.
QString Quoted(const QString& value) {
  QString text = value;
  text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  text.replace(QLatin1Char('"'), QLatin1String("\\\""));
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QJsonObject InspectDrawing(const QString& path, MessageBoxes& messages, Preparation preparation,
                           const DrawingConverter& converter) {
  QJsonObject info;
  info[QStringLiteral("file")] = path;
  // Stands for the early return below; a drawing that was read gets its real status at the end.
  info[QStringLiteral("read")] = ReadStatusName(ReadStatus::Nothing);
  DrawingModel model;
  QElapsedTimer timer;
  OpenDrawingOptions opening;
  // The clock starts when OpenDrawing calls this hook, so its work before that point is not part
  // of readMs.
  opening.reading = [&timer] { timer.start(); };
  opening.converter = converter;
  const OpenedDrawing opened = OpenDrawing(model, path, DrawingUse::Tool, messages, opening);
  // Only these outcomes put a signature in the report.
  const bool looked = opened.outcome == OpenOutcome::Read || opened.outcome == OpenOutcome::NeedsConverter ||
                      opened.outcome == OpenOutcome::ConversionFailed;
  if (looked) info[QStringLiteral("signature")] = opened.signature;
  if (opened.outcome != OpenOutcome::Read) {
    info[QStringLiteral("kind")] = NotReadKind(opened);
    if (looked && opened.kind == DrawingKind::Dwg) {
      info[QStringLiteral("version")] = opened.signature;
      info[QStringLiteral("versionLabel")] = opened.versionLabel;
    }
    info[QStringLiteral("error")] = NotReadText(opened);
    return info;
  }
  const double readMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  const TextDxfRead& read = opened.read;
  const bool jww = opened.kind == DrawingKind::Jww;
  const bool dwg = opened.kind == DrawingKind::Dwg;
  info[QStringLiteral("kind")] = jww ? QStringLiteral("jww") : dwg ? QStringLiteral("dwg") : QStringLiteral("dxf");
  if (opened.converted) info[QStringLiteral("converted")] = true;
  // A copy, because a message may be filled in below while the reader's own report stays as it is.
  QString errorReport = read.errorReport;
  const QString& readVersion = read.readVersion;
  // For a JWW the || stops before HoldsDxfSection, so the path is not searched for a section. The
  // substitute message comes after this call and so has no part in the status.
  ReadStatus status = ReadStatusOf(model, errorReport, jww || HoldsDxfSection(path), false);
  if (status == ReadStatus::Nothing && errorReport.isEmpty()) errorReport = QStringLiteral("not a DXF: nothing read");

  QString label = opened.versionLabel;
  if (!jww) DxfVersionLabel(readVersion, label);
  // A JWW version is its label without the first four characters; a label of four or fewer gives
  // an empty version.
  info[QStringLiteral("version")] = jww ? opened.versionLabel.mid(4) : readVersion;
  info[QStringLiteral("versionLabel")] = label;
  info[QStringLiteral("dwgCodePage")] = model.DwgCodePage;
  info[QStringLiteral("error")] = errorReport;
  info[QStringLiteral("counts")] = SummaryCounts(model);
  QJsonArray layers;
  for (const TLayer& layer : model.LayerAry) layers.append(layer.Name);
  info[QStringLiteral("layers")] = layers;
  QJsonArray texts;
  for (const TTextBlk& text : model.EntTextAry) texts.append(text.str);
  info[QStringLiteral("texts")] = texts;
  info[QStringLiteral("readMs")] = readMs;
  // Runs after the counts, layers and texts were collected, so those describe the drawing as read.
  // With nothing read there is nothing to prepare, and the prepared key stays away.
  if (preparation == Preparation::Prepared && status != ReadStatus::Nothing) {
    const QJsonObject prepared = PrepareAndReport(model);
    // Can only lower Whole to Partial or leave Partial, since Nothing does not get this far.
    if (prepared.value(QStringLiteral("expansionStopped")).toBool()) status = ReadStatus::Partial;
    info[QStringLiteral("prepared")] = prepared;
  }
  info[QStringLiteral("read")] = ReadStatusName(status);
  return info;
}

// Goes back from the name to the status, using ReadStatusName on both sides so that the spelling
// lives in one place. A missing or unknown name counts as nothing read.
int InfoExitStatus(const QJsonObject& info) {
  const QString read = info.value(QStringLiteral("read")).toString();
  if (read == ReadStatusName(ReadStatus::Whole)) return ExitStatusOf(ReadStatus::Whole);
  if (read == ReadStatusName(ReadStatus::Partial)) return ExitStatusOf(ReadStatus::Partial);
  return ExitStatusOf(ReadStatus::Nothing);
}

// Writes key=value parts joined by spaces, in a fixed order. The layer names, the text list and
// the converted flag stay in the JSON only.
QString FormatInfoLine(const QJsonObject& info) {
  QStringList parts;
  const auto add = [&](const char* key) {
    const QJsonValue value = info.value(QLatin1String(key));
    // Skips a key that is absent, not one that is empty: a clean read still prints error="". A
    // number gets one decimal, so 12.34 becomes 12.3.
    if (value.isUndefined()) return;
    parts << QLatin1String(key) + QLatin1Char('=') +
                 (value.isDouble() ? QString::number(value.toDouble(), 'f', 1) : Quoted(value.toString()));
  };
  for (const char* key : {"file", "kind", "read", "signature", "version", "versionLabel", "dwgCodePage", "error"}) {
    add(key);
  }
  const QJsonObject counts = info.value(QStringLiteral("counts")).toObject();
  for (const char* key : kCountOrder) {
    if (counts.contains(QLatin1String(key))) {
      // Not through add, which would print a count of 3 as 3.0.
      parts << QLatin1String(key) + QLatin1Char('=') +
                   QString::number(counts.value(QLatin1String(key)).toInteger());
    }
  }
  add("readMs");
  const QJsonObject prepared = info.value(QStringLiteral("prepared")).toObject();
  // An absent key yields an empty object, so an unprepared drawing ends its line at readMs.
  if (!prepared.isEmpty()) {
    for (const char* key : {"lines", "circles", "arcs", "texts"}) {
      parts << QStringLiteral("prepared.") + QLatin1String(key) + QLatin1Char('=') +
                   QString::number(prepared.value(QLatin1String(key)).toInteger());
    }
    for (const char* key : {"extMin", "extMax"}) {
      const QJsonArray point = prepared.value(QLatin1String(key)).toArray();
      // Twelve significant digits keep large coordinates readable: 1234567.5 stays as it is, where
      // the default six would give 1.23457e+06.
      parts << QStringLiteral("prepared.") + QLatin1String(key) + QLatin1Char('=') +
                   QString::number(point.at(0).toDouble(), 'g', 12) + QLatin1Char(',') +
                   QString::number(point.at(1).toDouble(), 'g', 12);
    }
    parts << QStringLiteral("prepared.prepareMs=") + QString::number(prepared.value(QStringLiteral("prepareMs")).toDouble(), 'f', 1);
  }
  return parts.join(QLatin1Char(' '));
}
