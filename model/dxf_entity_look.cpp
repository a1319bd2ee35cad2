#include "model/dxf_entity_look.h"

#include "model/dxf_numbers.h"

#include <cmath>
#include <optional>

std::int32_t TrueColourValue(std::string_view value) {
  const std::optional<std::int32_t> rgb = ParseDxfInteger(value);
  return rgb && *rgb >= 0 ? (*rgb & 0xFFFFFF) : -1;
}

namespace {

template <class Record>
bool TakeLook(Record& r, int code, std::string_view value) {
  if (code == 420) {
    if constexpr (requires { r.trueColor; }) {
      r.trueColor = TrueColourValue(value);
      return true;
    }
    return false;
  }
  if constexpr (requires { r.ltScale; }) {
    // A scale that is no number, or none, leaves the pattern as the table has it.
    const std::optional<long double> scale = ParseDxfReal(value);
    if (scale && std::isfinite(*scale) && *scale > 0) r.ltScale = static_cast<decltype(r.ltScale)>(*scale);
    return true;
  }
  return false;
}

}  // namespace

bool TakeLookGroup(DxfReadState& s, EntityKind kind, void* r, int code, std::string_view v) {
  if (code != 420 && code != 48) return false;
  switch (kind) {
    case EntityKind::Line: return TakeLook(*static_cast<TAcadLineBlk*>(r), code, v);
    case EntityKind::Circle: return TakeLook(*static_cast<TCircleBlk*>(r), code, v);
    case EntityKind::Arc: return TakeLook(*static_cast<TArcBlk*>(r), code, v);
    case EntityKind::LwPolyline:
    case EntityKind::Polyline: return TakeLook(*static_cast<TLwpBlk*>(r), code, v);
    // Group 48 of an MTEXT is its column width; what follows group 101 is
    // an embedded object's.
    case EntityKind::Text: return !s.inEmbeddedObject && TakeLook(*static_cast<TTextBlk*>(r), code, v);
    case EntityKind::Ellipse: return TakeLook(*static_cast<TEllipseBlk*>(r), code, v);
    case EntityKind::Solid: return TakeLook(*static_cast<TSolidBlk*>(r), code, v);
    case EntityKind::Face: return TakeLook(*static_cast<TFaceBlk*>(r), code, v);
    case EntityKind::Leader: return TakeLook(*static_cast<TLeaderBlk*>(r), code, v);
    case EntityKind::Spline: return TakeLook(*static_cast<TSplineBlk*>(r), code, v);
    case EntityKind::Hatch: return TakeLook(*static_cast<THatchBlk*>(r), code, v);
    case EntityKind::Point: return TakeLook(*static_cast<TPointBlk*>(r), code, v);
    case EntityKind::Xline: return TakeLook(*static_cast<TXlineBlk*>(r), code, v);
    case EntityKind::Mline: return TakeLook(*static_cast<TMlineBlk*>(r), code, v);
    // A MESH is held as a polyface; its group 48 is none of a linetype's.
    case EntityKind::Mesh: return code == 420 && TakeLook(*static_cast<TLwpBlk*>(r), code, v);
    default: return false;  // kinds whose look comes from elsewhere
  }
}
