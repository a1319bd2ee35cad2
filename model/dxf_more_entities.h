#pragma once

#include "model/dxf_read_state.h"

#include <string_view>

// Groups of the kinds read beside the common ones.

// A stand-alone ATTDEF is shown by its tag (group 2): its default value (1)
// and prompt (3) are not shown, its flags (70) hide nothing and its group 73
// is a field length, 74 its vertical alignment. Returns true when the pair
// was taken here; the other groups are those of a TEXT.
bool TakeAttdefGroup(DxfReadState& state, TTextBlk& text, int code, std::string_view value);

// XLINE and RAY: base point (10), direction (11), and the common groups.
void TakeXline(DxfReadState& state, TXlineBlk& line, int code, std::string_view value);
