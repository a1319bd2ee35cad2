/*
 * Turns pen numbers and screen colours into palette numbers, and line types into linetype names.
 * The constructor runs the header's pen colours through NearestColourNumber once and keeps the
 * results, so colourOf is a lookup for each figure instead of a search over the palette. That
 * search measures against colours PaletteColour computes, after near-black and near-white have
 * been set apart as ink. linetypeOf is static and needs no header.
 */
#include "model/jww_pens.h"

#include "model/drawing_model.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// The palette's colours: 1-9 named, 10-249 twenty-four hues of five shades,
// full and half saturated, 250-255 greys.
Rgb PaletteColour(int n) {
  static constexpr Rgb kNamed[10] = {{0, 0, 0},       {255, 0, 0},   {255, 255, 0},   {0, 255, 0},  {0, 255, 255},
                                     {0, 0, 255},     {255, 0, 255}, {255, 255, 255}, {128, 128, 128},
                                     {192, 192, 192}};
  static constexpr int kGreys[6] = {51, 91, 132, 173, 214, 255};
  if (n < 10) return kNamed[n];
  if (n >= 250) return {kGreys[n - 250], kGreys[n - 250], kGreys[n - 250]};
  static constexpr double kValues[5] = {255, 204, 153, 127, 76};
  const double value = kValues[((n - 10) % 10) / 2];
  // Odd numbers are the half saturated ones: their weakest channel stays at half the value instead
  // of 0. So 10 gives (255, 0, 0), and 11, with low at 127.5, gives (255, 127, 127).
  const double low = (n % 2 == 1) ? value / 2 : 0;
  const double hue = ((n - 10) / 10) * 15.0;
  const auto channel = [&](double degrees) {
    // Distance from the channel's own hue decides how much of it shows.
    double d = std::fmod(std::fabs(hue - degrees), 360.0);
    // Hue runs in a circle, so the shorter way round counts: hue 345 lies 15 degrees from red, not
    // 345, and shows red in full.
    if (d > 180) d = 360 - d;
    const double share = d <= 60 ? 1 : d >= 120 ? 0 : (120 - d) / 60;
    return static_cast<int>(low + (value - low) * share);
  };
  return {channel(0), channel(120), channel(240)};
}

bool IsInk(const Rgb& c) {
  const int highest = std::max({c.r, c.g, c.b});
  const int lowest = std::min({c.r, c.g, c.b});
  return highest < 64 || lowest > 224;
}

}  // namespace

std::int16_t NearestColourNumber(std::uint32_t screenColour) {
  const Rgb wanted{static_cast<int>(screenColour & 0xFF), static_cast<int>((screenColour >> 8) & 0xFF),
                   static_cast<int>((screenColour >> 16) & 0xFF)};
  if (IsInk(wanted)) return kColorWhite;
  int best = kColorWhite;
  long bestDistance = -1;
  for (int n = 1; n <= 255; ++n) {
    const Rgb c = PaletteColour(n);
    const long distance = long(c.r - wanted.r) * (c.r - wanted.r) + long(c.g - wanted.g) * (c.g - wanted.g) +
                          long(c.b - wanted.b) * (c.b - wanted.b);
    // Strictly less keeps the lowest number on a tie: pure red is both 1 and 10 in the palette and
    // gives 1.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = n;
    }
  }
  return static_cast<std::int16_t>(best);
}

JwwPens::JwwPens(const JwwHeader& header) {
  pens_.fill(kColorWhite);
  for (int n = 1; n < 10; ++n) pens_[n] = NearestColourNumber(header.penColour[n]);
  if (!header.hasSxfColours) return;
  sxfPens_.reserve(header.sxfColour.size());
  for (const std::uint32_t colour : header.sxfColour) sxfPens_.push_back(NearestColourNumber(colour));
}

std::int16_t JwwPens::colourOf(int pen) const {
  if (pen >= 1 && pen <= 9) return pens_[pen];
  const int sxf = pen - 100;
  // Pen 100 is entry 0. Without SXF colours the list is empty and these pens fall back to
  // kColorWhite.
  if (sxf >= 0 && sxf < static_cast<int>(sxfPens_.size())) return sxfPens_[sxf];
  return kColorWhite;
}

// The names are function statics, so the returned reference stays valid after the call.
const SharedName& JwwPens::linetypeOf(int lineType) {
  static const SharedName kDashed(QStringLiteral("DASHED"));
  static const SharedName kDot(QStringLiteral("DOT"));
  static const SharedName kDashDot(QStringLiteral("DASHDOT"));
  static const SharedName kDivide(QStringLiteral("DIVIDE"));
  static const SharedName kSolid = SharedName::continuous();
  switch (lineType) {
    case 2:
    case 16:
    case 17: return kDashed;
    case 3:
    case 4:
    case 18:
    case 19: return kDot;
    case 5:
    case 6: return kDashDot;
    case 7:
    case 8: return kDivide;
    default: return kSolid;
  }
}
