#pragma once

#include "platform/message_boxes.h"

#include <QString>

// The bridge to the outside program that turns DWG and binary DXF files into
// text DXF files. Its output goes into a folder that belongs to Korvale alone.

// $XDG_CACHE_HOME/korvale/converted (~/.cache/korvale/converted), created on
// demand; empty when it cannot be created.
QString ConversionFolder();

enum class ConverterWindow { Hidden, Shown };

// Runs the converter on dwgPath with the seven arguments "in" "out" "ACAD2000"
// "DXF" "0" "0" "name", passed as an argument list (no shell), writing into
// outFolder, and waits for it while pending events are processed. Returns false
// only when it cannot be started, after the message "起動に失敗しました．".
// Whether the converter wrote its DXF is for the caller to check.
bool DwgToDxf(const QString& exePath, const QString& dwgPath, const QString& outFolder, ConverterWindow window,
              MessageBoxes& messages);

// Where DwgToDxf puts the text DXF of `drawingPath`: its name with ".dxf".
QString ConvertedDxfPath(const QString& outFolder, const QString& drawingPath);

// Deletes every "*.dxf" file of the conversion folder, and nothing elsewhere.
void DeleteTempDxf(const QString& conversionFolder);
