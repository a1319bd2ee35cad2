#pragma once

#include "model/drawing_model.h"
#include "platform/message_boxes.h"
#include "render/view.h"

#include <QSize>

class QWidget;

// "WMF/EMF・BMP作成": the image export dialog over the detail view's drawing,
// shown modally and freed when it closes.
void WMF1Click(QWidget* parent, DrawingModel& model, const ViewState& view, QSize detailImageSize,
               MessageBoxes& messages);
