/*
 * Holds an INI file as an ordered list of sections and entries that reads and writes work on. The
 * constructor loads the file once, and changes reach the disk when save() is called. Section and
 * key names are compared without regard to case. Comments and lines that are not key=value are not
 * kept, so a saved file no longer has them.
 */
#include "app/ini_file.h"

#include <QFile>
#include <QSaveFile>

IniFile::IniFile(QString path) : path_(std::move(path)) {
  QFile file(path_);
  // A file that cannot be opened leaves the list empty, and reads then give their fallbacks.
  if (!file.open(QIODevice::ReadOnly)) return;
  // Keys before any section are ignored, as INI readers do.
  Section* current = nullptr;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (QString line : lines) {
    // This also takes off the carriage return of CRLF files.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      current = nullptr;
      for (Section& section : sections_) {
        // A section header that comes again continues the earlier section.
        if (section.name.compare(name, Qt::CaseInsensitive) == 0) current = &section;
      }
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // The first equals sign divides the line, so "a=b=c" gives key a and value "b=c". A line
    // starting with "=" has no key and is skipped.
    if (!current || equals <= 0) continue;
    current->entries.push_back({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
  }
}

const IniFile::Entry* IniFile::find(const QString& section, const QString& key) const {
  for (const Section& s : sections_) {
    if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
    for (const Entry& entry : s.entries) {
      // The first match wins if a key is repeated.
      if (entry.key.compare(key, Qt::CaseInsensitive) == 0) return &entry;
    }
  }
  return nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const { return find(section, key) != nullptr; }

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
  const Entry* entry = find(section, key);
  return entry ? entry->value : fallback;
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
  const Entry* entry = find(section, key);
  if (!entry) return fallback;
  bool ok = false;
  const int value = entry->value.toInt(&ok, 10);
  // The whole value must be a decimal number: "12px" gives the fallback, not 12.
  return ok ? value : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const {
  // Goes through the integer, so 2 is true while the word "true" gives the fallback.
  return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  // One line per value: a line break in a value would start a new key.
  QString flat = value;
  flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
  flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
  Section* target = nullptr;
  for (Section& s : sections_) {
    if (s.name.compare(section, Qt::CaseInsensitive) == 0) target = &s;
  }
  if (!target) {
    sections_.push_back({section, {}});
    target = &sections_.back();
  }
  for (Entry& entry : target->entries) {
    if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
      // Changes the same entry that find() would return, and keeps its place and spelling.
      entry.value = flat;
      return;
    }
  }
  target->entries.push_back({key, flat});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
  writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
  writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::save() const {
  QString text;
  for (const Section& section : sections_) {
    text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
    for (const Entry& entry : section.entries) text += entry.key + QLatin1Char('=') + entry.value + QLatin1Char('\n');
    text += QLatin1Char('\n');
  }
  // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed write
  // leaves the old file whole and returns false.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return file.commit();
}
