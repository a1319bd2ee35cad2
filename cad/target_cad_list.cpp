#include "cad/target_cad_list.h"

#include "platform/code_page.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

QString TargetCadListPath(const QString& settingsPath) {
  return QFileInfo(settingsPath).absolutePath() + QStringLiteral("/TargetCAD_APIVersion.txt");
}

TargetCadList ParseTargetCadList(const QByteArray& bytes) {
  TargetCadList list;
  list.exists = true;
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    list.encoding = ListFileEncoding::Utf8Bom;
    // Only the first mark says how the file is written: a second one is the
    // first line's own character, read and written back as it is.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    text = decoder(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    const bool little = bytes.startsWith("\xFF\xFE");
    list.encoding = little ? ListFileEncoding::Utf16LE : ListFileEncoding::Utf16BE;
    QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::ConvertInitialBom);
    text = decoder(bytes.mid(2));
  } else {
    text = DecodeCp932(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  // Lines end at CR LF, a lone LF or a lone CR, as text readers take them.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  list.lines = text.split(QLatin1Char('\n'));
  if (!list.lines.isEmpty() && list.lines.last().isEmpty()) list.lines.removeLast();
  return list;
}

TargetCadList ReadTargetCadList(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ParseTargetCadList(file.readAll());
}

QByteArray EncodeTargetCadList(const QStringList& lines, ListFileEncoding encoding) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  switch (encoding) {
    case ListFileEncoding::AnsiCodePage: return EncodeCp932(text);
    case ListFileEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case ListFileEncoding::Utf16LE: {
      QStringEncoder encoder(QStringConverter::Utf16LE);
      return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
    }
    case ListFileEncoding::Utf16BE: {
      QStringEncoder encoder(QStringConverter::Utf16BE);
      return QByteArray("\xFE\xFF") + QByteArray(encoder(text));
    }
  }
  return QByteArray();
}

bool WriteTargetCadList(const QString& path, const QStringList& lines, ListFileEncoding encoding, QString& error) {
  const QByteArray bytes = EncodeTargetCadList(lines, encoding);
  // Written whole or not at all: a failed save keeps the list that was there.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

int TargetCadRowFor(const QStringList& lines, const QString& progId) {
  const QString needle = QLatin1Char('\t') + progId;
  for (int row = 0; row < lines.size(); ++row) {
    if (lines[row].contains(needle)) return row;
  }
  return -1;
}

QString TargetCadNameFor(const QStringList& lines, const QString& progId) {
  const int row = TargetCadRowFor(lines, progId);
  if (row < 0) return QString();
  const QString& line = lines[row];
  return line.left(line.indexOf(QLatin1Char('\t') + progId));
}

TargetCadEntry SplitTargetCadRow(const QString& row) {
  const qsizetype tab = row.indexOf(QLatin1Char('\t'));
  if (tab < 0) return {QString(), row};
  return {row.left(tab), row.mid(tab + 1)};
}

QString JoinTargetCadRow(const QString& name, const QString& progId) {
  return name + QLatin1Char('\t') + progId;
}

bool TargetCadRowLess(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

int SortedInsertIndex(const QStringList& sortedRows, const QString& row) {
  return int(std::upper_bound(sortedRows.begin(), sortedRows.end(), row, TargetCadRowLess) - sortedRows.begin());
}

int RowAfterDelete(int deleted, int countBefore) {
  const int countAfter = countBefore - 1;
  if (countAfter <= 0) return -1;
  return std::min(deleted, countAfter - 1);
}
