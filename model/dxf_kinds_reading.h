#pragma once

#include "model/drawing_model.h"

#include <array>
#include <cstdint>

// Where the pairs of the kinds read in model/dxf_kinds.cpp stand.
struct KindsReading {
  // The POLYLINE VERTEX being read: its flags (70) and face corners (71-74),
  // settled at the next code 0.
  std::int16_t vertexFlags = 0;
  std::array<std::int32_t, 4> corners{};
  bool vertexHasPoint = false;
  // MESH: face-list values still to come after group 93, and corners still
  // to come of the face being read.
  qsizetype faceValuesLeft = 0;
  std::int32_t cornersLeft = 0;
  // A reference through a picture block (ACAD_TABLE, a dimension in a
  // block): whether its block name and insertion point were taken.
  bool nameTaken = false;
  bool baseTaken = false;
  bool takesBase = false;
  // MULTILEADER: 0 outside its context data, 1 in it, 2 in a LEADER, 3 in a LEADER_LINE.
  int mleaderDepth = 0;
  bool contentIsBlock = false;
  TAcadPoint landing;
  TAcadPoint dogleg{1, 0, 0};
  double doglegLength = 0;
  bool hasDogleg = true;
  qsizetype leaderFirstLine = 0;  // the first line of the open LEADER
  double mleaderScale = 1;  // the context's scale (40), of the text's width
  // OBJECTS: the section's pairs, and the MLINESTYLE open there.
  bool afterSection = false;
  bool inObjects = false;
  bool inMlineStyle = false;
};
