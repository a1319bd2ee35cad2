/*
 * Lends the caller's model, view and message boxes to an image export dialog by address, so they
 * must outlive its modal run.
 */
#include "app/output_export.h"

#include "app/export_dialog.h"

#include <memory>

void WMF1Click(QWidget* parent, DrawingModel& model, const ViewState& view, QSize detailImageSize,
               MessageBoxes& messages) {
  TForm2::Options options;
  options.model = &model;
  options.view = &view;
  options.detailImageSize = detailImageSize;
  options.messages = &messages;
  const auto dialog = std::make_unique<TForm2>(options, parent);
  dialog->exec();
}
