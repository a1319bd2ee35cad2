/*
 * Reads an ATTDEF into a text record, holding back groups that would mean something else in a
 * TEXT, and an XLINE or RAY into its line record.
 */
#include "model/dxf_more_entities.h"

#include "model/dxf_entity_groups.h"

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
    // After group 101 the codes not listed above are swallowed too.
    default: return s.inEmbeddedObject;
  }
}

void TakeXline(DxfReadState& s, TXlineBlk& r, int code, std::string_view v) {
  if (TakeCommonGroups(s, r, code, v)) return;
  if (!TakePointGroup(s, r.base, code, 0, v)) TakePointGroup(s, r.direction, code, 1, v);
}
