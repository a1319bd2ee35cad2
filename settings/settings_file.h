#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr int kHistorySlots = 16;
// The folder tree's width at a first start and when it is shown again: room
// for the names of a few levels of folders.
inline constexpr int kFolderTreeWidth = 260;

// What the main window keeps between runs in "Korvale2025.ini".
struct KorvaleSettings {
  int Left = 0;
  int Top = 0;
  int Panel1Width = kFolderTreeWidth;  // folder tree; 0 hides it
  int Panel4Height = 125;  // file list; 0 hides it
  int Panel3Width = 135;   // layer and text panes; read, never written
  int DrawGridColWidth = 200;
  int DrawGridRowHeight = 160;
  QString BaseFolade;  // top folder of the tree (the key's spelling is the file's)
  QString ExePath;     // the external converter
  bool Show = false;   // show the converter's window
  QString ProgId = QStringLiteral("BricscadApp.AcadApplication");
  int bltMode = 1;
  bool clipFlag = true;
  QStringList History = QStringList(kHistorySlots, QString());
  bool NEWJIS = true;
  bool OLDJIS = false;
  QString ShellPath;  // the listed folder, listed again at the next start
  int PageTab = 0;    // the page showing at exit, shown again with the folder
  // The window's size and state at exit; 0 for a size not remembered (files
  // written before these keys existed), which opens at the first-start size.
  int Width = 0;
  int Height = 0;
  bool Maximized = false;
  // The file list's column widths in pixels, Name to DWGCODEPAGE; empty: the
  // first-start widths (files written before the key existed, or garbage).
  QList<int> FileListColumnWidths;

  friend bool operator==(const KorvaleSettings&, const KorvaleSettings&) = default;
};

// Where the settings file and "TargetCAD_APIVersion.txt" live: the
// executable's folder when it is writable (portable use) and not the bin/ of
// an installed tree (one with share/applications/korvale.desktop beside it),
// otherwise $XDG_CONFIG_HOME/korvale (~/.config/korvale), created on demand.
QString SettingsFolder(const QString& executableFolder);

// Korvale2025.ini in the settings folder of the running program.
QString SettingsFilePath();

// A missing file, key or number gives the default; Left and Top default to
// the centred window position the caller works out.
KorvaleSettings ReadSettings(const QString& path, int defaultLeft, int defaultTop, const QString& defaultShellPath);

// The same on the file's content already in memory.
KorvaleSettings ReadSettingsFromBytes(const QByteArray& bytes, int defaultLeft, int defaultTop,
                                      const QString& defaultShellPath);

// Writes the keys in the order the file has always had them, then Width,
// Height and Maximized; other keys of the file (Panel4Height, Panel3Width)
// stay as they were.
bool WriteSettings(const QString& path, const KorvaleSettings& settings);
// What writing makes of a file whose content was `before`.
QByteArray WriteSettingsToBytes(const QByteArray& before, const KorvaleSettings& settings);

// Menu captions and check marks that follow from settings.
QString DwgBltModeCaption(int bltMode);
QString DwgClipCaption(bool clipFlag);
// The converter's register item, naming the converter in use: the one
// registered (`ExePath`), else Korvale's own (`defaultConverter`), else none.
QString ConverterItemCaption(const QString& registered, const QString& defaultConverter);
