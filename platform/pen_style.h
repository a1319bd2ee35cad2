#pragma once

#include <cstdint>

// Line styles a canvas pen can take; the drawing model stores one per entity.
enum class TPenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };

// Screen colour: 32 bits with red in the lowest byte, as the model stores it.
using TColor = std::uint32_t;
