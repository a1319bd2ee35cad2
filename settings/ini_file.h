#pragma once

#include <cstddef>

#include <QByteArray>
#include <QList>
#include <QString>

// A Windows-style INI file as the settings file uses it: sections in square
// brackets, key=value lines, UTF-8 text. Reading never fails (a missing file
// is empty); a value loses one pair of surrounding double quotes, as Windows
// reads it. Writing changes only the lines of the keys written: comments,
// blank lines, keys before the first section and lines without "=" stay as
// they were; a new key goes after the last key of its section, a new section
// at the end.
class IniFile {
public:
  explicit IniFile(QString path);
  // The file's content already in memory; save() then has no file to write.
  static IniFile FromBytes(const QByteArray& bytes);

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
  // The file's content as save() writes it.
  QByteArray toBytes() const;

private:
  // One line of the file as it was read (or written), with what it means.
  struct Line {
    QByteArray raw;   // the bytes as they stand in the file, without the line end
    QString text;
    QString section;  // the section a key line belongs to, or a header's name
    QString key;      // empty unless this is a key line inside a section
    bool isHeader = false;
    // NameHash of a key line's section and key, 0 for other lines: lookups
    // compare names only where it matches.
    std::size_t nameHash = 0;
  };
  IniFile() = default;
  void parse(QByteArray bytes);
  // The index of the key's line, or -1.
  qsizetype find(const QString& section, const QString& key) const;

  QString path_;
  QList<Line> lines_;
  bool byteOrderMark_ = false;
  QString lineEnd_ = QStringLiteral("\n");
};
