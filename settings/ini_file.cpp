#include "settings/ini_file.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A hash of the text folded character by character as a case-blind
// comparison folds it: names SameName takes as one hash alike.
void FoldInto(std::size_t& hash, QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
      ++i;
    }
    hash = (hash ^ QChar::toCaseFolded(c)) * 1099511628211ull;
  }
}

std::size_t NameHash(QStringView section, QStringView key) {
  std::size_t hash = 14695981039346656037ull;
  FoldInto(hash, section);
  hash = (hash ^ 0x110000u) * 1099511628211ull;  // no character folds to this
  FoldInto(hash, key);
  return hash | 1;  // never 0, which marks lines without a key
}

bool IsQuoted(QStringView text) { return text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'); }

// The value of a key line: trimmed, less one pair of surrounding double quotes.
QStringView ValueOf(QStringView line) {
  const QStringView value = line.mid(line.indexOf(u'=') + 1).trimmed();
  return IsQuoted(value) ? value.mid(1, value.size() - 2) : value;
}

// Quotes a value that reading would otherwise change (surrounding spaces or
// quotes of its own), so that it reads back as it was written.
QString Stored(const QString& value) {
  if (QStringView(value).trimmed().size() != value.size() || IsQuoted(value)) return QLatin1Char('"') + value + QLatin1Char('"');
  return value;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  parse(file.readAll());
}

IniFile IniFile::FromBytes(const QByteArray& bytes) {
  IniFile ini;
  ini.parse(bytes);
  return ini;
}

void IniFile::parse(QByteArray bytes) {
  if (bytes.startsWith(kByteOrderMark)) {
    byteOrderMark_ = true;
    bytes.remove(0, kByteOrderMark.size());
  }
  if (bytes.contains("\r\n")) lineEnd_ = QStringLiteral("\r\n");
  // The lines between line feeds; a final line feed ends the last line, it
  // does not start another (an empty file is one empty line).
  const qsizetype count = bytes.count('\n') + (bytes.endsWith('\n') ? 0 : 1);
  // Keys before any section are kept but never read, as INI readers do.
  QString current;
  bool inSection = false;
  // Room for the keys a write of the settings adds, so that it does not regrow the list.
  lines_.reserve(count + 32);
  qsizetype from = 0;
  for (qsizetype i = 0; i < count; ++i) {
    qsizetype end = bytes.indexOf('\n', from);
    if (end < 0) end = bytes.size();
    qsizetype length = end - from;
    if (length > 0 && bytes[from + length - 1] == '\r') --length;
    Line line;
    line.raw = bytes.sliced(from, length);
    from = end + 1;
    line.text = QString::fromUtf8(line.raw);
    const QStringView trimmed = QStringView(line.text).trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      current = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
      inSection = true;
      line.isHeader = true;
      line.section = current;
    } else if (inSection && !trimmed.startsWith(u';') && trimmed.indexOf(u'=') > 0) {
      line.section = current;
      line.key = trimmed.left(trimmed.indexOf(u'=')).trimmed().toString();
      line.nameHash = NameHash(line.section, line.key);
    }
    lines_.push_back(std::move(line));
  }
}

qsizetype IniFile::find(const QString& section, const QString& key) const {
  const std::size_t wanted = NameHash(section, key);
  const qsizetype count = lines_.size();
  const Line* lines = lines_.constData();
  for (qsizetype i = 0; i < count; ++i) {
    const Line& line = lines[i];
    // Only key lines have a hash, and never 0.
    if (line.nameHash == wanted && SameName(line.key, key) && SameName(line.section, section)) return i;
  }
  return -1;
}

bool IniFile::hasKey(const QString& section, const QString& key) const { return find(section, key) >= 0; }

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
  const qsizetype at = find(section, key);
  if (at < 0) return fallback;
  // A carriage return inside a line (only LF ends lines here) reads as the
  // space that writing would make of it, so a value reads back as written.
  QString value = ValueOf(lines_[at].text).toString();
  value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
  const qsizetype at = find(section, key);
  if (at < 0) return fallback;
  bool ok = false;
  const int value = ValueOf(lines_[at].text).toInt(&ok, 10);
  return ok ? value : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const {
  return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  // One line per value: a line break in a value would start a new key.
  QString flat = value;
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
  const qsizetype at = find(section, key);
  if (at >= 0) {
    Line& line = lines_[at];
    line.text = line.key + QLatin1Char('=') + Stored(flat);
    line.raw = line.text.toUtf8();
    return;
  }
  Line added;
  added.section = section;
  added.key = key;
  added.nameHash = NameHash(section, key);
  added.text = key + QLatin1Char('=') + Stored(flat);
  added.raw = added.text.toUtf8();
  // After the last key of the section's first appearance, or its header.
  qsizetype insertAt = -1;
  const qsizetype count = lines_.size();
  const Line* lines = lines_.constData();
  for (qsizetype i = 0; i < count; ++i) {
    const Line& line = lines[i];
    if (line.isHeader) {
      if (insertAt >= 0) break;
      if (SameName(line.section, section)) insertAt = i + 1;
    } else if (insertAt >= 0 && !line.key.isEmpty()) {
      insertAt = i + 1;
    }
  }
  if (insertAt >= 0) {
    lines_.insert(insertAt, std::move(added));
    return;
  }
  if (!lines_.isEmpty() && !lines_.last().text.trimmed().isEmpty()) lines_.push_back({});
  Line header;
  header.isHeader = true;
  header.section = section;
  header.text = QLatin1Char('[') + section + QLatin1Char(']');
  header.raw = header.text.toUtf8();
  lines_.push_back(std::move(header));
  lines_.push_back(std::move(added));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
  writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
  writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::toBytes() const {
  const QByteArray lineEnd = lineEnd_.toLatin1();
  QByteArray bytes;
  if (byteOrderMark_) bytes += kByteOrderMark;
  for (const Line& line : lines_) bytes += line.raw + lineEnd;
  return bytes;
}

bool IniFile::save() const {
  if (path_.isEmpty()) return false;
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(toBytes());
  return file.commit();
}
