#pragma once

#include "platform/message_boxes.h"

#include <QString>
#include <chrono>
#include <functional>

// The bridge to the outside program that turns DWG and binary DXF files into
// text DXF files. Its output goes into a folder that belongs to Korvale alone.

// $XDG_CACHE_HOME/korvale/converted (~/.cache/korvale/converted), created on
// demand; empty when it cannot be created.
QString ConversionFolder();

// The subfolder of the conversion folder that holds the conversion of one
// drawing in its present state: named by a hash of the drawing's full path,
// size and modification time, so an earlier conversion is only ever reused
// for the same file unchanged. Not created here.
QString ConversionFolderFor(const QString& conversionFolder, const QString& drawingPath);

// korvale-dwg2dxf, the converter that comes with Korvale, used when the user
// has registered none: beside the running program, in the build tree it was
// built in, on PATH, or in the install prefix's libexec/korvale or bin. The
// environment variable KORVALE_DWG2DXF, when set, names it instead (empty:
// none). Empty when none is found.
QString DefaultConverterPath();

// The converter a conversion runs: the registered one when there is one,
// otherwise the default.
QString ConverterInUse(const QString& registered);

enum class ConverterWindow { Hidden, Shown };

// How long a conversion may take before it is given up: generous, as a large
// drawing takes the converter minutes.
inline constexpr std::chrono::milliseconds kConverterTimeLimit = std::chrono::minutes(10);

struct ConverterWait {
  std::chrono::milliseconds timeLimit = kConverterTimeLimit;
  // Asked while waiting; true once nobody waits any more (the window closed).
  std::function<bool()> abandoned;
  // Called while waiting, to keep the caller's window answering; the model
  // itself never runs the event loop.
  std::function<void()> pump;
};

// Runs the converter on dwgPath with the seven arguments "in" "out" "ACAD2000"
// "DXF" "0" "0" "name", passed as an argument list (no shell), writing into
// outFolder, and waits for it, calling the wait's pump meanwhile. Returns false
// when it cannot be started, after the message "起動に失敗しました．", and when
// it was stopped, past the time limit or abandoned: then the converter and
// whatever it started are ended and its unfinished output is deleted, so the
// caller finds no file, as after a converter that wrote nothing. A converter
// that ends with a non-zero status or a signal has failed too, and whatever
// it wrote is deleted. Whether a converter that succeeded wrote its DXF is for
// the caller to check.
// `failure`, when given, is told why a false result failed, in the words of
// the status bar.
bool DwgToDxf(const QString& exePath, const QString& dwgPath, const QString& outFolder, ConverterWindow window,
              MessageBoxes& messages, const ConverterWait& wait = {}, QString* failure = nullptr);

// Where DwgToDxf puts the text DXF of `drawingPath`: its name with ".dxf".
QString ConvertedDxfPath(const QString& outFolder, const QString& drawingPath);

// The text DXF of `drawingPath` in its own subfolder of `conversionFolder`:
// an earlier conversion of the drawing in its present state is reused,
// otherwise the converter runs. The path returned may name no file when the
// conversion failed.
QString ConvertIntoFolder(const QString& exePath, const QString& drawingPath, const QString& conversionFolder,
                          ConverterWindow window, MessageBoxes& messages, const ConverterWait& wait = {},
                          QString* failure = nullptr);

// Deletes every "*.dxf" file of the conversion folder and of its per-drawing
// subfolders (removing those that are then empty), and nothing elsewhere.
void DeleteTempDxf(const QString& conversionFolder);
