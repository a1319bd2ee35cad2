#include "model/converter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// A folder without its trailing separator, except the root itself.
QString WithoutTrailingSeparator(const QString& folder) {
  QString cleaned = QDir::cleanPath(folder);
  if (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/'))) cleaned.chop(1);
  return cleaned;
}

}  // namespace

QString ConversionFolder() {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty()) return QString();
  const QString folder = cache + QStringLiteral("/korvale/converted");
  if (!QDir().mkpath(folder)) return QString();
  return folder;
}

QString ConvertedDxfPath(const QString& outFolder, const QString& drawingPath) {
  return WithoutTrailingSeparator(outFolder) + QLatin1Char('/') + QFileInfo(drawingPath).completeBaseName() +
         QStringLiteral(".dxf");
}

bool DwgToDxf(const QString& exePath, const QString& dwgPath, const QString& outFolder, ConverterWindow window,
              MessageBoxes& messages) {
  const QFileInfo drawing(dwgPath);
  const QString in = WithoutTrailingSeparator(drawing.absolutePath());
  const QString out = WithoutTrailingSeparator(outFolder);
  QProcess converter;
  // A folder at the root shows the converter's window, as it did on Windows.
  const bool shown = window == ConverterWindow::Shown || in == QLatin1String("/") || out == QLatin1String("/");
  if (!shown) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    converter.setProcessEnvironment(environment);
  }
  converter.setProgram(exePath);
  converter.setArguments({in, out, QStringLiteral("ACAD2000"), QStringLiteral("DXF"), QStringLiteral("0"),
                          QStringLiteral("0"), drawing.fileName()});
  converter.start();
  if (!converter.waitForStarted(10000)) {
    messages.show(QStringLiteral("起動に失敗しました．"), QStringLiteral("エラー"), MessageIcon::Error,
                  MessageButtons::Ok);
    return false;
  }
  // Keep the window answering while the converter works.
  while (!converter.waitForFinished(10)) {
    if (converter.state() == QProcess::NotRunning) break;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    if (QCoreApplication::closingDown()) break;
  }
  return true;
}

void DeleteTempDxf(const QString& conversionFolder) {
  if (conversionFolder.isEmpty()) return;
  QDir folder(conversionFolder);
  const QStringList names =
      folder.entryList({QStringLiteral("*.dxf")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names) {
    QFile file(folder.filePath(name));
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    file.remove();
  }
}
