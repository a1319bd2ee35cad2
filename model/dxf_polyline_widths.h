#pragma once

#include "model/dxf_read_state.h"

// Widths of polyline segments as the reader meets them. An LWPOLYLINE's
// vertices take groups 40 and 41 after their point unless the polyline has a
// constant width (43), which wins; a POLYLINE's vertices take theirs from
// their VERTEX records, falling back to the header's 40 and 41.

// An LWPOLYLINE's group 43, 40 or 41.
void TakeLwPolylineWidth(TLwpBlk& polyline, const DynArray<TLwpVer>& vertices, int code, double value);

// A vertex of `polyline` was just appended.
void AddVertexWidths(TLwpBlk& polyline);

// A pair of a POLYLINE's vertex run, after the run has taken it: "0 VERTEX"
// starts a vertex record, 10 its point, 40 and 41 its widths.
void TakeVertexWidths(DxfReadState& s, const DxfPair& pair, DynArray<TLwpVer>& vertices);
