/*
 * Turns a KorvaleSettings into INI text and back, and decides which folder the file lives in.
 * Reading goes through SettingsOf, which asks IniFile for each key with a fallback, so an absent
 * or partial file still gives a full set of values. Writing first loads the existing content and
 * then lets WriteInto replace single keys, which keeps lines it does not know. The file and
 * byte-array entry points share these two functions, so a key added to one must be added to the
 * other. The last functions build captions from setting values.
 */
#include "settings/settings_file.h"

#include "settings/ini_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString kForm = QStringLiteral("Form");
const QString kFileName = QStringLiteral("Korvale2025.ini");

// Builds "Path0", "Path1" and so on once, at the first call; the returned reference stays valid
// because the list is static. The slot must lie in 0 to kHistorySlots - 1, as the index is not
// checked.
const QString& HistoryKey(int slot) {
  static const QStringList keys = [] {
    QStringList names;
    for (int i = 0; i < kHistorySlots; ++i) names.push_back(QStringLiteral("Path") + QString::number(i));
    return names;
  }();
  return keys[slot];
}

}  // namespace

QString SettingsFolder(const QString& executableFolder) {
  const QFileInfo folder(executableFolder);
  // An installed program keeps to the user's config folder even where bin/
  // happens to be writable (a prefix in the home folder, or run as root).
  const bool installed = QFileInfo::exists(executableFolder + QStringLiteral("/../share/applications/korvale.desktop"));
  // The program's own folder is taken only if it exists, is writable and has no desktop entry
  // beside it: for /opt/x/bin the entry looked for is /opt/x/share/applications/korvale.desktop.
  // Otherwise the config folder is used.
  if (!executableFolder.isEmpty() && folder.isDir() && folder.isWritable() && !installed) return executableFolder;
  // The generic location carries no application name, so the program's subfolder is added here.
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/korvale");
  // Saving creates a file but not its folder, so the folder has to exist first. mkpath also makes
  // missing parents and accepts a folder that is already there.
  QDir().mkpath(config);
  return config;
}

QString SettingsFilePath() {
  // applicationDirPath needs a QCoreApplication to exist. The folder is worked out anew at each
  // call, so a change in its write permission can change the path.
  return SettingsFolder(QCoreApplication::applicationDirPath()) + QLatin1Char('/') + kFileName;
}

namespace {

// "150,70,70,100,100,100": six widths of 8 to 2000 pixels, or none at all.
QList<int> ColumnWidthsOf(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  // A missing key arrives as empty text, which splits into one empty part and so gives no widths.
  if (parts.size() != 6) return {};
  QList<int> widths;
  for (const QString& part : parts) {
    bool ok = false;
    const int width = part.trimmed().toInt(&ok);
    // One bad entry drops the whole list: "150,70,70,100,100,5" gives none, since 5 is below 8. An
    // empty part between two commas fails toInt in the same way.
    if (!ok || width < 8 || width > 2000) return {};
    widths << width;
  }
  return widths;
}

// Where a field is passed as its own fallback, the value KorvaleSettings starts with stays when
// the key is missing or, for numbers, unreadable.
KorvaleSettings SettingsOf(const IniFile& ini, int defaultLeft, int defaultTop, const QString& defaultShellPath) {
  KorvaleSettings s;
  s.Left = ini.readInteger(kForm, QStringLiteral("Left"), defaultLeft);
  s.Top = ini.readInteger(kForm, QStringLiteral("Top"), defaultTop);
  s.Panel1Width = ini.readInteger(kForm, QStringLiteral("Panel1Width"), s.Panel1Width);
  s.Panel4Height = ini.readInteger(kForm, QStringLiteral("Panel4Height"), s.Panel4Height);
  s.Panel3Width = ini.readInteger(kForm, QStringLiteral("Panel3Width"), s.Panel3Width);
  s.BaseFolade = ini.readString(QStringLiteral("TreeView"), QStringLiteral("BaseFolade"), QString());
  s.ExePath = ini.readString(QStringLiteral("Teigha"), QStringLiteral("ExePath"), QString());
  s.Show = ini.readBool(QStringLiteral("Teigha"), QStringLiteral("Show"), false);
  s.ProgId = ini.readString(QStringLiteral("TargetCAD"), QStringLiteral("ProgId"), s.ProgId);
  s.DrawGridColWidth = ini.readInteger(kForm, QStringLiteral("DrawGridColWidth"), s.DrawGridColWidth);
  s.DrawGridRowHeight = ini.readInteger(kForm, QStringLiteral("DrawGridRowHeight"), s.DrawGridRowHeight);
  // Within the sizes the menu offers (80 x 76 to 200 x 160): a hand-edited
  // 20000 x 20000 would take 1.6 GB a picture.
  s.DrawGridColWidth = std::clamp(s.DrawGridColWidth, 80, 200);
  s.DrawGridRowHeight = std::clamp(s.DrawGridRowHeight, 76, 160);
  s.bltMode = ini.readInteger(QStringLiteral("DwgImage"), QStringLiteral("bltMode"), s.bltMode);
  s.clipFlag = ini.readBool(QStringLiteral("DwgImage"), QStringLiteral("clipFlag"), s.clipFlag);
  for (int slot = 0; slot < kHistorySlots; ++slot) {
    s.History[slot] = ini.readString(QStringLiteral("Menu"), HistoryKey(slot), QString());
  }
  s.NEWJIS = ini.readBool(QStringLiteral("SQ"), QStringLiteral("NEWJIS"), s.NEWJIS);
  s.OLDJIS = ini.readBool(QStringLiteral("SQ"), QStringLiteral("OLDJIS"), s.OLDJIS);
  // The default applies only while the key is missing; a line "Path=" reads as an empty string.
  s.ShellPath = ini.readString(QStringLiteral("Shell"), QStringLiteral("Path"), defaultShellPath);
  s.Width = ini.readInteger(kForm, QStringLiteral("Width"), s.Width);
  s.Height = ini.readInteger(kForm, QStringLiteral("Height"), s.Height);
  s.Maximized = ini.readBool(kForm, QStringLiteral("Maximized"), s.Maximized);
  // Keeps the tab at 0 or 1: a stored 5 becomes 1 and a stored -3 becomes 0.
  s.PageTab = std::clamp(ini.readInteger(QStringLiteral("Page"), QStringLiteral("Tab"), s.PageTab), 0, 1);
  s.FileListColumnWidths = ColumnWidthsOf(ini.readString(kForm, QStringLiteral("FileListColumns"), QString()));
  return s;
}

// Existing keys are changed where they stand. In an empty file the order of these calls sets the
// order of the sections: Form, Shell, Page, Menu and so on, with later Form keys still joining the
// first section.
void WriteInto(IniFile& ini, const KorvaleSettings& s) {
  ini.writeInteger(kForm, QStringLiteral("Left"), s.Left);
  ini.writeInteger(kForm, QStringLiteral("Top"), s.Top);
  ini.writeString(QStringLiteral("Shell"), QStringLiteral("Path"), s.ShellPath);
  ini.writeInteger(kForm, QStringLiteral("Panel1Width"), s.Panel1Width);
  ini.writeInteger(kForm, QStringLiteral("Panel4Height"), s.Panel4Height);
  ini.writeInteger(QStringLiteral("Page"), QStringLiteral("Tab"), s.PageTab);
  for (int slot = 0; slot < kHistorySlots; ++slot) {
    // value() gives an empty string for a slot History lacks, so each slot's key is written and an
    // old path does not linger.
    ini.writeString(QStringLiteral("Menu"), HistoryKey(slot), s.History.value(slot));
  }
  ini.writeInteger(kForm, QStringLiteral("DrawGridColWidth"), s.DrawGridColWidth);
  ini.writeInteger(kForm, QStringLiteral("DrawGridRowHeight"), s.DrawGridRowHeight);
  ini.writeString(QStringLiteral("TreeView"), QStringLiteral("BaseFolade"), s.BaseFolade);
  ini.writeString(QStringLiteral("Teigha"), QStringLiteral("ExePath"), s.ExePath);
  ini.writeBool(QStringLiteral("Teigha"), QStringLiteral("Show"), s.Show);
  ini.writeBool(QStringLiteral("SQ"), QStringLiteral("NEWJIS"), s.NEWJIS);
  ini.writeBool(QStringLiteral("SQ"), QStringLiteral("OLDJIS"), s.OLDJIS);
  ini.writeInteger(QStringLiteral("DwgImage"), QStringLiteral("bltMode"), s.bltMode);
  ini.writeBool(QStringLiteral("DwgImage"), QStringLiteral("clipFlag"), s.clipFlag);
  ini.writeString(QStringLiteral("TargetCAD"), QStringLiteral("ProgId"), s.ProgId);
  ini.writeInteger(kForm, QStringLiteral("Width"), s.Width);
  ini.writeInteger(kForm, QStringLiteral("Height"), s.Height);
  ini.writeBool(kForm, QStringLiteral("Maximized"), s.Maximized);
  // An empty list means no widths are known; a FileListColumns line already in the file is then
  // left as it is.
  if (!s.FileListColumnWidths.isEmpty()) {
    QStringList widths;
    for (const int width : s.FileListColumnWidths) widths << QString::number(width);
    ini.writeString(kForm, QStringLiteral("FileListColumns"), widths.join(QLatin1Char(',')));
  }
}

}  // namespace

KorvaleSettings ReadSettings(const QString& path, int defaultLeft, int defaultTop, const QString& defaultShellPath) {
  return SettingsOf(IniFile(path), defaultLeft, defaultTop, defaultShellPath);
}

KorvaleSettings ReadSettingsFromBytes(const QByteArray& bytes, int defaultLeft, int defaultTop,
                                      const QString& defaultShellPath) {
  return SettingsOf(IniFile::FromBytes(bytes), defaultLeft, defaultTop, defaultShellPath);
}

bool WriteSettings(const QString& path, const KorvaleSettings& s) {
  // Loading the file before writing is what carries comments and foreign keys over. The result is
  // false when the path is empty or the file cannot be opened or committed.
  IniFile ini(path);
  WriteInto(ini, s);
  return ini.save();
}

QByteArray WriteSettingsToBytes(const QByteArray& before, const KorvaleSettings& s) {
  // An IniFile made from bytes has no path, so the result is taken with toBytes() rather than
  // saved.
  IniFile ini = IniFile::FromBytes(before);
  WriteInto(ini, s);
  return ini.toBytes();
}

QString DwgBltModeCaption(int bltMode) {
  if (bltMode == 0) return QStringLiteral("DWG イメージ=ハーフトーン");
  if (bltMode == 1) return QStringLiteral("DWG イメージ=白を強調");
  // Takes in every value other than 0 and 1, as SettingsOf passes bltMode on without a range
  // check.
  return QStringLiteral("DWG イメージ=黒を強調");
}

QString DwgClipCaption(bool clipFlag) {
  return clipFlag ? QStringLiteral("DWG イメージ=拡大") : QStringLiteral("DWG イメージ=そのまま");
}

QString ConverterItemCaption(const QString& registered, const QString& defaultConverter) {
  // A registered converter takes precedence over the default one.
  const QString used = registered.isEmpty() ? defaultConverter : registered;
  if (used.isEmpty()) return QStringLiteral("DWG 変換プログラムを登録（使用中: なし）");
  const qsizetype slash = used.lastIndexOf(QLatin1Char('/'));
  // Shows the file name alone: "/usr/bin/conv" gives "conv". Without a slash lastIndexOf returns
  // -1, so mid(0) keeps the whole text.
  return QStringLiteral("DWG 変換プログラムを登録（使用中: %1）").arg(used.mid(slash + 1));
}

