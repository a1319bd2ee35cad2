#include "model/dxf_polyline_widths.h"

namespace {

std::array<double, 2> DefaultWidths(const TLwpBlk& polyline) { return {polyline.width, polyline.endWidth}; }

// Sets the start (which = 0) or end (1) width of the polyline's last vertex;
// the list of widths is made only when a width differs from the default.
void SetLastVertexWidth(TLwpBlk& polyline, const DynArray<TLwpVer>& vertices, int which, double value) {
  if (polyline.vertexWidths.isEmpty()) {
    if (value == DefaultWidths(polyline)[which]) return;
    // The polyline's vertices so far are the run at the end of the array.
    qsizetype count = 0;
    for (qsizetype i = vertices.size(); i > 0 && vertices[i - 1].ihand == polyline.ihand; --i) ++count;
    if (count == 0) return;  // a width before any point belongs to nothing
    polyline.vertexWidths.fill(DefaultWidths(polyline), count);
  }
  polyline.vertexWidths.back()[which] = value;
}

}  // namespace

void TakeLwPolylineWidth(TLwpBlk& polyline, const DynArray<TLwpVer>& vertices, int code, double value) {
  switch (code) {
    case 43:
      polyline.width = value;
      polyline.endWidth = value;
      if (value != 0) polyline.vertexWidths.clear();  // a constant width overrides the vertices' own
      return;
    case 40:
    case 41:
      if (polyline.width != 0) return;
      if (!vertices.isEmpty() && vertices.back().ihand == polyline.ihand) {
        SetLastVertexWidth(polyline, vertices, code == 40 ? 0 : 1, value);
      }
      return;
    default: return;
  }
}

void AddVertexWidths(TLwpBlk& polyline) {
  if (!polyline.vertexWidths.isEmpty()) polyline.vertexWidths.push_back(DefaultWidths(polyline));
}

void TakeVertexWidths(DxfReadState& s, const DxfPair& pair, DynArray<TLwpVer>& vertices) {
  DynArray<TLwpBlk>& polylines = s.vertexRunInBlock ? s.model.BlkLwpAry : s.model.EntLwpAry;
  if (s.vertexRunHandle < 0 || s.vertexRunHandle >= polylines.size()) return;
  TLwpBlk& polyline = polylines[s.vertexRunHandle];
  DxfReadState::VertexWidths& pending = s.vertexWidths;
  switch (pair.code) {
    case 0:
      pending = {false, polyline.width, polyline.endWidth};
      return;
    case 10:  // every point makes a vertex (see TakeVertexRun), each with the record's widths
      pending.hasPoint = true;
      AddVertexWidths(polyline);
      SetLastVertexWidth(polyline, vertices, 0, pending.start);
      SetLastVertexWidth(polyline, vertices, 1, pending.end);
      return;
    case 40:
    case 41: {
      const double value = s.toReal64(pair.value);
      (pair.code == 40 ? pending.start : pending.end) = value;
      if (pending.hasPoint) SetLastVertexWidth(polyline, vertices, pair.code == 40 ? 0 : 1, value);
      return;
    }
    default: return;
  }
}
