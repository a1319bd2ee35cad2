/*
 * Collects the wrapping width and column layout of an MTEXT from its own groups, its embedded
 * object or its extended data, all into the same fields of the text record. TakeMtextFrame sorts
 * each pair by where it stands; s.mtextFrame remembers the pending key, the heights still due and
 * whether the columns are dynamic. ScaleMtextFrame later resizes the collected lengths.
 */
#include "model/dxf_mtext_frame.h"

#include <algorithm>

namespace {

// More columns than anyone lays out; a dynamic text that says "as many as
// needed" gets this many at most.
constexpr std::int16_t kMostColumns = 100;
constexpr int kMostColumnHeights = kMostColumns;

void SetCount(TMtextColumns& columns, int count, bool dynamic) {
  // A count of 0 becomes 100 only for dynamic columns, so the column type has to be read before
  // the count.
  if (count <= 0 && dynamic) count = kMostColumns;
  columns.count = static_cast<std::int16_t>(std::clamp(count, 0, static_cast<int>(kMostColumns)));
}

void AddHeight(TMtextColumns& columns, double height) {
  if (columns.heights.size() < kMostColumnHeights) columns.heights.push_back(std::max(0.0, height));
}

// Groups of the embedded object (R2018 and later).
void TakeEmbedded(DxfReadState& s, TTextBlk& r, int code, std::string_view v) {
  MtextFrameReading& f = s.mtextFrame;
  switch (code) {
    case 40: {
      const double width = s.toReal64(v);
      // Fills in the width only when the text's own group 41 gave none to wrap at.
      if (!r.wraps && width > 0) {
        r.code41 = width;
        r.wraps = true;
      }
      return;
    }
    case 41: r.columns.height = std::max(0.0, s.toReal64(v)); return;
    case 44: r.columns.width = std::max(0.0, s.toReal64(v)); return;
    case 45: r.columns.gutter = std::max(0.0, s.toReal64(v)); return;
    case 71: f.dynamic = s.toInt16(v) == 2; return;
    case 72: SetCount(r.columns, s.toInt16(v), f.dynamic); return;
    case 46: AddHeight(r.columns, s.toReal64(v)); return;
    default: return;
  }
}

// The key/value pairs of ACAD_MTEXT_COLUMN_INFO and ACAD_MTEXT_DEFINED_HEIGHT
// (R2007 to R2013): a 1070 key, then its value as 1070 or 1040.
void TakeExtendedData(DxfReadState& s, TTextBlk& r, int code, std::string_view v) {
  MtextFrameReading& f = s.mtextFrame;
  // Any string ends the section before it, the closing marker included, and drops a half-read key.
  if (code == 1000) {
    f.inColumnInfo = v == "ACAD_MTEXT_COLUMN_INFO_BEGIN";
    f.inDefinedHeight = v == "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN";
    f.key = 0;
    f.heightsLeft = 0;
    return;
  }
  if (!f.inColumnInfo && !f.inDefinedHeight) return;
  if (code != 1070 && code != 1040) return;
  // Heights come without keys: after key 50 with value 2, the next two 1040 values are heights.
  if (f.heightsLeft > 0 && code == 1040) {
    --f.heightsLeft;
    AddHeight(r.columns, s.toReal64(v));
    return;
  }
  // Key 0 means none is pending, so this 1070 is a key and the pair after it the value.
  if (f.key == 0) {
    if (code == 1070) f.key = s.toInt16(v);
    return;
  }
  const int key = f.key;
  f.key = 0;
  const double value = code == 1070 ? s.toInt16(v) : s.toReal64(v);
  switch (key) {
    case 75: f.dynamic = value == 2; return;
    case 76: SetCount(r.columns, static_cast<int>(value), f.dynamic); return;
    case 48: r.columns.width = std::max(0.0, value); return;
    case 49: r.columns.gutter = std::max(0.0, value); return;
    case 46: r.columns.height = std::max(0.0, value); return;
    case 50: f.heightsLeft = std::clamp(static_cast<int>(value), 0, kMostColumnHeights); return;
    default: return;
  }
}

}  // namespace

bool TakeMtextFrame(DxfReadState& s, TTextBlk& r, int code, std::string_view v) {
  // Tested before the embedded object, whose flag stays set and would otherwise swallow extended
  // data that follows it.
  if (code >= 1000) {
    TakeExtendedData(s, r, code, v);
    return true;
  }
  if (code == 101 || s.inEmbeddedObject) {
    s.inEmbeddedObject = true;
    if (code != 101) TakeEmbedded(s, r, code, v);
    return true;
  }
  switch (code) {
    case 41:
      r.code41 = s.toReal64(v);
      r.wraps = r.code41 > 0;
      return true;
    case 46: r.columns.height = std::max(0.0, s.toReal64(v)); return true;
    default: return false;
  }
}

// The column count is no length and stays as it is.
void ScaleMtextFrame(TTextBlk& text, long double scale) {
  const auto scaled = [scale](double value) { return static_cast<double>(value * scale); };
  text.code41 = scaled(text.code41);
  text.columns.width = scaled(text.columns.width);
  text.columns.gutter = scaled(text.columns.gutter);
  text.columns.height = scaled(text.columns.height);
  for (double& height : text.columns.heights) height = scaled(height);
}
