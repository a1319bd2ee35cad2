#pragma once

#include "model/drawing_model.h"
#include "platform/message_boxes.h"
#include "render/view.h"

#include <QByteArray>
#include <QSize>
#include <QString>

class QWidget;

// "WMF/EMF・BMP作成": the image export dialog over the detail view's drawing
// (read from `drawingPath`, its bytes), shown modally and freed when it closes.
void WMF1Click(QWidget* parent, DrawingModel& model, const ViewState& view, QSize detailImageSize,
               MessageBoxes& messages, const QByteArray& drawingPath);

// Where the export's save dialog starts: the drawing's folder and its name
// without the extension ("/plans/a.dxf" -> "/plans/a"). A folder that the
// file dialog cannot name (its bytes are not UTF-8) gives the home folder;
// no drawing gives nothing.
QString ExportSaveStart(const QByteArray& drawingPath);
