#pragma once

#include "model/dxf_read_state.h"

// The stages of the pair loop that follow the file's structure, in the order
// the loop runs them. Each looks at the flags as the stages before left them.
void TakeHeaderPair(DxfReadState& state, const DxfPair& pair);
void TakeLayerTablePair(DxfReadState& state, const DxfPair& pair);
void TakeViewTablePair(DxfReadState& state, const DxfPair& pair);
void TakeLtypeTablePair(DxfReadState& state, const DxfPair& pair);
void TakeTableKindPair(DxfReadState& state, const DxfPair& pair);
void TakeMarkerPair(DxfReadState& state, const DxfPair& pair);
void TakeBlockHeaderPair(DxfReadState& state, const DxfPair& pair);
void TakeBlockStartPair(DxfReadState& state, const DxfPair& pair);
void TakeSectionPair(DxfReadState& state, const DxfPair& pair);

// All stages for one pair.
void TakePair(DxfReadState& state, const DxfPair& pair);
