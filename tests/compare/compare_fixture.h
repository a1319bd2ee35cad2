#pragma once

#include "dxf_fixture.h"

#include <cstdio>
#include <string>

// Small drawings for the comparison: entities written with every digit, so
// that a test can add noise far below what a real edit is.
inline std::string Num(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

inline DxfPairs Line(double x1, double y1, double x2, double y2, const std::string& layer = "0") {
  return {{0, "LINE"}, {8, layer}, {10, Num(x1)}, {20, Num(y1)}, {30, "0"}, {11, Num(x2)}, {21, Num(y2)}, {31, "0"}};
}
inline DxfPairs Circle(double x, double y, double r, const std::string& layer = "0") {
  return {{0, "CIRCLE"}, {8, layer}, {10, Num(x)}, {20, Num(y)}, {30, "0"}, {40, Num(r)}};
}
inline DxfPairs Arc(double x, double y, double r, double start, double end, const std::string& layer = "0") {
  return {{0, "ARC"}, {8, layer}, {10, Num(x)}, {20, Num(y)}, {30, "0"}, {40, Num(r)}, {50, Num(start)}, {51, Num(end)}};
}
inline DxfPairs Text(double x, double y, const std::string& text, const std::string& layer = "0") {
  return {{0, "TEXT"}, {8, layer}, {10, Num(x)}, {20, Num(y)}, {30, "0"}, {40, "2.5"}, {1, text}};
}
// A closed polyline through the square's corners, from corner `from` on.
inline DxfPairs Square(double x, double y, double side, int from = 0, const std::string& layer = "0") {
  const double corners[4][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  DxfPairs pairs{{0, "LWPOLYLINE"}, {8, layer}, {90, "4"}, {70, "1"}};
  for (int k = 0; k < 4; ++k) {
    pairs.push_back({10, Num(corners[(from + k) % 4][0])});
    pairs.push_back({20, Num(corners[(from + k) % 4][1])});
  }
  return pairs;
}
inline std::string Drawing(const DxfPairs& entities, const DxfPairs& tables = {}, const DxfPairs& blocks = {}) {
  return DxfFile({Section("TABLES", tables), Section("BLOCKS", blocks), Section("ENTITIES", entities)});
}
