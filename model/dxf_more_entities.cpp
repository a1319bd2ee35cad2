#include "model/dxf_more_entities.h"

bool TakeAttdefGroup(DxfReadState& s, TTextBlk& r, int code, std::string_view v) {
  switch (code) {
    case 1:
    case 3:
    case 70:
    case 73: return true;
    case 2: r.str = s.toText(v); return true;
    case 74: r.code73 = s.toInt16(v); return true;
    case 101:  // an embedded MTEXT of a multi-line attribute: its groups are not the tag's
      s.inEmbeddedObject = true;
      return true;
    default: return s.inEmbeddedObject;
  }
}

void TakeXline(DxfReadState& s, TXlineBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 62: r.color = s.toInt16(v); return;
    case 67: r.code67 = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    case 10: r.base.x = s.toReal80(v); return;
    case 20: r.base.y = s.toReal80(v); return;
    case 30: r.base.z = s.toReal80(v); return;
    case 11: r.direction.x = s.toReal80(v); return;
    case 21: r.direction.y = s.toReal80(v); return;
    case 31: r.direction.z = s.toReal80(v); return;
    default: return;
  }
}
