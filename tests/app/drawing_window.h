#pragma once

// A main window of its own for the detail view's tests: its settings file
// and conversion folder in a temporary folder, 900 x 600, shown, and a
// drawing opened on the detail page when one is named.

#include "app/main_window.h"
#include "platform/message_boxes.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <memory>
#include <optional>

struct DrawingWindow {
  QTemporaryDir dir;
  RecordingMessageBoxes messages;
  std::unique_ptr<TForm1> window;
  QWidget* image = nullptr;

  explicit DrawingWindow(const QString& drawing = QString(), std::optional<bool> firstPictureInHalves = std::nullopt) {
    TForm1::Options options;
    options.firstPictureInHalves = firstPictureInHalves;
    options.settingsPath = dir.filePath(QStringLiteral("Korvale2025.ini"));
    options.conversionFolder = dir.filePath(QStringLiteral("converted"));
    options.messages = &messages;
    window = std::make_unique<TForm1>(options);
    window->resize(900, 600);
    window->show();
    image = window->detailImageWidget();
    if (!drawing.isEmpty()) open(drawing);
  }
  void open(const QString& path) {
    window->ShowDrawingFile(path);
    QApplication::processEvents();
  }
  // One turn of the wheel over the picture (120 a notch; up is positive).
  void wheel(QPoint at, int delta) {
    QWheelEvent event(QPointF(at), QPointF(image->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &event);
  }
};
