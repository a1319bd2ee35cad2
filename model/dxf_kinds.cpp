/*
 * Turns the pairs of meshes, polyface faces, multilines, multileaders, picture references and
 * multiline styles into model records. StartKindRecord appends a record and leaves a pointer to it
 * in the read state; TakeKindPair then hands each later pair to the reader that matches the open
 * kind. Polyline vertices and the OBJECTS section have entry points of their own that do not use
 * the open record. What one pair must remember for the next (values left, nesting depth, flags)
 * sits in s.kinds, so the pairs have to come in file order.
 */
#include "model/dxf_kinds.h"

#include "model/array_growth.h"
#include "model/dxf_entity_groups.h"
#include "model/dxf_numbers.h"

#include <cmath>

namespace {

// An integer too wide for 16 bits (counts, raw colours), or 0.
std::int64_t WideInteger(std::string_view value) {
  // Read as a real because ParseDxfInteger refuses what does not fit 32 signed bits, such as
  // 3221225472. The 1e15 bound keeps the cast in range; a fraction is cut off.
  const std::optional<long double> number = ParseDxfReal(value);
  if (!number || !std::isfinite(*number) || std::fabs(*number) > 1e15L) return 0;
  return static_cast<std::int64_t>(*number);
}


// A raw colour (MULTILEADER 91, 92, 93): BYLAYER, BYBLOCK or an index; a
// true colour counts as BYBLOCK, the multileader's own.
std::int16_t RawColour(std::int64_t raw) {
  // The top byte tells the kind, and the cast makes signed and unsigned spellings equal:
  // -1073741824 and 3221225472 both give 0xC0000000, so BYLAYER. 0xC3000001 gives index 1.
  const auto kind = static_cast<std::uint32_t>(raw) >> 24;
  if (kind == 0xC0) return kColorByLayer;
  if (kind == 0xC3) return static_cast<std::int16_t>(raw & 0xFF);
  return kColorByBlock;
}

// Has to pick the same side, block or entities, as StartKindRecord did for the polyline, since a
// vertex's ihand is an index into that side's array.
DynArray<TLwpVer>& Vertices(DxfReadState& s) { return s.openInBlock ? s.model.BlkLwpVerAry : s.model.EntLwpVerAry; }

// Faces are stored flat, each as a corner count followed by its corners. With 93 = 4, the values
// 3, 0, 1, 2 in groups 90 become 3, 1, 2, 3 in r.faces.
void TakeMesh(DxfReadState& s, TLwpBlk& r, int code, std::string_view v) {
  KindsReading& k = s.kinds;
  if (TakeCommonGroups(s, r, code, v)) return;
  DynArray<TLwpVer>& vertices = Vertices(s);
  switch (code) {
    case 10: {
      const long double x = s.toReal80(v);
      TLwpVer& vertex = AppendRecord(vertices);
      vertex.ihand = r.ihand;
      vertex.code10.x = x;
      // Both bits together mark a polyface's point; 128 without 64 would mark a face record, as
      // TakeVertexFace tests it.
      vertex.code70 = 64 | 128;
      return;
    }
    case 20:
    case 30:
      // The handle check keeps a stray y or z from changing the last vertex of an earlier
      // polyline.
      if (!vertices.isEmpty() && vertices.back().ihand == r.ihand) {
        (code == 20 ? vertices.back().code10.y : vertices.back().code10.z) = s.toReal80(v);
      }
      return;
    case 93:
      k.faceValuesLeft = std::max<std::int64_t>(0, WideInteger(v));
      k.cornersLeft = 0;
      return;
    case 94: k.faceValuesLeft = 0; return;
    case 90: {
      // Group 90 counts only inside the face list, which 93 opens and 94 or the last announced
      // value closes.
      if (k.faceValuesLeft <= 0) return;
      --k.faceValuesLeft;
      const std::int64_t value = WideInteger(v);
      if (k.cornersLeft > 0) {
        // Corners count from 0 here, from 1 in a polyface.
        r.faces.push_back(value >= 0 && value < INT32_MAX ? static_cast<std::int32_t>(value + 1) : 0);
        --k.cornersLeft;
      } else if (value > 0) {
        // A count of zero or less uses up its value but starts no face, so the next value is read
        // as a count again.
        k.cornersLeft = static_cast<std::int32_t>(std::min<std::int64_t>(value, INT32_MAX));
        r.faces.push_back(k.cornersLeft);
      }
      return;
    }
    default: return;
  }
}

void TakePicture(DxfReadState& s, TInsertBlk& r, int code, std::string_view v) {
  KindsReading& k = s.kinds;
  // The extrusion is kept from the common groups and matches nothing further down, so the INSERT's
  // own stays as it was created.
  if (code != 210 && code != 220 && code != 230 && TakeCommonGroups(s, r, code, v)) return;
  switch (code) {
    case 2:  // a table's later groups 2 are pieces of cell texts
      if (!k.nameTaken) r.name = s.toName(v);
      k.nameTaken = true;
      return;
    default: break;
  }
  if (!k.takesBase || k.baseTaken) return;
  // Group 30 completes the insertion point; from then on further groups 10, 20 and 30 leave it
  // alone.
  if (TakePointGroup(s, r.base, code, 0, v) && code == 30) k.baseTaken = true;
}

void TakeMline(DxfReadState& s, TMlineBlk& r, int code, std::string_view v) {
  if (TakeCommonGroups(s, r, code, v)) return;
  switch (code) {
    case 2: r.styleName = s.toName(v); return;
    case 340: r.styleHandle = s.toText(v); return;
    case 40: r.scale = s.toReal64(v); return;
    case 70: r.justification = s.toInt16(v); return;
    case 71: r.code71 = s.toInt16(v); return;
    // Group 11 opens a vertex and then falls to the point readers below, which store its x.
    // Directions (12) and miters (13) go to the vertex opened last.
    case 11: r.vertices.push_back({}); break;
    // Each group 74 opens a new parameter list in the current vertex, and the groups 41 after it
    // fill that list; a 41 with no list open is dropped.
    case 74:
      if (!r.vertices.isEmpty()) r.vertices.last().params.push_back({});
      return;
    case 41:
      if (!r.vertices.isEmpty() && !r.vertices.last().params.isEmpty()) {
        r.vertices.last().params.last().push_back(s.toReal64(v));
      }
      return;
    default: break;
  }
  if (r.vertices.isEmpty()) return;
  TMlineVertex& vertex = r.vertices.last();
  if (!TakePointGroup(s, vertex.point, code, 1, v) && !TakePointGroup(s, vertex.direction, code, 2, v)) {
    TakePointGroup(s, vertex.miter, code, 3, v);
  }
}

void TakeMleaderContext(DxfReadState& s, TMleaderBlk& r, int code, std::string_view v) {
  KindsReading& k = s.kinds;
  switch (code) {
    case 301: k.mleaderDepth = 0; return;
    case 302:
      k.mleaderDepth = 2;
      k.leaderFirstLine = r.lines.size();
      k.landing = {};
      k.dogleg = {1, 0, 0};
      k.doglegLength = 0;
      k.hasDogleg = true;
      return;
    case 140: r.arrowSize = s.toReal64(v); return;
    case 41: r.textHeight = s.toReal64(v); return;
    case 290: r.hasText = WideInteger(v) != 0; return;
    case 304: r.text = s.toText(v); return;
    case 40: k.mleaderScale = s.toReal64(v); return;
    // The scale is applied as the width is read, so group 40 has to come first: a scale of 2 and a
    // width of 5 give 10.
    case 43: r.textWidth = s.toReal64(v) * k.mleaderScale; return;
    case 171: r.textAttachment = s.toInt16(v); return;
    case 296: r.hasBlock = WideInteger(v) != 0; return;
    case 341: r.blockHandle = s.toText(v); return;
    case 46: r.blockRotation = s.toReal64(v); return;
    default: break;
  }
  if (TakePointGroup(s, r.textPoint, code, 2, v) || TakePointGroup(s, r.textDirection, code, 3, v)) return;
  if (TakePointGroup(s, r.blockPoint, code, 5, v)) return;
  TakePointGroup(s, r.blockScale, code, 6, v);
}

void TakeMleaderLeader(DxfReadState& s, TMleaderBlk& r, int code, std::string_view v) {
  KindsReading& k = s.kinds;
  switch (code) {
    case 304:
      k.mleaderDepth = 3;
      r.lines.push_back({});
      return;
    case 40: k.doglegLength = s.toReal64(v); return;
    case 271: k.hasDogleg = WideInteger(v) == 0; return;  // text attached above or below: no dogleg
    case 303: {
      k.mleaderDepth = 1;
      // The landing point is known for certain only when the leader closes, so it is now added as
      // the last point of each line opened since 302. Lines of earlier leaders keep their ends.
      for (qsizetype i = k.leaderFirstLine; i < r.lines.size(); ++i) r.lines[i].push_back(k.landing);
      const real80 length = std::hypot(k.dogleg.x, k.dogleg.y, k.dogleg.z);
      if (k.hasDogleg && k.doglegLength != 0 && length > 0 && std::isfinite(length)) {
        // The direction need not have length 1: landing (10, 5, 0), direction (2, 0, 0) and length
        // 4 give f = 2 and an end at (14, 5, 0). A zero direction was ruled out above, as it would
        // divide by zero.
        const real80 f = k.doglegLength / length;
        r.doglegs.push_back(
            {k.landing, {k.landing.x + k.dogleg.x * f, k.landing.y + k.dogleg.y * f, k.landing.z + k.dogleg.z * f}});
      }
      return;
    }
    default: break;
  }
  if (!TakePointGroup(s, k.landing, code, 0, v)) TakePointGroup(s, k.dogleg, code, 1, v);
}

void TakeMleader(DxfReadState& s, TMleaderBlk& r, int code, std::string_view v) {
  KindsReading& k = s.kinds;
  // Depth is tested before the common groups because codes change meaning with it: 304 is the text
  // at depth 1 but opens a line at depth 2, and 40 is a scale in one and a dogleg length in the
  // other.
  switch (k.mleaderDepth) {
    case 1: TakeMleaderContext(s, r, code, v); return;
    case 2: TakeMleaderLeader(s, r, code, v); return;
    case 3:
      if (code == 305) {
        k.mleaderDepth = 2;
      } else if (!r.lines.isEmpty()) {
        if (code == 10) r.lines.last().push_back({});
        if (!r.lines.last().isEmpty()) TakePointGroup(s, r.lines.last().last(), code, 0, v);
      }
      return;
    default: break;
  }
  if (TakeCommonGroups(s, r, code, v)) return;
  switch (code) {
    case 300: k.mleaderDepth = 1; return;
    case 170: r.lineType = s.toInt16(v); return;
    case 91: r.lineColor = RawColour(WideInteger(v)); return;
    case 291: r.hasDogleg = WideInteger(v) != 0; return;
    case 344:
      // The block named in the context (341) wins in either order: it overwrites this one, while
      // this one only fills an empty handle.
      if (r.blockHandle.isEmpty()) r.blockHandle = s.toText(v);
      return;
    default: return;
  }
}

}  // namespace

void TakeVertexFace(DxfReadState& s, const DxfPair& pair, DynArray<TLwpVer>& vertices) {
  KindsReading& k = s.kinds;
  DynArray<TLwpBlk>& polylines = s.vertexRunInBlock ? s.model.BlkLwpAry : s.model.EntLwpAry;
  if (s.vertexRunHandle < 0 || s.vertexRunHandle >= polylines.size()) return;
  switch (pair.code) {
    case 0: {
      // Flags of 128 make a face, 192 a point of the mesh. This waits for the code 0 because
      // flags, point and corners may come in any order.
      const bool face = (k.vertexFlags & 128) && !(k.vertexFlags & 64);
      if (k.vertexHasPoint && !vertices.isEmpty()) vertices.back().code70 = k.vertexFlags;
      if (face) {
        QList<std::int32_t>& faces = polylines[s.vertexRunHandle].faces;
        // Unused corners are 0 and are left out of the count: 1, 2, 3, 0 is stored as 3, 1, 2, 3.
        // Negative corners count and keep their sign.
        const auto corners = static_cast<std::int32_t>(std::count_if(k.corners.begin(), k.corners.end(),
                                                                     [](std::int32_t c) { return c != 0; }));
        if (corners > 0) {
          faces.push_back(corners);
          for (const std::int32_t c : k.corners) {
            if (c != 0) faces.push_back(c);
          }
        }
      }
      k.vertexFlags = 0;
      k.corners = {};
      k.vertexHasPoint = false;
      return;
    }
    case 10: k.vertexHasPoint = true; return;
    case 70: k.vertexFlags = s.toInt16(pair.value); return;
    case 71:
    case 72:
    case 73:
    case 74: k.corners[static_cast<std::size_t>(pair.code - 71)] = s.toInt16(pair.value); return;
    default: return;
  }
}

// The record goes out through an untyped pointer, so the kind returned here must match the array
// chosen: TakeKindPair casts by that kind alone. With inBlock set, a picture needs a block already
// in BlockAry.
EntityKind StartKindRecord(DxfReadState& s, std::string_view kindName, EntityKind kind, bool inBlock,
                           const SharedName& blockName, std::size_t& index) {
  DrawingModel& m = s.model;
  KindsReading& k = s.kinds;
  const auto open = [&](auto& array) -> auto& {
    auto& record = AppendRecord(array);
    index = static_cast<std::size_t>(array.size() - 1);
    s.openRecord = &record;
    return record;
  };
  switch (kind) {
    case EntityKind::Mesh: {
      TLwpBlk& r = open(inBlock ? m.BlkLwpAry : m.EntLwpAry);
      r.bname = blockName;
      r.ihand = static_cast<std::int32_t>(index);
      r.code70 = 64;  // drawn as a polyface
      k.faceValuesLeft = 0;
      k.cornersLeft = 0;
      return kind;
    }
    case EntityKind::Mline: open(m.MlineAry).bname = blockName; return kind;
    case EntityKind::Multileader:
      open(m.MleaderAry).bname = blockName;
      k.mleaderDepth = 0;
      k.mleaderScale = 1;
      return kind;
    default: break;
  }
  // A table, or a dimension inside a block: an INSERT of its picture.
  k.nameTaken = false;
  k.baseTaken = false;
  // Only a table's insertion point is read; a dimension's INSERT keeps the base it was created
  // with.
  k.takesBase = kindName == "ACAD_TABLE";
  open(inBlock ? m.BlockAry.back().InsertAry : m.EntInsertAry).dimBlkName = s.lastBlockName;
  return EntityKind::Picture;
}

void TakeKindPair(DxfReadState& s, int code, std::string_view v) {
  void* const r = s.openRecord;
  switch (s.openKind) {
    case EntityKind::Mesh: TakeMesh(s, *static_cast<TLwpBlk*>(r), code, v); return;
    case EntityKind::Picture: TakePicture(s, *static_cast<TInsertBlk*>(r), code, v); return;
    case EntityKind::Mline: TakeMline(s, *static_cast<TMlineBlk*>(r), code, v); return;
    case EntityKind::Multileader: TakeMleader(s, *static_cast<TMleaderBlk*>(r), code, v); return;
    default: return;
  }
}

void TakeObjectsPair(DxfReadState& s, const DxfPair& pair) {
  KindsReading& k = s.kinds;
  if (!k.inObjects) {
    // Tests the flag left by the previous pair before renewing it, so OBJECTS counts only directly
    // after 0 SECTION and not as a name elsewhere.
    if (k.afterSection && pair.is(2, "OBJECTS")) k.inObjects = true;
    k.afterSection = pair.is(0, "SECTION");
    return;
  }
  if (pair.code == 0) {
    // Every code 0 ends the open style, and only another MLINESTYLE opens a new one; groups of
    // other objects are skipped.
    k.inMlineStyle = pair.value == "MLINESTYLE";
    if (k.inMlineStyle) s.model.MlineStyleAry.push_back({});
    if (pair.value == "ENDSEC") k.inObjects = false;
    return;
  }
  if (!k.inMlineStyle || s.model.MlineStyleAry.isEmpty()) return;
  TMlineStyle& style = s.model.MlineStyleAry.last();
  switch (pair.code) {
    case 5: style.handle = s.toText(pair.value); return;
    case 2: style.name = s.toName(pair.value); return;
    case 70: style.code70 = s.toInt16(pair.value); return;
    case 49: {
      TMlineElement element;
      element.offset = s.toReal64(pair.value);
      style.elements.push_back(element);
      return;
    }
    case 62:  // before the elements: the fill's colour
      if (!style.elements.isEmpty()) style.elements.last().color = s.toInt16(pair.value);
      return;
    case 6:
      if (!style.elements.isEmpty()) style.elements.last().ltype = s.toUpperName(pair.value);
      return;
    default: return;
  }
}
