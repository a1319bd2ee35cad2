/*
 * Reads the text file that pairs CAD display names with ProgIDs, one TAB-separated pair a line,
 * and looks up the name for a ProgID.
 */
#include "app/target_cad.h"

#include "platform/code_page.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

QString TargetCadListPath(const QString& settingsPath) {
  return QFileInfo(settingsPath).absolutePath() + QStringLiteral("/TargetCAD_APIVersion.txt");
}

QStringList ReadTargetCadList(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    // The mark is cut off, or it would become part of the first name.
    text = QString::fromUtf8(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    text = decoder(bytes.mid(2));
  } else {
    text = DecodeCp932(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  // A line break at the end of the file leaves one empty piece after the split; only that one is
  // dropped, and blank lines elsewhere stay.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString TargetCadNameFor(const QStringList& lines, const QString& progId) {
  const QString needle = QLatin1Char('\t') + progId;
  for (const QString& line : lines) {
    // The name is what precedes the TAB.
    const qsizetype at = line.indexOf(needle);
    if (at >= 0) return line.left(at);
  }
  return QString();
}
