/*
 * Builds the drawing model's entity records from DXF pairs, each a group code with its text value,
 * taken one at a time. A code 0 pair closes the record being filled and may open the next; every
 * other pair goes to the reader for the open record's kind. What must last from one pair to the
 * next lives in DxfReadState: the open kind, its index, its pointer and whether it belongs to a
 * block. The vertices of a POLYLINE arrive as separate entities after its header, so they are read
 * as a run that outlives the open record. Colour markers are resolved late, once the layer is
 * known, so a record is finished only when something closes it.
 */
#include "model/dxf_entities.h"

#include "model/dxf_entity_groups.h"

#include "model/array_growth.h"
#include "model/dxf_polyline_widths.h"
#include "model/hatch_reading.h"
#include "model/dxf_kinds.h"
#include "model/dxf_more_entities.h"
#include "model/dxf_mtext_frame.h"
#include "model/proxy_graphics.h"
#include "model/dxf_entity_look.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Rules that turn BYLAYER, and inside blocks BYBLOCK, into the layer's colour.
// Inside a block, what is on layer "0" and BYLAYER or BYBLOCK follows the
// reference that places it, so it keeps its marker for the expansion; an
// explicit colour stays whatever the layer.
template <class Record>
void ApplyColourRules(DxfReadState& state, Record& record, bool inBlock) {
  // Both markers are tested before either is changed, because the block rule needs the colour as
  // it was read. An explicit colour, say 3, passes through every branch below untouched.
  const bool followsColour = record.color == kColorByLayer || record.color == kColorByBlock;
  if (inBlock && record.layer == kLayerZero && followsColour) {
    state.layerColor(record.layer);  // the layer is listed all the same
    // Inside a block on layer "0" the two markers end up as one, so the expansion has only BYLAYER
    // to look for.
    if (record.color == kColorByBlock) record.color = kColorByLayer;
    return;
  }
  // Outside a block BYBLOCK is left as it is, since there is no placing reference to ask. In a
  // block on layer "WALL", BYBLOCK takes the colour of "WALL" just as BYLAYER does.
  if (record.color == kColorByLayer || (inBlock && record.color == kColorByBlock)) {
    record.color = state.layerColor(record.layer);
    // A true colour of the entity's own comes before its layer's.
    if constexpr (requires { record.trueColor; }) {
      // A negative trueColor means none was read. This sits inside the marker branch, so a record
      // with its own colour index never picks up the layer's true colour.
      if (record.trueColor < 0) record.trueColor = state.layerTrueColor(record.layer);
    }
  }
}

// DXF sends each coordinate as a pair of its own, so a point is filled in three steps and is
// complete only after the last of them.
void SetX(DxfReadState& s, TAcadPoint& p, std::string_view v) { p.x = s.toReal80(v); }
void SetY(DxfReadState& s, TAcadPoint& p, std::string_view v) { p.y = s.toReal80(v); }
void SetZ(DxfReadState& s, TAcadPoint& p, std::string_view v) { p.z = s.toReal80(v); }

void TakeLine(DxfReadState& s, TAcadLineBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 62: r.color = s.toInt16(v); return;
    case 67: r.code67 = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    case 10: SetX(s, r.st, v); return;
    case 20: SetY(s, r.st, v); return;
    case 30: SetZ(s, r.st, v); return;
    case 11: SetX(s, r.ed, v); return;
    case 21: SetY(s, r.ed, v); return;
    case 31: SetZ(s, r.ed, v); return;
    default: return;
  }
}

// The result tells whether the code was used. TakeArc relies on it to go on to the two codes only
// an arc has, while a circle ignores it and so drops what is left.
template <class Record>  // CIRCLE and ARC
bool TakeRoundCommon(DxfReadState& s, Record& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return true;
    case 6: r.ltype = s.toUpperName(v); return true;
    case 40: r.hankei = s.toReal64(v); return true;
    case 62: r.color = s.toInt16(v); return true;
    case 67: r.code67 = s.toInt16(v); return true;
    case 60: r.code60 = s.toInt16(v); return true;
    case 210: SetX(s, r.code210, v); return true;
    case 220: SetY(s, r.code210, v); return true;
    case 230: SetZ(s, r.code210, v); return true;
    case 10: SetX(s, r.center, v); return true;
    case 20: SetY(s, r.center, v); return true;
    case 30: SetZ(s, r.center, v); return true;
    default: return false;
  }
}

void TakeArc(DxfReadState& s, TArcBlk& r, int code, std::string_view v) {
  if (TakeRoundCommon(s, r, code, v)) return;
  // Groups 50 and 51 are the arc's start and end angles, which DXF gives in degrees; they are
  // stored as read, with no conversion.
  if (code == 50) r.st = s.toReal64(v);
  if (code == 51) r.ed = s.toReal64(v);
}

// Header groups shared by LWPOLYLINE and POLYLINE.
bool TakePolylineHeader(DxfReadState& s, TLwpBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return true;
    case 6: r.ltype = s.toUpperName(v); return true;
    case 38: r.code38 = s.toReal64(v); return true;
    case 70: r.code70 = s.toInt16(v); return true;
    case 71: r.code71 = s.toInt16(v); return true;
    case 72: r.code72 = s.toInt16(v); return true;
    case 73: r.code73 = s.toInt16(v); return true;
    case 74: r.code74 = s.toInt16(v); return true;
    case 62: r.color = s.toInt16(v); return true;
    case 67: r.code67 = s.toInt16(v); return true;
    case 60: r.code60 = s.toInt16(v); return true;
    case 210: SetX(s, r.code210, v); return true;
    case 220: SetY(s, r.code210, v); return true;
    case 230: SetZ(s, r.code210, v); return true;
    default: return false;
  }
}

// All polylines of one context share a single vertex array. A vertex is tied to its polyline only
// by ihand, so the context must be the one the polyline was opened in, or the number points to
// another polyline.
DynArray<TLwpVer>& VertexArray(DxfReadState& s, bool inBlock) {
  return inBlock ? s.model.BlkLwpVerAry : s.model.EntLwpVerAry;
}

void TakeLwPolyline(DxfReadState& s, TLwpBlk& r, int code, std::string_view v) {
  if (TakePolylineHeader(s, r, code, v)) return;
  DynArray<TLwpVer>& vertices = VertexArray(s, s.openInBlock);
  // These codes are caught before the switch because a width may concern the vertices as well as
  // the header, so the helper is given both.
  if (code == 43 || code == 40 || code == 41) {
    TakeLwPolylineWidth(r, vertices, code, s.toReal64(v));
    return;
  }
  switch (code) {
    case 10: {
      // Layer and colour come before the vertices, so the colour is settled here.
      ApplyColourRules(s, r, s.openInBlock);
      const long double x = s.toReal80(v);
      TLwpVer& vertex = AppendRecord(vertices);
      // The polyline's own index is copied into the vertex: the vertices of the polyline at index
      // 2 all carry 2, wherever they lie in the shared array.
      vertex.ihand = r.ihand;
      vertex.code10.x = x;
      // An LWPOLYLINE vertex has only x and y in the file, so z comes from the elevation in group
      // 38. With 38 = 2.5 read first, each vertex gets z = 2.5; the value is copied here, so a
      // later 38 would not reach vertices already stored.
      vertex.code10.z = r.code38;
      AddVertexWidths(r);
      return;
    }
    case 20:
      // The x pair created the vertex, so y goes to the last one in the array. The test keeps
      // back() from being called while there is none.
      if (!vertices.empty()) vertices.back().code10.y = s.toReal80(v);
      return;
    case 42:
      if (!vertices.empty()) vertices.back().code42 = s.toReal64(v);
      return;
    default: return;
  }
}

void TakeVertexPair(DxfReadState& s, const DxfPair& pair, DynArray<TLwpVer>& vertices) {
  switch (pair.code) {
    // A code 0 pair adds no vertex by itself; the record is made when its group 10 arrives. Only
    // SEQEND ends the run.
    case 0:
      if (pair.value == "SEQEND") s.vertexRun = false;
      return;
    case 10: {
      const long double x = s.toReal80(pair.value);
      TLwpVer& vertex = AppendRecord(vertices);
      // The header is already closed at this point, so the polyline's number comes from the run's
      // saved state and not from the open record.
      vertex.ihand = s.vertexRunHandle;
      vertex.code10.x = x;
      return;
    }
    case 20:
      if (!vertices.empty()) vertices.back().code10.y = s.toReal80(pair.value);
      return;
    // Unlike LWPOLYLINE, each vertex here brings its own z, and the header's elevation is not
    // copied in.
    case 30:
      if (!vertices.empty()) vertices.back().code10.z = s.toReal80(pair.value);
      return;
    case 42:
      if (!vertices.empty()) vertices.back().code42 = s.toReal64(pair.value);
      return;
    default: return;
  }
}

void TakeVertexRun(DxfReadState& s, const DxfPair& pair) {
  DynArray<TLwpVer>& vertices = VertexArray(s, s.vertexRunInBlock);
  // The position reader goes first: on group 10 it appends the vertex, so the two calls after it
  // already find that vertex at the end of the array.
  TakeVertexPair(s, pair, vertices);
  TakeVertexWidths(s, pair, vertices);
  TakeVertexFace(s, pair, vertices);
}

void TakeText(DxfReadState& s, TTextBlk& r, int code, std::string_view v) {
  // Newer MTEXT ends with an embedded object whose own 70, 10, 11, 40... would
  // overwrite the text's fields: nothing after group 101 belongs to the text.
  if (s.attdefTag && TakeAttdefGroup(s, r, code, v)) return;
  // The frame reader is asked before the embedded-object test, so it still sees the pairs that the
  // test below throws away.
  if (r.mtflag && TakeMtextFrame(s, r, code, v)) return;
  // The flag set at group 101 stays on for the rest of this entity; StartEntity clears it, so the
  // next text is read in full.
  if (r.mtflag && (code == 101 || s.inEmbeddedObject)) {
    s.inEmbeddedObject = true;
    return;
  }
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    // Long MTEXT is split into several group 3 pieces with a last piece in group 1. Each is added
    // to the end in file order, so "Hel" followed by "lo" gives "Hello"; assigning instead would
    // keep only the last piece.
    case 1:
    case 3: r.str += s.toText(v); return;
    case 72: r.code72 = s.toInt16(v); return;
    // ATTRIB has its vertical alignment in group 74 where TEXT has it in 73, and uses 73 for
    // something else. Both end up in code73, so later code need not tell them apart; each kind
    // ignores the other's group.
    case 73:
      if (!r.atflag) r.code73 = s.toInt16(v);
      return;
    case 74:
      if (r.atflag) r.code73 = s.toInt16(v);
      return;
    case 70: r.code70 = s.toInt16(v); return;
    case 71: r.code71 = s.toInt16(v); return;
    case 40: r.code40 = s.toReal64(v); return;
    case 41: r.code41 = s.toReal64(v); return;
    case 44: r.code44 = s.toReal64(v); return;
    case 50: r.code50 = s.toReal64(v); return;
    case 62: r.color = s.toInt16(v); return;
    case 67: r.code67 = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    case 210: SetX(s, r.code210, v); return;
    case 220: SetY(s, r.code210, v); return;
    case 230: SetZ(s, r.code210, v); return;
    default:
      // The number passed picks the point by the last digit of its codes: 0 stands for 10, 20 and
      // 30, and 1 for 11, 21 and 31.
      if (!TakePointGroup(s, r.pt10, code, 0, v)) TakePointGroup(s, r.pt11, code, 1, v);
  }
}

void TakeInsert(DxfReadState& s, TInsertBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 2: r.name = s.toName(v); return;
    case 41: r.scale.x = s.toReal80(v); return;
    case 42: r.scale.y = s.toReal80(v); return;
    case 43: r.scale.z = s.toReal80(v); return;
    case 50: r.rotate = s.toReal64(v); return;
    case 62: r.color = s.toInt16(v); return;
    case 67: r.code67 = s.toInt16(v); return;
    case 66: r.code66 = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    default: TakePointGroup(s, r.base, code, 0, v);
  }
}

void TakeFace(DxfReadState& s, TFaceBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 62: r.color = s.toInt16(v); return;
    case 70: r.code70 = s.toInt16(v); return;
    case 67: r.code67 = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    // Only the x of a fourth corner raises count to 4, so a face whose file entry has no group 13
    // keeps the count its record began with. The other three corners are handled by the loop below
    // as codes 10 to 12 and their y and z.
    case 13:
      SetX(s, r.pt[3], v);
      r.count = 4;
      return;
    case 23: SetY(s, r.pt[3], v); return;
    case 33: SetZ(s, r.pt[3], v); return;
    default:
      for (int n = 0; n < 3; ++n) {
        if (TakePointGroup(s, r.pt[static_cast<std::size_t>(n)], code, n, v)) return;
      }
  }
}

void TakeEllipse(DxfReadState& s, TEllipseBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 40: r.henpei = s.toReal64(v); return;
    case 41: r.kaisi = s.toReal64(v); return;
    case 42: r.owari = s.toReal64(v); return;
    case 62: r.color = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    case 210: SetX(s, r.code210, v); return;
    case 220: SetY(s, r.code210, v); return;
    case 230: SetZ(s, r.code210, v); return;
    default:
      // In DXF, group 11 of an ellipse is the end of the major axis measured from the centre. It
      // is a vector, so moving the ellipse must not shift endpoint as if it were a position.
      if (!TakePointGroup(s, r.center, code, 0, v)) TakePointGroup(s, r.endpoint, code, 1, v);
  }
}

void TakeSolid(DxfReadState& s, TSolidBlk& r, int code, std::string_view v) {
  // Corners are kept in file order. DXF gives the last two corners of a SOLID crosswise, so the
  // outline runs p1, p2, p4, p3.
  if (TakeCommonGroups(s, r, code, v)) return;
  if (TakePointGroup(s, r.p1, code, 0, v)) return;
  if (TakePointGroup(s, r.p2, code, 1, v)) return;
  if (TakePointGroup(s, r.p3, code, 2, v)) return;
  TakePointGroup(s, r.p4, code, 3, v);
}

// Returns false when the pair completes the leader instead.
bool TakeLeader(DxfReadState& s, TLeaderBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return true;
    case 6: r.ltype = s.toUpperName(v); return true;
    case 41: r.code41 = s.toReal64(v); return true;
    case 60: r.code60 = s.toInt16(v); return true;
    // Group 76 announces the number of vertices and moves the index from its starting -1 to 0,
    // from where points are stored.
    case 76:
      r.code76 = s.toInt16(v);
      s.leaderVertexIndex = 0;
      return true;
    default: break;
  }
  // With 76 = 2, the second group 30 raises the index to 2, and the next pair not handled above
  // returns false, which closes the leader. Groups 8, 6, 41, 60 and 76 are handled earlier and so
  // do not close it.
  if (s.leaderVertexIndex >= r.code76) return false;
  // Only the first three vertices are kept; the rest are counted.
  TAcadPoint* vertex = s.leaderVertexIndex == 0   ? &r.p1
                       : s.leaderVertexIndex == 1 ? &r.p2
                       : s.leaderVertexIndex == 2 ? &r.p3
                                                  : nullptr;
  switch (code) {
    case 10: {
      const long double x = s.toReal80(v);
      if (vertex) vertex->x = x;
      return true;
    }
    case 20: {
      const long double y = s.toReal80(v);
      if (vertex) vertex->y = y;
      return true;
    }
    case 30: {
      const long double z = s.toReal80(v);
      if (vertex) vertex->z = z;
      // The z pair is what ends a vertex. The index moves on only here, so x and y must come
      // before z, and a vertex beyond the third is still counted.
      ++s.leaderVertexIndex;
      return true;
    }
    default: return true;
  }
}

void TakeSpline(DxfReadState& s, TSplineBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 70: r.code70 = s.toInt16(v); return;
    case 71: r.code71 = s.toInt16(v); return;
    case 72: r.code72 = s.toInt16(v); return;
    case 73: r.code73 = s.toInt16(v); return;
    case 74: r.code74 = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    case 62: r.color = s.toInt16(v); return;
    // Group 10 opens a new control point and 20 and 30 fill in the last one; 11, 21 and 31 do the
    // same for fit points. A y or z that arrives before any x is dropped.
    case 10: {
      TAcadPoint point;
      point.x = s.toReal80(v);
      r.code10Ary.push_back(point);
      return;
    }
    case 20:
      if (!r.code10Ary.empty()) SetY(s, r.code10Ary.back(), v);
      return;
    case 30:
      if (!r.code10Ary.empty()) SetZ(s, r.code10Ary.back(), v);
      return;
    // Knots (40) and weights (41) repeat, one pair for each value, so they are collected in file
    // order. The lists grow with what is read; the counts in groups 72 to 74 are stored but do not
    // size them.
    case 40: r.code40Ary.push_back(s.toReal64(v)); return;
    case 41: r.code41Ary.push_back(s.toReal64(v)); return;
    case 11: {
      TAcadPoint point;
      point.x = s.toReal80(v);
      r.code11Ary.push_back(point);
      return;
    }
    case 21:
      if (!r.code11Ary.empty()) SetY(s, r.code11Ary.back(), v);
      return;
    case 31:
      if (!r.code11Ary.empty()) SetZ(s, r.code11Ary.back(), v);
      return;
    default: return;
  }
}

void TakeDimension(DxfReadState& s, TDimensionBlk& r, int code, std::string_view v) {
  switch (code) {
    case 8: r.layer = s.toName(v); return;
    case 6: r.ltype = s.toUpperName(v); return;
    case 2: r.dimblkName = s.toName(v); return;
    case 40: r.code40 = s.toReal64(v); return;
    case 50: r.code50 = s.toReal64(v); return;
    case 51: r.code51 = s.toReal64(v); return;
    case 70: r.dimtype = s.toInt16(v); return;
    case 62: r.color = s.toInt16(v); return;
    case 60: r.code60 = s.toInt16(v); return;
    case 210: SetX(s, r.code210, v); return;
    case 220: SetY(s, r.code210, v); return;
    case 230: SetZ(s, r.code210, v); return;
    default: break;
  }
  // The place in this list is the last digit of the group codes, so the order must not change:
  // &r.P5 at index 5 takes 15, 25 and 35.
  TAcadPoint* points[] = {&r.p0, &r.p1, &r.p2, &r.p3, &r.p4, &r.P5, &r.P6};
  for (int n = 0; n < 7; ++n) {
    if (TakePointGroup(s, *points[n], code, n, v)) return;
  }
}

void TakePoint(DxfReadState& s, TPointBlk& r, int code, std::string_view v) {
  if (!TakeCommonGroups(s, r, code, v)) TakePointGroup(s, r.pt, code, 0, v);
}

// The open record, found by kind, context and index (references into the
// arrays would not survive their growth).
TLwpBlk& OpenPolyline(DxfReadState& s) {
  // Blocks and the drawing itself number their polylines separately, so openIndex makes sense only
  // together with openInBlock.
  return (s.openInBlock ? s.model.BlkLwpAry : s.model.EntLwpAry)[s.openIndex];
}

TInsertBlk& OpenInsert(DxfReadState& s) {
  // References inside a block are held by the block's own record, unlike the other kinds, which
  // share one array for all blocks. The block must therefore still be the last in BlockAry when
  // its reference is completed.
  if (s.openInBlock) return s.model.BlockAry.back().InsertAry[s.openIndex];
  return s.model.EntInsertAry[s.openIndex];
}

template <class Record>
void CompleteInArray(DxfReadState& s, DynArray<Record>& array) {
  // The array passed must be the one StartEntity appended to, because openIndex is a position in
  // that array alone.
  ApplyColourRules(s, array[s.openIndex], s.openInBlock);
}

void CompleteText(DxfReadState& s) {
  DynArray<TTextBlk>& texts = s.openInBlock ? s.model.BlkTextAry : s.model.EntTextAry;
  // A text with no characters is removed. It is the last element, since nothing is appended to its
  // array while it is open, so pop_back takes the right one. The colour rules are skipped, and its
  // layer is not looked up.
  if (texts[s.openIndex].str.isEmpty()) {
    texts.pop_back();  // the next text takes its place
    return;
  }
  ApplyColourRules(s, texts[s.openIndex], s.openInBlock);
}

// The code 0 pair after a POLYLINE header: colour rules, then vertices or the end.
void CompletePolylineHeader(DxfReadState& s, std::string_view value) {
  TLwpBlk& polyline = OpenPolyline(s);
  ApplyColourRules(s, polyline, s.openInBlock);
  // The vertices will come after the polyline has stopped being the open record, so its context
  // and number are saved here for TakeVertexRun. With any other value no run starts and the
  // polyline has no vertices.
  if (value == "VERTEX") {
    s.vertexRun = true;
    s.vertexRunInBlock = s.openInBlock;
    s.vertexRunHandle = polyline.ihand;
  }
}

// Links an entity name in the file to the kind of record it fills. With keptInBlock false, the
// entity is ignored inside a block definition.
struct KindName {
  std::string_view name;
  EntityKind kind;
  bool keptInBlock;
};

// Several names can share a kind, and StartEntity keeps the differences in flags of the record,
// such as ray for RAY. Adding a kind here also needs a case in StartEntity, TakeIntoOpen and
// CompleteOpenEntity.
constexpr KindName kKindNames[] = {
    {"LINE", EntityKind::Line, true},         {"CIRCLE", EntityKind::Circle, true},
    {"ARC", EntityKind::Arc, true},           {"LWPOLYLINE", EntityKind::LwPolyline, true},
    {"POLYLINE", EntityKind::Polyline, true}, {"TEXT", EntityKind::Text, true},
    {"ATTRIB", EntityKind::Text, true},       {"MTEXT", EntityKind::Text, true},
    {"INSERT", EntityKind::Insert, true},     {"ELLIPSE", EntityKind::Ellipse, true},
    {"SOLID", EntityKind::Solid, true},       {"TRACE", EntityKind::Solid, true},
    {"3DFACE", EntityKind::Face, true},       {"LEADER", EntityKind::Leader, true},
    {"SPLINE", EntityKind::Spline, true},     {"DIMENSION", EntityKind::Dimension, true},
    {"HATCH", EntityKind::Hatch, true},       {"POINT", EntityKind::Point, true},
    {"XLINE", EntityKind::Xline, false},      {"RAY", EntityKind::Xline, false},
    {"ATTDEF", EntityKind::Text, false},
    {"ARC_DIMENSION", EntityKind::Dimension, true}, {"ACAD_TABLE", EntityKind::Picture, true},
    {"MESH", EntityKind::Mesh, true},               {"MLINE", EntityKind::Mline, true},
    {"MULTILEADER", EntityKind::Multileader, true},
};

// Appends a record to the array and returns it with its index.
template <class Record>
Record& Append(DynArray<Record>& array, std::size_t& index, void*& openRecord) {
  Record& record = AppendRecord(array);
  index = static_cast<std::size_t>(array.size() - 1);
  // The pointer loses its type here and is cast back by kind in TakeIntoOpen. It stays good only
  // until the array grows again; the index is kept beside it for use at completion.
  openRecord = &record;
  return record;
}

// When this returns early, openKind stays None, because TakeEntityPair has closed the previous
// entity. The pairs of a skipped entity then fall through unread until the next code 0.
void StartEntity(DxfReadState& s, std::string_view kindName) {
  const bool inBlock = s.inBlockBody;
  const KindName* found = nullptr;
  for (const KindName& entry : kKindNames) {
    if (entry.name == kindName) found = &entry;
  }
  // Kinds the reader does not know may carry a picture of themselves.
  static constexpr KindName kProxy{"", EntityKind::Proxy, true};
  if (!found && MayCarryProxyGraphics(kindName)) found = &kProxy;
  if (!found || (inBlock && !found->keptInBlock)) return;
  // Without a block record there is no name to take and nowhere to put a reference, and back()
  // below needs at least one element.
  if (inBlock && s.model.BlockAry.empty()) return;
  DrawingModel& m = s.model;
  const SharedName blockName = inBlock ? s.blockName(m.BlockAry.back().name) : SharedName();
  std::size_t index = 0;
  // Starts as the table's kind, but StartKindRecord may answer with another one, and that is what
  // is opened.
  EntityKind kind = found->kind;
  switch (found->kind) {
    case EntityKind::None: return;
    case EntityKind::Line:
      Append(inBlock ? m.BlkLineAry : m.EntLineAry, index, s.openRecord).bname = blockName;
      break;
    case EntityKind::Circle:
      Append(inBlock ? m.BlkCircleAry : m.EntCircleAry, index, s.openRecord).bname = blockName;
      break;
    case EntityKind::Arc:
      Append(inBlock ? m.BlkArcAry : m.EntArcAry, index, s.openRecord).bname = blockName;
      break;
    case EntityKind::LwPolyline:
    case EntityKind::Polyline: {
      TLwpBlk& r = Append(inBlock ? m.BlkLwpAry : m.EntLwpAry, index, s.openRecord);
      r.bname = blockName;
      // The number is the polyline's position in its own array, and its vertices copy it. The
      // first polyline in the drawing and the first in a block both get 0, kept apart by their
      // separate arrays.
      r.ihand = static_cast<std::int32_t>(index);
      break;
    }
    case EntityKind::Text: {
      TTextBlk& r = Append(inBlock ? m.BlkTextAry : m.EntTextAry, index, s.openRecord);
      r.bname = blockName;
      // ATTDEF comes this way too with both flags false; it is told apart by attdefTag, set
      // further down.
      r.mtflag = kindName == "MTEXT";
      r.atflag = kindName == "ATTRIB";
      break;
    }
    case EntityKind::Xline: {
      // There is no array for blocks here; the table's keptInBlock = false for XLINE and RAY is
      // what keeps them from arriving with inBlock set.
      TXlineBlk& r = Append(m.EntXlineAry, index, s.openRecord);
      r.ray = kindName == "RAY";
      break;
    }
    case EntityKind::Insert:
      Append(inBlock ? m.BlockAry.back().InsertAry : m.EntInsertAry, index, s.openRecord).dimBlkName = s.lastBlockName;
      break;
    case EntityKind::Ellipse:
      Append(inBlock ? m.BlkEllipseAry : m.EntEllipseAry, index, s.openRecord).bname = blockName;
      break;
    case EntityKind::Solid:
      Append(inBlock ? m.BlkSolidAry : m.EntSolidAry, index, s.openRecord).bname = blockName;
      break;
    case EntityKind::Face: Append(inBlock ? m.BlkFaceAry : m.FaceAry, index, s.openRecord).bname = blockName; break;
    case EntityKind::Leader:
      Append(inBlock ? m.BlkLeaderAry : m.LeaderAry, index, s.openRecord).bname = blockName;
      // -1 means that the vertex count has not been read yet.
      s.leaderVertexIndex = -1;
      break;
    case EntityKind::Spline:
      Append(inBlock ? m.BlkSplineAry : m.EntSplineAry, index, s.openRecord).bname = blockName;
      break;
    case EntityKind::Hatch:
      Append(inBlock ? m.BlkHatchAry : m.EntHatchAry, index, s.openRecord).bname = blockName;
      // Starts from a fresh reading state, so no half-read edge or count is carried over from the
      // hatch before.
      s.hatch = HatchReading{};
      break;
    case EntityKind::Point:
      Append(inBlock ? m.BlkPointAry : m.EntPointAry, index, s.openRecord).bname = blockName;
      break;
    case EntityKind::Proxy:
      Append(inBlock ? m.BlkProxyAry : m.EntProxyAry, index, s.openRecord).bname = blockName;
      s.proxyBytesLeft = 0;
      s.proxyPastEntityGroups = false;
      break;
    case EntityKind::Dimension:
      if (!inBlock) {
        Append(m.DimensionAry, index, s.openRecord);
        break;
      }
      [[fallthrough]];  // inside a block: a reference to its picture
    case EntityKind::Mesh:
    case EntityKind::Mline:
    case EntityKind::Multileader:
    case EntityKind::Picture: kind = StartKindRecord(s, kindName, found->kind, inBlock, blockName, index); break;
  }
  // The state is set after the record exists, so openKind, openIndex and openInBlock always
  // describe the same element.
  s.openKind = kind;
  s.inEmbeddedObject = false;
  s.mtextFrame = MtextFrameReading{};
  s.attdefTag = kindName == "ATTDEF";
  // A copy of the context at the start. Completion uses this one, so it finds the right array even
  // if the reader has left the block by then.
  s.openInBlock = inBlock;
  s.openIndex = index;
}

// The open entity takes a pair other than code 0. Returns false when the pair
// completes it instead (a LEADER past its vertices).
bool TakeIntoOpen(DxfReadState& s, int code, std::string_view v) {
  // The open record stays where it is until the next one starts: nothing
  // else is appended to its array meanwhile.
  void* const r = s.openRecord;
  // True colour (420) and linetype scale (48) mean the same for all kinds, so they are tried here
  // once. If the helper does not take the pair, it goes on to the kind's own reader.
  if ((code == 420 || code == 48) && TakeLookGroup(s, s.openKind, r, code, v)) return true;
  // Each cast must name the type StartEntity appended for that kind; the pointer is untyped, so
  // the compiler cannot catch a mismatch.
  switch (s.openKind) {
    case EntityKind::None: return true;
    case EntityKind::Line: TakeLine(s, *static_cast<TAcadLineBlk*>(r), code, v); return true;
    case EntityKind::Circle: TakeRoundCommon(s, *static_cast<TCircleBlk*>(r), code, v); return true;
    case EntityKind::Arc: TakeArc(s, *static_cast<TArcBlk*>(r), code, v); return true;
    case EntityKind::LwPolyline: TakeLwPolyline(s, *static_cast<TLwpBlk*>(r), code, v); return true;
    case EntityKind::Polyline: {
      TLwpBlk& polyline = *static_cast<TLwpBlk*>(r);
      if (code == 40) polyline.width = s.toReal64(v);  // the default start width
      if (code == 41) polyline.endWidth = s.toReal64(v);  // and end width
      TakePolylineHeader(s, polyline, code, v);
      return true;
    }
    case EntityKind::Hatch: TakeHatch(s, *static_cast<THatchBlk*>(r), code, v); return true;
    case EntityKind::Point: TakePoint(s, *static_cast<TPointBlk*>(r), code, v); return true;
    case EntityKind::Text: TakeText(s, *static_cast<TTextBlk*>(r), code, v); return true;
    case EntityKind::Insert: TakeInsert(s, *static_cast<TInsertBlk*>(r), code, v); return true;
    case EntityKind::Ellipse: TakeEllipse(s, *static_cast<TEllipseBlk*>(r), code, v); return true;
    case EntityKind::Solid: TakeSolid(s, *static_cast<TSolidBlk*>(r), code, v); return true;
    case EntityKind::Face: TakeFace(s, *static_cast<TFaceBlk*>(r), code, v); return true;
    // The only kind that can answer false, and so the only one that is closed by something other
    // than the next code 0.
    case EntityKind::Leader: return TakeLeader(s, *static_cast<TLeaderBlk*>(r), code, v);
    case EntityKind::Spline: TakeSpline(s, *static_cast<TSplineBlk*>(r), code, v); return true;
    case EntityKind::Dimension: TakeDimension(s, *static_cast<TDimensionBlk*>(r), code, v); return true;
    case EntityKind::Xline: TakeXline(s, *static_cast<TXlineBlk*>(r), code, v); return true;
    case EntityKind::Proxy: TakeProxyGroup(s, *static_cast<TProxyBlk*>(r), code, v); return true;
    case EntityKind::Mesh:
    case EntityKind::Mline:
    case EntityKind::Multileader:
    case EntityKind::Picture: TakeKindPair(s, code, v); return true;
  }
  return true;
}

}  // namespace

// Does nothing when no entity is open, and marks none as open at the end, so a second call has no
// effect. An entity still open when the pairs run out is finished only by calling this.
void CompleteOpenEntity(DxfReadState& s) {
  DrawingModel& m = s.model;
  const bool b = s.openInBlock;
  switch (s.openKind) {
    case EntityKind::None: return;
    case EntityKind::Line: CompleteInArray(s, b ? m.BlkLineAry : m.EntLineAry); break;
    case EntityKind::Circle: CompleteInArray(s, b ? m.BlkCircleAry : m.EntCircleAry); break;
    case EntityKind::Arc: CompleteInArray(s, b ? m.BlkArcAry : m.EntArcAry); break;
    case EntityKind::LwPolyline: break;  // its colour was settled at the first vertex
    // A code 0 pair closes a polyline through CompletePolylineHeader instead, so this case serves
    // a call made while the header is still open.
    case EntityKind::Polyline: ApplyColourRules(s, OpenPolyline(s), b); break;
    case EntityKind::Text: CompleteText(s); break;
    case EntityKind::Insert:
    // Entities shown by a picture are kept as references in the same arrays as INSERT, so they are
    // completed alike.
    case EntityKind::Picture: ApplyColourRules(s, OpenInsert(s), b); break;
    // A mesh is held as a polyline record, so it is found the same way as one.
    case EntityKind::Mesh: ApplyColourRules(s, OpenPolyline(s), b); break;
    // MLINE and MULTILEADER each have one array for both contexts; openInBlock still decides which
    // colour rules apply.
    case EntityKind::Mline: CompleteInArray(s, m.MlineAry); break;
    case EntityKind::Multileader: CompleteInArray(s, m.MleaderAry); break;
    case EntityKind::Ellipse: CompleteInArray(s, b ? m.BlkEllipseAry : m.EntEllipseAry); break;
    case EntityKind::Solid: CompleteInArray(s, b ? m.BlkSolidAry : m.EntSolidAry); break;
    case EntityKind::Face: CompleteInArray(s, b ? m.BlkFaceAry : m.FaceAry); break;
    case EntityKind::Leader:
      CompleteInArray(s, b ? m.BlkLeaderAry : m.LeaderAry);
      s.leaderVertexIndex = -1;
      break;
    case EntityKind::Spline: CompleteInArray(s, b ? m.BlkSplineAry : m.EntSplineAry); break;
    case EntityKind::Hatch: {
      THatchBlk& hatch = (b ? m.BlkHatchAry : m.EntHatchAry)[s.openIndex];
      // The edge being read when the hatch ends is closed here, while s.hatch still belongs to
      // this hatch; the next one resets that state.
      CloseHatchEdge(s.hatch, hatch, s.hatchSplineChords);
      ApplyColourRules(s, hatch, b);
      break;
    }
    case EntityKind::Point: CompleteInArray(s, b ? m.BlkPointAry : m.EntPointAry); break;
    case EntityKind::Dimension: CompleteInArray(s, m.DimensionAry); break;
    case EntityKind::Xline: CompleteInArray(s, m.EntXlineAry); break;
    case EntityKind::Proxy: {
      DynArray<TProxyBlk>& proxies = b ? m.BlkProxyAry : m.EntProxyAry;
      // A proxy without graphics is dropped like an empty text. It is the last in its array, so
      // the index of the records before it does not change.
      if (proxies[s.openIndex].graphics.isEmpty()) {
        proxies.pop_back();  // nothing to draw: the next one takes its place
      } else {
        CompleteInArray(s, proxies);
      }
      break;
    }
  }
  s.openKind = EntityKind::None;
}

// Order matters: the old entity is closed, the vertex run sees the pair, and only then may a new
// entity open. For POLYLINE, VERTEX, 10, 20, SEQEND, the first VERTEX closes the header and starts
// the run, 10 and 20 make a vertex, and SEQEND ends the run.
void TakeEntityPair(DxfReadState& s, const DxfPair& pair) {
  if (s.openKind != EntityKind::None) {
    if (pair.code == 0) {
      if (s.openKind == EntityKind::Polyline) {
        CompletePolylineHeader(s, pair.value);
        // The header's colour has just been settled, so the polyline is marked closed directly
        // rather than completed a second time.
        s.openKind = EntityKind::None;
      } else {
        CompleteOpenEntity(s);
      }
    } else if (!TakeIntoOpen(s, pair.code, pair.value)) {
      // The pair that ends a leader is not handed to anyone else; later pairs are ignored until
      // the next code 0.
      CompleteOpenEntity(s);
    }
  }
  // The VERTEX pair that started the run passes through here as well.
  if (s.vertexRun) TakeVertexRun(s, pair);
  // Comes last because it sets openKind: done earlier, the new entity would be closed at once by
  // its own code 0 pair.
  if (pair.code == 0) StartEntity(s, pair.value);
}
