/*
 * Reads a Jw_cad drawing into the model, or only its first bytes for a quick look at version and
 * text encoding. ReadJww loads the file and hands it to ReadJwwBytes, which takes the header,
 * finds the figure list, reads figures and then block definitions, and completes the model with
 * finish(). A stop on the way ends the reading but keeps the records read so far, so a result can
 * have both `read` and an error report set.
 */
#include "model/jww_reader.h"

#include "model/array_growth.h"
#include "model/jww_archive.h"
#include "model/header_probes.h"
#include "model/jww_figures.h"
#include "model/layer_colour.h"
#include "platform/regular_file.h"

#include <QFile>
#include <new>
#include <optional>

// The remainder is padded to two digits: 351 gives "JWW 3.51" and 402 gives "JWW 4.02".
QString JwwRead::versionCell() const {
  return QStringLiteral("JWW %1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
}

QString JwwRead::codePage() const { return utf16 ? QStringLiteral("UTF-16") : QStringLiteral("CP932"); }

namespace {

// Where the figure list starts: a count, then (unless it is empty) the first
// figure's class, which is new there ("CData..." after 0xFFFF and a schema).
bool LooksLikeFigureList(const QByteArray& bytes, qint64 at) {
  if (at + 2 > bytes.size()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const int count = p[at] | (p[at + 1] << 8);
  if (count == 0) return true;
  // A count word of 0xFFFF means the real count follows in four more bytes, so the tag comes after
  // six bytes instead of two.
  const qint64 tag = count == 0xFFFF ? at + 6 : at + 2;
  if (tag + 11 > bytes.size()) return false;
  if (p[tag] != 0xFF || p[tag + 1] != 0xFF) return false;
  const int length = p[tag + 4] | (p[tag + 5] << 8);
  return length >= 6 && length <= 32 && bytes.mid(tag + 6, 5) == "CData";
}

// Versions after the ones described add settings at the header's end: the
// figure list is then looked for where its first class is named.
void FindFigureList(JwwArchive& archive) {
  const QByteArray& bytes = archive.bytes();
  // A list at the current position wins without a search. If the search finds none either, the
  // archive stays where it is and reading goes on from there.
  if (LooksLikeFigureList(bytes, archive.position())) return;
  const qsizetype name = bytes.indexOf("CData", archive.position());
  for (qsizetype at = name; at >= 0; at = bytes.indexOf("CData", at + 1)) {
    for (const qint64 start : {qint64(at) - 8, qint64(at) - 12}) {
      if (start >= archive.position() && LooksLikeFigureList(bytes, start)) {
        archive.seek(start);
        return;
      }
    }
  }
}

}  // namespace

JwwRead ReadJwwBytes(DrawingModel& model, const QByteArray& bytes) {
  JwwRead outcome;
  // Checked before the model is cleared, so bytes of another format leave the open drawing as it
  // was.
  if (!StartsAsJww(bytes)) {
    outcome.errorReport = QStringLiteral("error");
    return outcome;
  }
  ClearDrawingModel(model);
  outcome.read = true;
  JwwArchive archive(bytes);
  JwwHeader header;
  // Declared outside the try so that finish() can still run after a stop. It stays empty if the
  // header itself could not be read. It keeps references to the archive and the header, which must
  // outlive it.
  std::optional<JwwFigureReader> figures;
  try {
    header = ReadJwwHeader(archive);
    outcome.version = header.version;
    figures.emplace(archive, header, model);
    FindFigureList(archive);
    figures->readFigureList();
    figures->readBlockDefinitions();
  } catch (const JwwStop& stop) {
    // The report is offset and part, such as "1234:CDataSen" for a stop within a line.
    outcome.stoppedAt = stop.offset;
    outcome.errorReport = QString::number(stop.offset) + QLatin1Char(':') + stop.part;
  } catch (const std::bad_alloc&) {
    outcome.stoppedAt = archive.position();
    outcome.errorReport = QString::number(archive.position()) + QStringLiteral(":memory");
  }
  // A stop inside the header leaves the version at 0, so it is taken again from right after the
  // signature. The size check matters because this read is outside the try.
  if (outcome.version == 0 && bytes.size() >= kJwwSignatureLength + 4) {
    JwwArchive start(bytes);
    start.skip(kJwwSignatureLength);
    outcome.version = start.dword();
  }
  if (figures) figures->finish();
  if (model.LayerAry.empty()) AppendDefaultLayer(model, kLayerZero);
  outcome.utf16 = archive.sawUtf16();
  model.InsUnits = 4;
  model.DwgCodePage = outcome.codePage();
  return outcome;
}

JwwRead ProbeJww(const QString& path) {
  JwwRead probe;
  // The signature, the version, and the memo's length: FF FE FF before a UTF-16 one.
  constexpr qsizetype kProbeLength = kJwwSignatureLength + 4 + 3;
  QByteArray start;
  if (!ReadFirstBytes(path, kProbeLength, start)) return probe;
  if (start.size() < kJwwSignatureLength + 4 || !StartsAsJww(start)) return probe;
  JwwArchive archive(start);
  archive.skip(kJwwSignatureLength);
  probe.version = archive.dword();
  // With fewer than three bytes after the version, mid() returns a shorter array and the
  // comparison is simply false.
  probe.utf16 = start.mid(kJwwSignatureLength + 4) == QByteArray("\xFF\xFE\xFF");
  probe.read = true;
  return probe;
}

// A file that cannot be loaded gives "busy" and leaves the model untouched.
JwwRead ReadJww(DrawingModel& model, const QString& path) {
  QByteArray bytes;
  if (!ReadRegularFile(QFile::encodeName(path), kMaxJwwFileSize, bytes)) {
    JwwRead outcome;
    outcome.errorReport = QStringLiteral("busy");
    return outcome;
  }
  return ReadJwwBytes(model, bytes);
}
