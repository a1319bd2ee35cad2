#pragma once

#include "model/drawing_model.h"

#include <QString>
#include <functional>

// Finding a text in every drawing of a folder: TEXT, ATTRIB and MTEXT strings
// as the text panel shows them (escapes decoded, MTEXT formatting removed),
// read in the encoding each file calls for. Only reading: nothing is prepared.

struct TextHit {
  QString file;   // full path
  QString layer;
  QString text;   // as shown
  int textIndex = 0;  // in EntTextAry of the drawing as read
};

struct TextSearchOptions {
  bool recursive = false;
  bool caseSensitive = false;
};

struct TextSearchSummary {
  int filesSearched = 0;
  int skipped = 0;  // DWG and binary DXF: they need the converter
  int hits = 0;
  bool stopped = false;
};

// The text of a record as the search and the lists show it.
QString ShownText(const TTextBlk& text);

// Reports each hit as it is found, file by file in the listing's order (the
// folder's files, then its subfolders'). `shouldStop` is asked between files
// and between the texts of a file.
TextSearchSummary SearchTexts(const QString& folder, const QString& needle, const TextSearchOptions& options,
                              const std::function<void(const TextHit&)>& onHit,
                              const std::function<bool()>& shouldStop = {});
