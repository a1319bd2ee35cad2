#pragma once

#include "model/dxf_reader.h"
#include "platform/message_boxes.h"

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Small DXF texts written in the test, read through the real file path.
struct DxfPairText {
  int code;
  std::string value;
};
using DxfPairs = std::vector<DxfPairText>;

// Joins pairs into DXF text, one code line and one value line each.
std::string DxfText(const DxfPairs& pairs, const char* lineEnd = "\n");
// Wraps pairs in a section: 0 SECTION, 2 NAME, pairs, 0 ENDSEC.
DxfPairs Section(const std::string& name, const DxfPairs& body);
DxfPairs Concat(std::initializer_list<DxfPairs> parts);
// A LAYER table with (name, colour, flags) rows.
DxfPairs LayerTable(const std::vector<std::tuple<std::string, int, int>>& layers);
// A whole file: the given sections followed by 0 EOF.
std::string DxfFile(std::initializer_list<DxfPairs> sections);

struct ReadOutcome {
  DrawingModel model;
  QString errorReport;
  QString version;
  RecordingMessageBoxes messages;
};

class DxfFiles {
public:
  // Writes bytes into a new file of the temporary folder and returns its path.
  QString write(const std::string& bytes, const QString& name = QStringLiteral("drawing.dxf"));
  QString path(const QString& name) const { return dir_.filePath(name); }

private:
  QTemporaryDir dir_;
  int counter_ = 0;
};

std::unique_ptr<ReadOutcome> ReadFile(const QString& path,
                                      TextEncoding encoding = TextEncoding::Utf8,
                                      WindowParent parent = WindowParent::None);
std::unique_ptr<ReadOutcome> ReadText(const std::string& bytes,
                                      TextEncoding encoding = TextEncoding::Utf8);
