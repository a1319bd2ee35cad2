#pragma once

#include "model/dxf_read_state.h"

#include <string_view>

// The groups of an MTEXT that shape its frame: the reference width it wraps
// at (41), its defined height (46), and its columns, which newer files keep in
// the embedded object after group 101 and older ones in the extended data of
// application ACAD. Returns true when the pair was one of them, or belongs to
// the embedded object, and so is not the text's.
bool TakeMtextFrame(DxfReadState& state, TTextBlk& text, int code, std::string_view value);

// An MTEXT placed at `scale`: its reference width and columns grow with it.
void ScaleMtextFrame(TTextBlk& text, long double scale);
