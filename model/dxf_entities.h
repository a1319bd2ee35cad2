#pragma once

#include "model/dxf_read_state.h"

// The entity stage of the pair loop, for pairs read inside a block body or the
// ENTITIES section: the open entity takes the pair, a POLYLINE vertex run
// takes it, and a code 0 naming a kept kind starts a new record.
void TakeEntityPair(DxfReadState& state, const DxfPair& pair);

// Completes the open entity (colour rules, empty texts dropped). Used at the
// code 0 that follows an entity and at ENDBLK and ENDSEC.
void CompleteOpenEntity(DxfReadState& state);
