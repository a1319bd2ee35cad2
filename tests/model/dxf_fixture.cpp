/*
 * Turns code and value pairs into DXF text and reads it back through a real file. The section,
 * table and joining helpers return plain pair lists that nest freely, and only DxfText turns them
 * into lines. ReadText writes those bytes into a temporary folder and passes the path to ReadFile,
 * which gathers all the reader's results in one ReadOutcome.
 */
#include "dxf_fixture.h"

#include <QFile>

std::string DxfText(const DxfPairs& pairs, const char* lineEnd) {
  std::string text;
  for (const DxfPairText& pair : pairs) {
    text += std::to_string(pair.code) + lineEnd + pair.value + lineEnd;
  }
  return text;
}

DxfPairs Section(const std::string& name, const DxfPairs& body) {
  DxfPairs pairs{{0, "SECTION"}, {2, name}};
  pairs.insert(pairs.end(), body.begin(), body.end());
  pairs.push_back({0, "ENDSEC"});
  return pairs;
}

DxfPairs Concat(std::initializer_list<DxfPairs> parts) {
  DxfPairs pairs;
  for (const DxfPairs& part : parts) pairs.insert(pairs.end(), part.begin(), part.end());
  return pairs;
}

DxfPairs LayerTable(const std::vector<std::tuple<std::string, int, int>>& layers) {
  DxfPairs pairs{{0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(layers.size())}};
  for (const auto& [name, colour, flags] : layers) {
    pairs.push_back({0, "LAYER"});
    pairs.push_back({2, name});
    pairs.push_back({70, std::to_string(flags)});
    pairs.push_back({62, std::to_string(colour)});
    pairs.push_back({6, "continuous"});
  }
  pairs.push_back({0, "ENDTAB"});
  return pairs;
}

std::string DxfFile(std::initializer_list<DxfPairs> sections) {
  DxfPairs pairs;
  for (const DxfPairs& section : sections) pairs.insert(pairs.end(), section.begin(), section.end());
  pairs.push_back({0, "EOF"});
  return DxfText(pairs);
}

// The counter keeps files apart: two calls with the default name give 1_drawing.dxf and
// 2_drawing.dxf, and the path still ends in the name asked for.
QString DxfFiles::write(const std::string& bytes, const QString& name) {
  const QString filePath = dir_.filePath(QString::number(++counter_) + QLatin1Char('_') + name);
  QFile file(filePath);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  return filePath;
}

std::unique_ptr<ReadOutcome> ReadFile(const QString& path, TextEncoding encoding,
                                      WindowParent parent) {
  auto outcome = std::make_unique<ReadOutcome>();
  // The null pointer stands for the progress indicator, so these reads report no progress.
  ReadDxf(outcome->model, path, nullptr, outcome->messages, parent, outcome->errorReport,
          encoding, outcome->version);
  return outcome;
}

std::unique_ptr<ReadOutcome> ReadText(const std::string& bytes, TextEncoding encoding) {
  // The temporary folder is deleted when this object goes out of scope, after ReadFile has
  // finished with the file.
  DxfFiles files;
  return ReadFile(files.write(bytes), encoding);
}
