#pragma once

#include "model/drawing_model.h"
#include "model/open_drawing.h"

#include <QString>

// How much of a drawing file a command-line tool could read.
enum class ReadStatus {
  Whole,
  Partial,  // the reader stopped at a bad value, or block expansion at its budget
  Nothing,  // missing, not a regular file, unreadable, DWG or binary DXF, or no DXF at all
};

// Exit statuses of korvale-render and korvale-info.
inline constexpr int kExitRead = 0;
inline constexpr int kExitNothingRead = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitReadInPart = 3;
inline constexpr int kExitCannotWrite = 4;

int ExitStatusOf(ReadStatus status);
// "whole", "partial" or "none", as korvale-info reports it.
QString ReadStatusName(ReadStatus status);

// Why a tool read nothing of a file, as korvale-info and korvale-render say
// it; empty for a drawing that was read.
QString NotReadText(const OpenedDrawing& opened);

// Whether the file holds a DXF section ("0" then "SECTION") among its first
// lines; a text file that does not is no drawing.
bool HoldsDxfSection(const QString& path);

// What a finished read of a text DXF amounts to, from the model it filled,
// the reader's error report and whether the file holds a DXF section.
ReadStatus ReadStatusOf(const DrawingModel& model, const QString& errorReport, bool dxfSection, bool expansionStopped);
