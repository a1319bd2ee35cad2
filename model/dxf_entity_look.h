#pragma once

#include "model/dxf_read_state.h"

#include <cstdint>
#include <string_view>

// A group 420 value: red, green and blue in its low three bytes (0xRRGGBB);
// -1 for a value that is no colour.
std::int32_t TrueColourValue(std::string_view value);

// Groups every kind shares that change how a figure looks: its true colour
// (420) and its linetype scale (48). The open record of `kind` takes the
// pair when it has the field; false when the pair is not one of these.
bool TakeLookGroup(DxfReadState& state, EntityKind kind, void* record, int code, std::string_view value);
