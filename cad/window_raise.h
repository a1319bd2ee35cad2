#pragma once

#include <QtGlobal>
#include <memory>

// Brings the CAD program's main window to the front, given the window id the
// program reports.
class WindowRaiser {
public:
  virtual ~WindowRaiser() = default;
  virtual bool isMinimised(quint64 window) = 0;
  virtual void restore(quint64 window) = 0;
  virtual void bringToFront(quint64 window) = 0;
};

// Through the X11 window manager; null when there is no X display (or the
// program was built without X11), and then nothing is raised.
std::unique_ptr<WindowRaiser> MakeX11WindowRaiser();
