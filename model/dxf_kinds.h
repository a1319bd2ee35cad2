#pragma once

#include "model/dxf_read_state.h"

#include <string_view>

// Kinds read into records of their own or into those of other kinds:
// polyface faces, MESH (a polyface), MLINE, MULTILEADER, and the references
// through a picture block (ACAD_TABLE anywhere, a dimension inside a block:
// an INSERT of the picture, which the expansion places with its block).

// A POLYLINE vertex's flags (70) and face corners (71-74), for the polyline
// of the vertex run; a face record of a polyface becomes a face.
void TakeVertexFace(DxfReadState& state, const DxfPair& pair, DynArray<TLwpVer>& vertices);

// Starts a record of one of the kinds above (`kind` as the kind table names
// it) and returns the kind that takes its pairs.
EntityKind StartKindRecord(DxfReadState& state, std::string_view kindName, EntityKind kind, bool inBlock,
                           const SharedName& blockName, std::size_t& index);

// The open record of one of these kinds takes a pair other than code 0.
void TakeKindPair(DxfReadState& state, int code, std::string_view value);

// The OBJECTS section: MLINESTYLE objects become styles.
void TakeObjectsPair(DxfReadState& state, const DxfPair& pair);
