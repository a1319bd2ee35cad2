/*
 * Runs an external converter as a child process and keeps its output in one subfolder per drawing,
 * keyed by path and file state. ConvertIntoFolder works out key and target path, then starts
 * DwgToDxf when the target is absent. The mere presence of that DXF counts as a finished
 * conversion, so DwgToDxf deletes output after a started run that fails. DeleteTempDxf recognises
 * the subfolders by the shape of the same key, so key format and cleanup must change together.
 */
#include "model/converter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kKeyLength = 40;  // hex digits of a SHA-1

// A folder without its trailing separator, except the root itself.
QString WithoutTrailingSeparator(const QString& folder) {
  // cleanPath also resolves "." and "..": "/a/b/../c/" becomes "/a/c". The root keeps its single
  // slash, which the root test in DwgToDxf compares against.
  QString cleaned = QDir::cleanPath(folder);
  if (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/'))) cleaned.chop(1);
  return cleaned;
}

// Accepts exactly what toHex() yields for a SHA-1: 20 bytes as 40 lower-case digits. Upper-case
// hex is turned down.
bool IsConversionKey(const QString& name) {
  if (name.size() != kKeyLength) return false;
  return std::all_of(name.begin(), name.end(), [](QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
  });
}

void DeleteDxfFiles(const QDir& folder) {
  const QStringList names =
      folder.entryList({QStringLiteral("*.dxf")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    QFile file(folder.filePath(name));
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    file.remove();
  }
}

// Ends the converter and everything it started (it leads a process group of
// its own): politely first, then for good.
void StopConverter(QProcess& converter) {
  // Taken before any waiting, since QProcess reports 0 once the process has ended.
  const auto group = static_cast<pid_t>(converter.processId());
  // A group of 0 must not reach kill: it would signal Korvale's own process group.
  if (group <= 0) return;
  ::kill(-group, SIGTERM);
  // The leader may end here while its children live on, so the second signal goes to the group
  // regardless.
  converter.waitForFinished(2000);
  ::kill(-group, SIGKILL);
  converter.waitForFinished(2000);
}

}  // namespace

QString DefaultConverterPath() {
  const QByteArray chosen = qgetenv("KORVALE_DWG2DXF");
  // Set but empty is an answer too: it returns an empty path and skips the search below.
  if (qEnvironmentVariableIsSet("KORVALE_DWG2DXF")) return QFile::decodeName(chosen);
  const QString name = QStringLiteral("korvale-dwg2dxf");
  const auto usable = [](const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
  };
  QStringList candidates;
  // applicationDirPath() needs an application object.
  if (QCoreApplication::instance() != nullptr) {
    candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
  }
  candidates << QStringLiteral(KORVALE_BUILT_CONVERTER);
  const QString onPath = QStandardPaths::findExecutable(name);
  if (!onPath.isEmpty()) candidates << onPath;
  candidates << QStringLiteral(KORVALE_INSTALL_PREFIX "/libexec/korvale/") + name
             << QStringLiteral(KORVALE_INSTALL_PREFIX "/bin/") + name;
  // List order is priority: the first executable regular file wins.
  for (const QString& candidate : candidates) {
    if (usable(candidate)) return QFileInfo(candidate).absoluteFilePath();
  }
  return QString();
}

QString ConverterInUse(const QString& registered) {
  return registered.isEmpty() ? DefaultConverterPath() : registered;
}

QString ConversionFolderFor(const QString& conversionFolder, const QString& drawingPath) {
  const QString fullPath = QFileInfo(drawingPath).absoluteFilePath();
  struct stat info {};
  // When stat fails, size and times count as zero, so the key then depends on the path alone.
  if (::stat(QFile::encodeName(fullPath).constData(), &info) != 0) info = {};
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(fullPath.toUtf8());
  for (const long long number : {static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
                                 static_cast<long long>(info.st_mtim.tv_nsec)}) {
    // The NUL keeps neighbouring fields apart, as a path cannot contain one. Without it "/p/a1" of
    // size 2 and "/p/a" of size 12 would both start the hash with "/p/a12".
    hash.addData(QByteArray(1, '\0') + QByteArray::number(number));
  }
  return WithoutTrailingSeparator(conversionFolder) + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex());
}

QString ConversionFolder() {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty()) return QString();
  const QString folder = cache + QStringLiteral("/korvale/converted");
  if (!QDir().mkpath(folder)) return QString();
  return folder;
}

QString ConvertedDxfPath(const QString& outFolder, const QString& drawingPath) {
  // completeBaseName drops just the last extension: "plan.v2.dwg" gives "plan.v2.dxf".
  return WithoutTrailingSeparator(outFolder) + QLatin1Char('/') + QFileInfo(drawingPath).completeBaseName() +
         QStringLiteral(".dxf");
}

QString ConvertIntoFolder(const QString& exePath, const QString& drawingPath, const QString& conversionFolder,
                          ConverterWindow window, MessageBoxes& messages, const ConverterWait& wait,
                          QString* failure) {
  const QString folder = ConversionFolderFor(conversionFolder, drawingPath);
  const QString target = ConvertedDxfPath(folder, drawingPath);
  // The result of DwgToDxf is not passed on; callers learn of a failure through `failure` or by
  // finding no file at the target.
  if (!QFileInfo::exists(target) && QDir().mkpath(folder)) {
    DwgToDxf(exePath, drawingPath, folder, window, messages, wait, failure);
  }
  return target;
}

bool DwgToDxf(const QString& exePath, const QString& dwgPath, const QString& outFolder, ConverterWindow window,
              MessageBoxes& messages, const ConverterWait& wait, QString* failure) {
  const auto failed = [failure](const QString& why) {
    if (failure) *failure = why;
    return false;
  };
  const QFileInfo drawing(dwgPath);
  const QString in = WithoutTrailingSeparator(drawing.absolutePath());
  const QString out = WithoutTrailingSeparator(outFolder);
  QProcess converter;
  // A folder at the root shows the converter's window, as it did on Windows.
  const bool shown = window == ConverterWindow::Shown || in == QLatin1String("/") || out == QLatin1String("/");
  if (!shown) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets a Qt-based converter run without opening a window.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    converter.setProcessEnvironment(environment);
  }
  converter.setProgram(exePath);
  // The converter takes folders and a file name separately, so the drawing is split into its
  // folder and its name.
  converter.setArguments({in, out, QStringLiteral("ACAD2000"), QStringLiteral("DXF"), QStringLiteral("0"),
                          QStringLiteral("0"), drawing.fileName()});
  // A group of its own lets a stop reach whatever the converter starts (a
  // wrapper script's program); and it ends with Korvale.
  converter.setChildProcessModifier([] {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  });
  converter.start();
  // Failure to start is the one case that raises a message box; later failures are reported
  // through `failure` alone.
  if (!converter.waitForStarted(10000)) {
    messages.show(QStringLiteral("起動に失敗しました．"), QStringLiteral("エラー"), MessageIcon::Error,
                  MessageButtons::Ok);
    return failed(QStringLiteral("変換プログラムを起動できません"));
  }
  // Keep the window answering while the converter works.
  QElapsedTimer clock;
  clock.start();
  // Each wait lasts at most 10 ms, which sets how often pump and abandoned are called.
  while (!converter.waitForFinished(10)) {
    // waitForFinished also returns false for a process that has already ended, so the state tells
    // that apart from a timeout.
    if (converter.state() == QProcess::NotRunning) break;
    if (wait.pump) wait.pump();
    const bool timedOut = clock.elapsed() >= wait.timeLimit.count();
    const bool giveUp = timedOut || (wait.abandoned && wait.abandoned()) || QCoreApplication::closingDown();
    if (!giveUp) continue;
    // Stop first, delete second: a converter still running could write the file again.
    StopConverter(converter);
    QFile::remove(ConvertedDxfPath(out, dwgPath));
    return failed(timedOut ? QStringLiteral("変換が時間内に終わりませんでした") : QStringLiteral("変換を中止しました"));
  }
  // A converter that failed may have left part of a file: it is never read,
  // nor taken later for a finished conversion.
  if (converter.exitStatus() != QProcess::NormalExit) {
    QFile::remove(ConvertedDxfPath(out, dwgPath));
    return failed(QStringLiteral("変換プログラムが異常終了しました"));
  }
  if (converter.exitCode() != 0) {
    QFile::remove(ConvertedDxfPath(out, dwgPath));
    return failed(QStringLiteral("変換プログラムが失敗しました（終了コード %1）").arg(converter.exitCode()));
  }
  return true;
}

void DeleteTempDxf(const QString& conversionFolder) {
  // An empty path would make QDir stand for the current directory, and its DXF files would be
  // deleted.
  if (conversionFolder.isEmpty()) return;
  QDir folder(conversionFolder);
  if (!folder.exists()) return;
  DeleteDxfFiles(folder);
  // Only the per-drawing folders Korvale made, never a folder it did not.
  for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (!IsConversionKey(name)) continue;
    const QFileInfo sub(folder.filePath(name));
    // Following a link would delete DXF files in a folder elsewhere.
    if (sub.isSymLink()) continue;
    DeleteDxfFiles(QDir(sub.filePath()));
    // rmdir removes empty folders only, so a subfolder holding other files stays.
    folder.rmdir(name);
  }
}
