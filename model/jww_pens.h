#pragma once

#include "model/jww_archive.h"
#include "model/shared_name.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// How Jw_cad's pens look in Korvale: a pen's screen colour as the nearest
// colour number of the AutoCAD palette (black and white ink as 7, which the
// drawing pass shows against the background), a line type as the linetype
// name a DXF would give it.

// The colour number nearest to a screen colour (0x00BBGGRR).
std::int16_t NearestColourNumber(std::uint32_t screenColour);

class JwwPens {
public:
  explicit JwwPens(const JwwHeader& header);
  // Pens 1-9, the SXF pens 100-356; anything else as 7.
  std::int16_t colourOf(int pen) const;
  // The linetype name of a line type number; "CONTINUOUS" for solid lines.
  static const SharedName& linetypeOf(int lineType);

private:
  std::array<std::int16_t, 10> pens_{};
  std::vector<std::int16_t> sxfPens_;
};
