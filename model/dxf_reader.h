#pragma once

#include "model/drawing_model.h"
#include "platform/code_page.h"
#include "platform/message_boxes.h"
#include "platform/progress_indicator.h"

#include <QByteArray>
#include <QString>

// Reads one text DXF file into the model, replacing what it held.
//
// errorReport is empty on success, "busy" or "error" when the file could not be
// read at all, and "N1:CODE/N2:VALUE" when reading stopped at a pair whose value
// does not convert; what was read before that pair stays in the model. version
// receives $ACADVER (empty when the file has none). The failure message of a
// bad pair is always shown; those of an unreadable file only with a parent.
// A line longer than any drawing has (see kMaxDxfLineLength) ends reading as
// an unreadable file does ("error"), keeping what was read before it.
void ReadDxf(DrawingModel& model, const QString& fileName, ProgressIndicator* progress,
             MessageBoxes& messages, WindowParent parent, QString& errorReport,
             TextEncoding encoding, QString& version);

// The same on a file's content already in memory; fileName only names it in
// messages.
void ReadDxfBytes(DrawingModel& model, const QByteArray& bytes, const QString& fileName, ProgressIndicator* progress,
                  MessageBoxes& messages, WindowParent parent, QString& errorReport, TextEncoding encoding,
                  QString& version);

// The encoding the callers choose from a probed $ACADVER: the ANSI code page
// below "AC1021" (an empty version included), UTF-8 from there on.
TextEncoding EncodingForVersion(const QString& acadVer);
