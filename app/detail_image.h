#pragma once

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <functional>

// The detail picture: shows the last painted image, hands mouse and wheel
// events to the window and asks for a new picture when its size changes.
class DetailImage : public QWidget {
public:
  explicit DetailImage(std::function<void()> resized) : resized_(std::move(resized)) {
    setMinimumSize(1, 1);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
  }
  QImage image;
  std::function<void(QMouseEvent*)> pressed;
  std::function<void(QMouseEvent*)> moved;
  std::function<void(QMouseEvent*)> released;
  std::function<void(QWheelEvent*)> wheeled;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, image);
  }
  void resizeEvent(QResizeEvent*) override { resized_(); }
  void mousePressEvent(QMouseEvent* event) override {
    if (pressed) pressed(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (moved) moved(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (released) released(event);
  }
  void wheelEvent(QWheelEvent* event) override {
    if (wheeled) wheeled(event);
  }

private:
  std::function<void()> resized_;
};

