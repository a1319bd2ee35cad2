#pragma once

#include "detail/navigation.h"

#include <Qt>
#include <optional>

// What a key does on the detail view.
enum class ViewKey { None, WholeDrawing, ZoomIn, ZoomOut, PanLeft, PanRight, PanUp, PanDown, PreviousView };

// Home or F: the whole drawing; + and - (also on the keypad): zoom about the
// centre; the arrows: pan; Backspace: the view before. Keys held with Ctrl,
// Alt or Meta belong to the menus.
ViewKey ViewKeyFor(int key, Qt::KeyboardModifiers modifiers);

// Changes the view for a key on a picture of width x height: zooming halves
// or doubles the view about its centre (within the zoom limits, saving the
// view before, as the wheel does), an arrow moves it by a tenth of what is
// visible, toward the side it points to. Returns how to redraw, or nothing
// when the view did not change.
std::optional<Redraw> ApplyViewKey(ViewState& view, ViewKey key, int width, int height);
