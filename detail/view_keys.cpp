/*
 * Handles keys in two steps: ViewKeyFor names the action and ApplyViewKey carries it out. Zooms
 * and view changes go through WheelZoom and ApplyGesture, shared with the mouse, so both use the
 * same saved view; only panning is worked out here.
 */
#include "detail/view_keys.h"

#include "detail/zoom_limits.h"

namespace {

constexpr double kPanShare = 0.1;  // of the visible width or height

}  // namespace

ViewKey ViewKeyFor(int key, Qt::KeyboardModifiers modifiers) {
  // Shift and the keypad modifier are let through, since a plus may need Shift or come from the
  // keypad.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return ViewKey::None;
  switch (key) {
    case Qt::Key_Home:
    case Qt::Key_F: return ViewKey::WholeDrawing;
    case Qt::Key_Plus: return ViewKey::ZoomIn;
    case Qt::Key_Minus: return ViewKey::ZoomOut;
    case Qt::Key_Left: return ViewKey::PanLeft;
    case Qt::Key_Right: return ViewKey::PanRight;
    case Qt::Key_Up: return ViewKey::PanUp;
    case Qt::Key_Down: return ViewKey::PanDown;
    case Qt::Key_Backspace: return ViewKey::PreviousView;
    default: return ViewKey::None;
  }
}

std::optional<Redraw> ApplyViewKey(ViewState& view, ViewKey key, int width, int height) {
  const double scale = DetailScale(view, width, height);
  const auto zoom = [&](double k) -> std::optional<Redraw> {
    // Must precede WheelZoom, which saves the view even if the step should be refused.
    if (!ZoomStepAllowed(view, k, width, height)) return std::nullopt;
    WheelZoom(view, view.ViewCenter, k);
    return Redraw::Culled;
  };
  const auto pan = [&](double columns, double rows) {
    // At 800 pixels wide and a scale of 0.5, one step is 0.1 * 800 * 0.5 = 40 world units. The
    // saved view is not touched.
    view.ViewCenter.x += columns * kPanShare * width * scale;
    view.ViewCenter.y += rows * kPanShare * height * scale;
    return Redraw::Culled;
  };
  switch (key) {
    case ViewKey::None: return std::nullopt;
    // This gesture and PreviousView ignore the two points, so empty ones do.
    case ViewKey::WholeDrawing: return ApplyGesture(view, ReleaseGesture::WholeDrawing, {}, {}, width, height);
    case ViewKey::ZoomIn: return zoom(0.5);
    case ViewKey::ZoomOut: return zoom(2);
    case ViewKey::PanLeft: return pan(-1, 0);
    case ViewKey::PanRight: return pan(1, 0);
    case ViewKey::PanUp: return pan(0, 1);
    case ViewKey::PanDown: return pan(0, -1);
    case ViewKey::PreviousView: return ApplyGesture(view, ReleaseGesture::PreviousView, {}, {}, width, height);
  }
  return std::nullopt;
}
