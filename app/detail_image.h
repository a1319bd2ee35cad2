#pragma once

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <functional>

// The detail picture: shows the last painted image, hands mouse, wheel and
// key events to the window and asks for a new picture when its size changes.
// It takes the focus when clicked or wheeled, so that its keys work at once.
class DetailImage : public QWidget {
public:
  explicit DetailImage(std::function<void()> resized) : resized_(std::move(resized)) {
    setMinimumSize(1, 1);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::WheelFocus);
  }
  QImage image;
  std::function<void(QMouseEvent*)> pressed;
  std::function<void(QMouseEvent*)> moved;
  std::function<void(QMouseEvent*)> released;
  std::function<void(QWheelEvent*)> wheeled;
  std::function<bool(QKeyEvent*)> keyPressed;  // true when the key was used
  std::function<void()> left;                  // the pointer left the picture
  // Marks drawn over the picture, never into it (the measuring points).
  std::function<void(QPainter&)> overlay;
  // A double click; when unset or false it counts as one more press.
  std::function<bool(QMouseEvent*)> doubleClicked;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(0, 0, image);
    if (overlay) overlay(painter);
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
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (doubleClicked && doubleClicked(event)) return;
    mousePressEvent(event);
  }
  void wheelEvent(QWheelEvent* event) override {
    if (wheeled) wheeled(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (keyPressed && keyPressed(event)) return;
    QWidget::keyPressEvent(event);
  }
  void leaveEvent(QEvent*) override {
    if (left) left();
  }

private:
  std::function<void()> resized_;
};

