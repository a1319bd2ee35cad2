#include "tools/command_line.h"

#include "browser/file_names.h"
#include "browser/opening_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// An argument that starts with a single '-' but is a name goes to the parser
// behind this mark, so that it takes it for a positional argument or a value.
// Decoded arguments never hold a lone high surrogate.
constexpr char16_t kNameMark = 0xD800;

constexpr char16_t kFirstEscape = 0xDC80;  // the byte 0x80; 0xFF is 0xDCFF

bool IsContinuation(unsigned char byte, unsigned char lowest = 0x80, unsigned char highest = 0xBF) {
  return byte >= lowest && byte <= highest;
}

// The length of the well-formed UTF-8 character at `at`; 0 when none starts
// there (a stray byte, an overlong form, a surrogate, past U+10FFFF).
qsizetype Utf8CharacterLength(const QByteArray& bytes, qsizetype at) {
  const auto byte = [&bytes](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return IsContinuation(byte(at + 1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char lowest = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char highest = lead == 0xED ? 0x9F : 0xBF;
    return IsContinuation(byte(at + 1), lowest, highest) && IsContinuation(byte(at + 2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char lowest = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char highest = lead == 0xF4 ? 0x8F : 0xBF;
    return IsContinuation(byte(at + 1), lowest, highest) && IsContinuation(byte(at + 2)) &&
                   IsContinuation(byte(at + 3))
               ? 4
               : 0;
  }
  return 0;
}

QString Unmarked(QString text) {
  if (text.startsWith(QChar(kNameMark))) text.remove(0, 1);
  return text;
}

void Print(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

}  // namespace

QString ArgumentText(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  qsizetype at = 0;
  while (at < bytes.size()) {
    const qsizetype length = Utf8CharacterLength(bytes, at);
    if (length == 0) {
      text += QChar(static_cast<char16_t>(kFirstEscape - 0x80 + static_cast<unsigned char>(bytes[at])));
      ++at;
      continue;
    }
    text += QString::fromUtf8(bytes.constData() + at, length);
    at += length;
  }
  return text;
}

QByteArray ArgumentBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;  // a pair is a character; its low half is no escaped byte
      continue;
    }
    if (unit < kFirstEscape || unit > kFirstEscape + 0x7F) continue;
    bytes += QStringView(text).mid(runStart, i - runStart).toUtf8();
    bytes += static_cast<char>(unit - kFirstEscape + 0x80);
    runStart = i + 1;
  }
  bytes += QStringView(text).mid(runStart).toUtf8();
  return bytes;
}

QString ShownArgument(const QString& text) {
  if (IsTextName(text)) return text;
  return DisplayPath(ArgumentBytes(text));
}

bool IsTextName(const QString& argument) { return IsPlainName(ArgumentBytes(argument)); }

void PrintText(std::FILE* stream, const QString& text) {
  const QByteArray bytes = ArgumentBytes(text);
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

ToolCommandLine::ToolCommandLine(const ToolUsage& usage) : usage_(usage) {
  // -h and --help only: Qt's --help-all lists options these tools do not take.
  parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help.")));
  // No -v: it was a name (a text to search for, a file) before it was an option.
  parser_.addOption(QCommandLineOption(QStringLiteral("version"), QStringLiteral("Shows the version.")));
  shortNames_ << QStringLiteral("-h");
}

void ToolCommandLine::addOption(const QCommandLineOption& option) {
  parser_.addOption(option);
  for (const QString& name : option.names()) {
    if (name.size() == 1) shortNames_ << QLatin1Char('-') + name;
  }
}

void ToolCommandLine::addPositionalArgument(const QString& name, const QString& description, const QString& syntax) {
  parser_.addPositionalArgument(name, description, syntax);
}

std::optional<int> ToolCommandLine::parse(int argc, char** argv) {
  QStringList arguments;
  arguments.reserve(argc);
  for (int i = 0; i < argc; ++i) arguments << ArgumentText(QByteArray(argv[i]));
  return parse(arguments);
}

std::optional<int> ToolCommandLine::parse(const QStringList& arguments) {
  if (!parser_.parse(markedDashNames(arguments))) {
    const QStringList unknown = parser_.unknownOptionNames();
    if (unknown.isEmpty()) return usageError(parser_.errorText());
    const QString& name = unknown.first();
    return usageError(QStringLiteral("unknown option ") + (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                      ShownArgument(name));
  }
  if (parser_.isSet(QStringLiteral("help"))) {
    Print(usage_.help == HelpStream::Stdout ? stdout : stderr, helpText());
    return 0;
  }
  if (parser_.isSet(QStringLiteral("version"))) {
    std::printf("%s %s\n", usage_.program, KORVALE_VERSION);
    return 0;
  }
  return std::nullopt;
}

QStringList ToolCommandLine::markedDashNames(const QStringList& arguments) const {
  if (usage_.dashArguments == DashArguments::AreOptions) return arguments;
  QStringList marked = arguments;
  for (qsizetype i = 1; i < marked.size(); ++i) {
    QString& argument = marked[i];
    if (argument == QLatin1String("--")) break;
    const bool singleDash = argument.size() > 1 && argument.startsWith(QLatin1Char('-')) && argument[1] != QLatin1Char('-');
    if (singleDash && !shortNames_.contains(argument)) argument.prepend(QChar(kNameMark));
  }
  return marked;
}

QString ToolCommandLine::value(const QString& name) const { return Unmarked(parser_.value(name)); }

QStringList ToolCommandLine::values(const QString& name) const {
  QStringList values = parser_.values(name);
  for (QString& value : values) value = Unmarked(value);
  return values;
}

QStringList ToolCommandLine::positionalArguments() const {
  QStringList names = parser_.positionalArguments();
  for (QString& name : names) name = Unmarked(name);
  return names;
}

int ToolCommandLine::usageError(const QString& message) const {
  std::fprintf(stderr, "%s: ", usage_.program);
  Print(stderr, message);
  std::fprintf(stderr, "\n%s\n", usage_.usageLine);
  return usage_.usageStatus;
}

QString ToolCommandLine::helpText() const {
  // Qt's own first line names no program and no options; the usage line does.
  const QString qtHelp = parser_.helpText();
  const qsizetype options = qtHelp.indexOf(QLatin1String("\nOptions:"));
  return QString::fromUtf8(usage_.usageLine) + QLatin1Char('\n') + (options < 0 ? QString() : qtHelp.mid(options));
}

ArgumentFiles::ArgumentFiles() = default;

ArgumentFiles::~ArgumentFiles() {
  // Only the links: QTemporaryDir then removes the emptied folder.
  if (aliases_) DeleteAliases(aliases_->path());
}

QString ArgumentFiles::openingPath(const QString& argument) {
  QByteArray bytes = ArgumentBytes(argument);
  if (IsPlainName(bytes)) return QFile::decodeName(bytes);
  // The link is read from its own folder: it needs the whole path.
  if (!bytes.startsWith('/')) bytes = JoinPath(QFile::encodeName(QDir::currentPath()), bytes);
  if (!aliases_) aliases_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/korvale-names-XXXXXX"));
  if (!aliases_->isValid()) return QString();
  return OpeningPath(bytes, aliases_->path());
}

DrawingConverter ToolConverter() {
  DrawingConverter converter = ChosenConverter(QString(), DefaultConverterPath());
  converter.conversionFolder = ConversionFolder();
  return converter;
}
