#include "cad/window_raise.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Asks the window manager, as pagers do (EWMH), and raises the window for
// managers that do not answer such requests.
class X11WindowRaiser final : public WindowRaiser {
public:
  explicit X11WindowRaiser(Display* display) : display_(display) {}
  ~X11WindowRaiser() override { XCloseDisplay(display_); }

  bool isMinimised(quint64 window) override {
    const Atom wmState = XInternAtom(display_, "WM_STATE", True);
    if (wmState == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display_, Window(window), wmState, 0, 2, False, wmState, &type, &format,
                                          &count, &after, &data);
    bool iconic = false;
    if (status == Success && data && format == 32 && count >= 1) {
      iconic = reinterpret_cast<unsigned long*>(data)[0] == IconicState;
    }
    if (data) XFree(data);
    return iconic;
  }

  void restore(quint64 window) override {
    XMapRaised(display_, Window(window));
    XFlush(display_);
  }

  void bringToFront(quint64 window) override {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager-like tool: honoured even without user time
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XRaiseWindow(display_, Window(window));
    XFlush(display_);
  }

private:
  Display* display_;
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<WindowRaiser> MakeX11WindowRaiser() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return nullptr;
  // A window id the CAD reports may be gone by now: such errors change nothing.
  XSetErrorHandler(IgnoreXErrors);
  return std::make_unique<X11WindowRaiser>(display);
}
