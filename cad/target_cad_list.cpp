#include "cad/target_cad_list.h"

#include "platform/code_page.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A list of CAD programs is a few lines; a file far bigger is no such list.
constexpr qint64 kMostListBytes = qint64(1) << 20;

bool HasMultiByteUtf8(const QByteArray& bytes) {
  const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const bool ascii = std::all_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return !ascii && IsWellFormedUtf8(view);
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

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
  } else if (HasMultiByteUtf8(bytes)) {
    // What editors on Linux write: UTF-8 without a mark. Code page 932 text is
    // seldom well-formed UTF-8, as the drawings' encoding guess also relies on.
    list.encoding = ListFileEncoding::Utf8;
    text = DecodeUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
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
  // Never left waiting on a FIFO or a device that stands under the name.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    TargetCadList unreadable;
    unreadable.exists = true;
    unreadable.error = SystemReason(errno);
    return unreadable;
  }
  TargetCadList unreadable;
  unreadable.exists = true;
  QByteArray bytes;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    unreadable.error = SystemReason(errno);
  } else if (!S_ISREG(info.st_mode)) {
    unreadable.error = QStringLiteral("通常のファイルではありません");
  } else {
    // Read to the end whatever the size said, but never past the limit.
    char piece[65536];
    for (;;) {
      const ssize_t got = ::read(fd, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        unreadable.error = SystemReason(errno);
        break;
      }
      if (got == 0) break;
      if (bytes.size() + got > kMostListBytes) {
        unreadable.error = QStringLiteral("ファイルが大きすぎます");
        break;
      }
      bytes.append(piece, got);
    }
  }
  ::close(fd);
  if (!unreadable.error.isEmpty()) return unreadable;
  return ParseTargetCadList(bytes);
}

namespace {

QByteArray EncodedAsItStands(const QString& text, ListFileEncoding encoding) {
  switch (encoding) {
    case ListFileEncoding::AnsiCodePage: return EncodeCp932(text);
    case ListFileEncoding::Utf8: return text.toUtf8();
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

}  // namespace

std::optional<QByteArray> EncodeTargetCadList(const QStringList& lines, ListFileEncoding encoding) {
  QString text;
  for (const QString& line : lines) {
    // U+FFFD stands for bytes that could not be read: writing it would lose them for good.
    if (line.contains(QChar::ReplacementCharacter)) return std::nullopt;
    text += line + QStringLiteral("\r\n");
  }
  const QByteArray bytes = EncodedAsItStands(text, encoding);
  // Written only when it reads back as it is: no "?" for a character the
  // code page lacks, no line break inside a line, no code page 932 text that
  // would pass for UTF-8. (UTF-8 without a mark that is plain ASCII reads back
  // as the code page: the same lines.)
  if (ParseTargetCadList(bytes).lines != lines) return std::nullopt;
  return bytes;
}

QString ListFileEncodingName(ListFileEncoding encoding) {
  switch (encoding) {
    case ListFileEncoding::AnsiCodePage: return QStringLiteral("Shift-JIS");
    case ListFileEncoding::Utf8: return QStringLiteral("UTF-8");
    case ListFileEncoding::Utf8Bom: return QStringLiteral("UTF-8 (BOM)");
    case ListFileEncoding::Utf16LE: return QStringLiteral("UTF-16 LE");
    case ListFileEncoding::Utf16BE: return QStringLiteral("UTF-16 BE");
  }
  return QString();
}

bool WriteTargetCadList(const QString& path, const QStringList& lines, ListFileEncoding encoding, QString& error) {
  const std::optional<QByteArray> encoded = EncodeTargetCadList(lines, encoding);
  if (!encoded) {
    const bool unread = std::any_of(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.contains(QChar::ReplacementCharacter); });
    error = unread ? QStringLiteral("読み取れなかった文字を含む行があります")
                   : ListFileEncodingName(encoding) + QStringLiteral(" で書けない文字があります");
    return false;
  }
  const QByteArray& bytes = *encoded;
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
