#pragma once

#include "model/dxf_read_state.h"

#include <string_view>

// The groups most entity kinds share, for the readers of each kind.

// Groups 10+n / 20+n / 30+n to one point.
inline bool TakePointGroup(DxfReadState& s, TAcadPoint& p, int code, int n, std::string_view v) {
  if (code == 10 + n) return p.x = s.toReal80(v), true;
  if (code == 20 + n) return p.y = s.toReal80(v), true;
  if (code == 30 + n) return p.z = s.toReal80(v), true;
  return false;
}

// Layer, linetype, colour, space, visibility and (where the kind has one)
// extrusion. False when the code is none of them.
template <class Record>
bool TakeCommonGroups(DxfReadState& s, Record& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return true;
    case 6: r.ltype = s.toUpperName(v); return true;
    case 62: r.color = s.toInt16(v); return true;
    case 67: r.code67 = s.toInt16(v); return true;
    case 60: r.code60 = s.toInt16(v); return true;
    default: break;
  }
  if constexpr (requires { r.code210; }) {
    if (code >= 210 && code <= 230 && code % 10 == 0) return TakePointGroup(s, r.code210, code - 200, 0, v);
  }
  return false;
}
