#pragma once

#include <QList>
#include <QString>

// A Windows-style INI file as the settings file uses it: sections in square
// brackets, key=value lines, UTF-8 text. Reading never fails (a missing file
// is empty); values are taken as written. Writing keeps every other line of
// the file: a new key goes at the end of its section, a new section at the end.
class IniFile {
public:
  explicit IniFile(QString path);

  QString readString(const QString& section, const QString& key, const QString& fallback) const;
  // A value that is not a decimal integer (after an optional sign) gives the fallback.
  int readInteger(const QString& section, const QString& key, int fallback) const;
  // Stored as an integer: 0 is false, any other number true.
  bool readBool(const QString& section, const QString& key, bool fallback) const;
  bool hasKey(const QString& section, const QString& key) const;

  void writeString(const QString& section, const QString& key, const QString& value);
  void writeInteger(const QString& section, const QString& key, int value);
  void writeBool(const QString& section, const QString& key, bool value);
  // Writes the file through a temporary file, so a failure never leaves half a file.
  bool save() const;

private:
  struct Entry {
    QString key;
    QString value;
  };
  struct Section {
    QString name;
    QList<Entry> entries;
  };
  const Entry* find(const QString& section, const QString& key) const;

  QString path_;
  QList<Section> sections_;
};
