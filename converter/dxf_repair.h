#pragma once

#include <set>
#include <string>
#include <string_view>

// Mends the text DXF that LibreDWG writes, before anybody reads it.

struct DxfRepair {
  // The handles (upper-case hexadecimal, as code 5 gives them) of the layers
  // the drawing has switched off; every other layer is written as on.
  std::set<std::string> offLayers;
};

struct RepairedDxf {
  bool complete = false;  // the text ends with the EOF pair
  std::string text;
  int layersMended = 0;   // layers whose on/off sign was changed
  int breaksMended = 0;   // values that held a line break of their own
};

// Every pair's value on a line of its own, and each layer's colour signed as
// its on/off state says. LibreDWG ends its lines with CR LF; a lone CR or LF
// inside a value (a text typed with a line break) would end the value early
// and shift every later pair, so it becomes "\P" in an MTEXT's text and a
// space elsewhere; a line where a group code should stand but none does is
// the rest of the value before it, broken by a CR LF, and is joined to it so.
// Incomplete (no EOF pair at the end) output is reported, not mended.
RepairedDxf RepairDxf(std::string_view dxf, const DxfRepair& repair);

// "AC1015" and the like: true for the versions R13 to R2018 that the
// converter reads well.
bool IsConvertibleDwgStamp(std::string_view stamp);
