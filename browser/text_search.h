#pragma once

#include "model/open_drawing.h"

#include "model/drawing_model.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Finding a text in every drawing of a folder: what each drawing shows,
// TEXT, ATTRIB and MTEXT strings of the drawing and of its blocks, as the
// text panel shows them (escapes decoded, MTEXT formatting removed), read in
// the encoding each file calls for. Full-width and half-width forms of the
// same letters, digits and kana are the same character to the search.

struct TextHit {
  QByteArray file;    // the drawing's path, its exact bytes: the folder searched joined with the names below it
  QString shownFile;  // the same path as shown (file_names.h DisplayPath)
  QString layer;
  QString text;   // as shown
  int textIndex = 0;  // in EntTextAry of the drawing as prepared for the window
};

struct TextSearchOptions {
  bool recursive = false;
  bool caseSensitive = false;
  // Turns a DWG or binary DXF into a text DXF. None registered: such
  // drawings are skipped.
  DrawingConverter converter;
  // Where a drawing whose name is not UTF-8 is reached through a link (see
  // opening_path.h): the window's alias folder, or a temporary folder. The
  // search keeps its links in a subfolder of its own, which a folder scan
  // clearing the window's links leaves alone, and removes it when done.
  // Empty: such drawings cannot be read and are counted in `unopenable`.
  QString aliasFolder;
  // Called before each drawing is read: its number from 0, the count, its path.
  std::function<void(int index, int count, const QByteArray& drawing)> onDrawing;
};

struct TextSearchSummary {
  int filesSearched = 0;
  int skipped = 0;  // DWG and binary DXF the converter did not turn into text
  int unopenable = 0;  // drawings whose names no link could carry
  int hits = 0;
  bool stopped = false;
};

// The text with full-width letters, digits and signs (and the ideographic
// space) as their ASCII forms and half-width katakana as full-width, voiced
// marks joined: what the search compares.
QString FoldWidths(const QString& text);

// Reports each hit as it is found, file by file in the listing's order (the
// folder's drawings as the file list has them, then its subfolders', links
// to folders not followed). The folder and every name below it are taken as
// bytes, so names that are not UTF-8 are searched too. `shouldStop` is asked
// between folders, between files and between the texts of a file. Works on
// its own model, so it may run on a thread of its own while the window
// carries on.
TextSearchSummary SearchTexts(const QByteArray& folder, const QString& needle, const TextSearchOptions& options,
                              const std::function<void(const TextHit&)>& onHit,
                              const std::function<bool()>& shouldStop = {});
