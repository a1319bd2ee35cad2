#pragma once

#include "model/open_drawing.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

class QTemporaryDir;

// Linux hands a program its arguments as bytes, and a file name need not be
// UTF-8 (archives from Japanese Windows unpack with code page 932 names).
// Qt decodes arguments with U+FFFD for such bytes, which no longer names the
// file, so the tools read argv themselves: UTF-8 as it is, and each byte that
// is not part of a UTF-8 character as the lone surrogate U+DC80 + byte, which
// no UTF-8 text holds. The bytes come back exactly.
QString ArgumentText(const QByteArray& bytes);
QByteArray ArgumentBytes(const QString& text);

// The argument as a person reads it: a name that is not UTF-8 decoded as
// code page 932, name by name.
QString ShownArgument(const QString& text);

// What a tool made of an argument that starts with a single '-' and is no
// option of its own: an option (and so an error), or a name ("-5" to search
// for, a file called "-a.dxf").
enum class DashArguments { AreOptions, AreNames };

enum class HelpStream { Stdout, Stderr };

struct ToolUsage {
  const char* program = "";    // "korvale-find", the prefix of its messages
  const char* usageLine = "";  // "usage: korvale-find [--recursive] ... TEXT FOLDER"
  int usageStatus = 2;         // the exit status of a wrong command line
  DashArguments dashArguments = DashArguments::AreNames;
  HelpStream help = HelpStream::Stdout;
};

// One tool's options on QCommandLineParser, with -h/--help and --version,
// and its usage line and exit status for a wrong command line.
class ToolCommandLine {
public:
  explicit ToolCommandLine(const ToolUsage& usage);

  void addOption(const QCommandLineOption& option);
  void addPositionalArgument(const QString& name, const QString& description, const QString& syntax = QString());

  // Parses argv (after the application took its own options). Nothing when
  // the tool goes on; otherwise the status to exit with: 0 after --help or
  // --version (written to their stream), the usage status after a wrong
  // command line (its message and the usage line on stderr).
  std::optional<int> parse(int argc, char** argv);
  // The same for arguments in the form ArgumentText gives, the program first.
  std::optional<int> parse(const QStringList& arguments);

  bool isSet(const QString& name) const { return parser_.isSet(name); }
  // The last value given (bytes kept, see ArgumentBytes).
  QString value(const QString& name) const;
  QStringList values(const QString& name) const;
  QStringList positionalArguments() const;

  // "program: message" and the usage line on stderr; the usage status.
  int usageError(const QString& message) const;
  QString helpText() const;

private:
  QStringList markedDashNames(const QStringList& arguments) const;

  ToolUsage usage_;
  QCommandLineParser parser_;
  QStringList shortNames_;  // "-h" and any single-letter options of the tool
};

// The library functions take file names as text. A name that is not UTF-8
// is reached through a link with a readable name (its extension intact) in
// a private temporary folder, which goes when this goes.
class ArgumentFiles {
public:
  ArgumentFiles();
  ~ArgumentFiles();
  ArgumentFiles(const ArgumentFiles&) = delete;
  ArgumentFiles& operator=(const ArgumentFiles&) = delete;

  // A text path that opens the file (or folder) the argument names; empty
  // when no link could be made.
  QString openingPath(const QString& argument);

private:
  std::unique_ptr<QTemporaryDir> aliases_;
};

// Whether Qt's own file functions reach the file by the argument's text.
bool IsTextName(const QString& argument);

// Text written to a stream as UTF-8, a name that is not UTF-8 as its bytes.
void PrintText(std::FILE* stream, const QString& text);

// The converter korvale-info and korvale-render run for a DWG: Korvale's own
// (korvale-dwg2dxf), writing into Korvale's conversion folder, where an
// earlier conversion of the same drawing is used again.
DrawingConverter ToolConverter();
