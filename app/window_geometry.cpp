// The main window's size and place: a comfortable size at the first start,
// the remembered one afterwards, never off every screen.
#include "app/main_window.h"

#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

QRect TForm1::firstStartGeometry() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return FirstStartGeometry(primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768));
}

void TForm1::placeWindow() {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  const QRect placed = PlaceWindow({settings_.Left, settings_.Top}, {settings_.Width, settings_.Height},
                                   firstStartGeometry(), screens);
  resize(placed.size());
  move(placed.topLeft());
  if (settings_.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::rememberWindowGeometry() {
  settings_.Maximized = isMaximized();
  // A maximised window remembers the size it goes back to.
  const QRect normal = settings_.Maximized ? normalGeometry() : QRect(pos(), size());
  if (normal.isEmpty()) return;
  settings_.Left = normal.x();
  settings_.Top = normal.y();
  settings_.Width = normal.width();
  settings_.Height = normal.height();
}
